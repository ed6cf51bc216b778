/*
 * Shows a progress dialog during a transfer and records whether the user cancelled. StartProgress
 * opens it, StepProgress and ProgressPageDone move the bar, and StopProgress closes it and enables
 * the owner window again. The dialog has no event loop of its own: its input is handled when these
 * calls reach Serve. Off the GUI thread no dialog is made and only the counters run.
 */
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>

#include "lrc_plain/language_resources.h"
#include "platform/gui_thread.h"
#include "platform/module.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/progress.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/source_ui.h"

namespace tavds {
namespace {

constexpr DialogText kCancel{"IDCANCEL", 20701, "Cancel"};

std::atomic<bool> g_running{false};
std::atomic<bool> g_cancelled{false};
std::atomic<int> g_total{0};
std::atomic<int> g_counter{0};
HWND g_owner = nullptr;
QDialog* g_dialog = nullptr;

void ShowCounter() {
  if (!g_dialog) return;
  const std::string text =
      FillIn(ModuleText(IDS_TRANSFERRING), {std::to_string(g_counter.load()), std::to_string(g_total.load())});
  g_dialog->findChild<QLabel*>("1051")->setText(QString::fromLocal8Bit(text.c_str()));
}

// Serves the window's events; a cancelled window goes (the queue empties at its next advance).
void Serve() {
  if (!g_dialog) return;
  platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(0));
  // The dialog is deleted here and not in Cancel, which runs inside a signal of the dialog or its
  // button.
  if (g_cancelled) {
    delete g_dialog;
    g_dialog = nullptr;
  }
}

void Cancel() {
  // Stays set until the next StartProgress, so ProgressCancelled still answers after the dialog
  // has gone.
  g_cancelled = true;
  g_running = false;
  if (g_dialog) g_dialog->findChild<QPushButton*>("IDCANCEL")->setEnabled(false);
}

// The dialog, modeless and without owner; application-modal, so served input reaches it alone.
QDialog* CreateProgressDialog() {
  auto* dialog = new QDialog(nullptr);
  dialog->setObjectName("CProgressDlg");
  dialog->setWindowTitle(QString::fromLocal8Bit(DriverName().c_str()));
  dialog->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(dialog);
  auto* bar = new QProgressBar(dialog);
  bar->setObjectName("1048");
  // Three steps per page: five pages give a range of 0 to 15, and finishing page 2 sets the bar to
  // 6 however many steps were counted.
  bar->setRange(0, 3 * g_total);
  bar->setValue(0);
  bar->setTextVisible(false);
  auto* text = new QLabel(dialog);
  text->setObjectName("1051");
  text->setWordWrap(true);
  auto* cancel = new QPushButton(DialogTextOf(kCancel), dialog);
  cancel->setObjectName("IDCANCEL");
  QObject::connect(cancel, &QPushButton::clicked, dialog, [] { Cancel(); });
  QObject::connect(dialog, &QDialog::rejected, dialog, [] { Cancel(); });
  layout->addWidget(bar);
  layout->addWidget(text);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  dialog->resize(260, 110);
  return dialog;
}

}  // namespace

void StartProgress(HWND owner, int totalPages) {
  if (g_running) return;
  g_owner = owner;
  g_total = totalPages;
  // The counter is the page in progress, so the text starts at 1 before anything is done.
  g_counter = 1;
  g_cancelled = false;
  g_running = true;
  if (platform::gui::HasGuiThread() && platform::gui::OnGuiThread()) {
    g_dialog = CreateProgressDialog();
    ShowCounter();
    g_dialog->show();
    Serve();
  }
}

void StepProgress() {
  if (!g_dialog) return;
  auto* bar = g_dialog->findChild<QProgressBar*>("1048");
  // QProgressBar ignores values beyond its range, so surplus steps are held at the maximum.
  bar->setValue(std::min(bar->value() + 1, bar->maximum()));
  Serve();
}

void ProgressPageDone() {
  // The counter ends at the total plus 1; after that, further calls leave the bar and text alone.
  if (g_counter <= g_total) {
    if (g_dialog) g_dialog->findChild<QProgressBar*>("1048")->setValue(g_counter * 3);
    ++g_counter;
    if (g_counter <= g_total) ShowCounter();
  }
  Serve();
}

void StopProgress() {
  if (!g_running && !g_dialog) return;
  g_running = false;
  delete g_dialog;
  g_dialog = nullptr;
  EnableApplicationWindow(std::exchange(g_owner, nullptr), true);
}

bool ProgressCancelled() { return g_cancelled; }

HWND ProgressWindow() { return g_dialog; }

}  // namespace tavds
