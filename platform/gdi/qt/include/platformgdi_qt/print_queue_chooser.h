#pragma once

// A small chooser of the platform's print queues for programs that would show a print dialog (Qt's
// own lists only the system's printers). The list is the spooler's local queues in its order, the
// first selected; OK is enabled while a queue is selected.
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace platform::gdi::qt {

// The names of the spooler's local print queues.
std::vector<std::u16string> PrintQueues();

class PrintQueueChooser : public QDialog {
 public:
  explicit PrintQueueChooser(QWidget* parent = nullptr);
  // The selected queue; empty when none is.
  std::u16string Queue() const;

 private:
  QListWidget* queueList_;
};

}  // namespace platform::gdi::qt
