/*
 * Lists the spooler's local queues and lets the user pick one in a modal-style dialog. The
 * constructor fills the list once from PrintQueues, so queues added later do not appear in an open
 * dialog. Callers read the choice back through Queue, which looks at the list's current item.
 */
#include "platformgdi_qt/print_queue_chooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/spooler.h"

namespace platform::gdi::qt {

std::vector<std::u16string> PrintQueues() {
  DWORD needed = 0, returned = 0;
  // The null buffer makes this call only report the bytes needed; the second call then fills a
  // buffer of that size.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
  // At least one byte, so that data() is a real pointer even when there are no queues.
  std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
  std::vector<std::u16string> names;
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned)) return names;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  // Each name is copied into its own string, so the result outlives the buffer.
  for (DWORD i = 0; i < returned; ++i)
    if (info[i].pPrinterName != nullptr) names.emplace_back(info[i].pPrinterName);
  return names;
}

PrintQueueChooser::PrintQueueChooser(QWidget* parent) : QDialog(parent), queueList_(new QListWidget(this)) {
  setObjectName("PrintQueueChooser");
  setWindowTitle(tr("Print"));
  queueList_->setObjectName("QueueList");
  auto* label = new QLabel(tr("&Printer:"), this);
  label->setBuddy(queueList_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("IDCANCEL");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(queueList_);
  layout->addWidget(buttons);
  for (const std::u16string& name : PrintQueues()) queueList_->addItem(QString::fromStdU16String(name));
  if (queueList_->count() > 0) queueList_->setCurrentRow(0);
  auto enable = [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(queueList_->currentItem()); };
  // Run once by hand: row 0 was selected before the connection below, and an empty list sends no
  // change at all.
  enable();
  connect(queueList_, &QListWidget::currentItemChanged, this, enable);
  connect(queueList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::u16string PrintQueueChooser::Queue() const {
  const QListWidgetItem* item = queueList_->currentItem();
  return item ? item->text().toStdU16String() : std::u16string();
}

}  // namespace platform::gdi::qt
