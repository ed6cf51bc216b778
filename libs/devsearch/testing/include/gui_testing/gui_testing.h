#pragma once

// Helpers of the widget tests: one QApplication for the test program, and acting on the modal
// dialogs and message boxes that the code under test opens and waits on.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui_testing {

// Runs `action` on the first modal widget whose objectName is `name` (any modal widget for an
// empty name) once it is shown. Polls from the GUI thread's event loop, so it works inside the
// nested loop of exec(). The watcher ends itself after it acted.
void OnModal(const QString& name, std::function<void(QWidget*)> action);

// Answers the next device search dialog: keeps the address its box shows in `shownAddress` (when
// given), chooses row `row` of its device list and presses OK; closes it when the list is shorter.
void ChooseSearchedDevice(int row, QString* shownAddress = nullptr);

struct ShownMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
};

// Records and closes every message box shown while it lives.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  const std::vector<ShownMessage>& Messages() const { return messages_; }

 private:
  std::vector<ShownMessage> messages_;
  std::unique_ptr<QTimer> timer_;
};

template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  if (!child) throw std::runtime_error(std::string("no control ") + name);
  return child;
}

}  // namespace gui_testing
