#pragma once

// The widget under every owner-data list: a report list that holds no rows, only a row count and
// its columns' headers, and asks its owner for each cell when it is painted (CellText, CellImage,
// CellBold). Sorting, keys and models belong to Control (VirtualList/Control.h).
#include <QIcon>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

namespace Watchpost::UI::VirtualList {

class ListCtrl : public QTreeView {
 public:
  explicit ListCtrl(QWidget* parent = nullptr);
  ~ListCtrl() override;

  // Columns: a text header, or an image header showing small image `image`. A text column is at
  // least as wide as its header with a sort arrow, and as each of `texts` in a cell.
  void InsertTextColumn(int index, const std::u16string& header, int width,
                        const std::vector<std::u16string>& texts = {});
  void InsertImageColumn(int index, int image, int width);
  int ColumnCount() const;

  // The small image list cells' image indexes refer to.
  void SetSmallImageList(std::vector<QIcon> images);
  bool HasImageList() const;

  // The number of rows; the view keeps its scroll position.
  void SetItemCount(int count);
  int ItemCount() const;
  // Repaints rows first to last.
  void RedrawItems(int first, int last);

  // The first selected row, or -1.
  int GetSelectedRow() const;
  // Makes `row` the one selected and focused row, without scrolling to it; -1 clears.
  void SelectRow(int row);

 protected:
  // A click on column `column`'s header.
  virtual void OnColumnClick(int column) = 0;
  // The cell of `row` in `column`: its text, its small image (-1 none), bold or not. Empty, -1
  // and false when the row's key is gone.
  virtual std::u16string CellText(int row, int column) const = 0;
  virtual int CellImage(int row, int column) const = 0;
  virtual bool CellBold(int row, int column) const = 0;

 private:
  class Model;
  Model* model_;
  std::vector<int> needs_;  // each column's least width for its texts
};

}  // namespace Watchpost::UI::VirtualList
