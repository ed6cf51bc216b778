#pragma once

// What the document asks of the views that show it: their in-place text editors hold text of its
// objects, and their selection and one-step undo point into its contents. A view registers with
// the document (CDrawDoc::AddView) for as long as it lives.
namespace leafwright {

class CDrawObj;

class DocumentView {
 public:
  // Copies every open in-place editor's text into its object and closes the editor.
  virtual void CloseTextEditors() = 0;
  // The whole contents are about to go: every editor closes without keeping its text, the
  // selection empties, and the undo step goes with its snapshot file.
  virtual void OnDeleteContents() = 0;
  // The object is about to go: it leaves the selection and its editor closes.
  virtual void OnObjectRemoved(const CDrawObj& object) = 0;
  // The page's size in logical units changed.
  virtual void SetPageExtent(int width, int height) = 0;

 protected:
  ~DocumentView() = default;
};

}  // namespace leafwright
