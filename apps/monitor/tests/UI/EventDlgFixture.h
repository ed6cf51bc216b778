#pragma once

// The simulated device with one user and three documents, an entry for it with three unread
// events, and the notice value of an event of that entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MachineEvent/PopupEventManager.h"
#include "MonitoredEntry/EntryManager.h"
#include "devicesim/information_server.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/message_box.h"

namespace Watchpost::UI::testing {

class EventDlgFixture : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The entry's settings; `monitoring` off hides Login.
  void SetEntrySettings(bool eventRead, bool deleteMsg, std::int32_t eraseTime = 10000);
  // The notice of event `eventID`: a thumbnail of `document` when given, its id as DocID.
  MachineEvent::Event Notice(const std::optional<std::string>& document, bool withDocID = true) const;
  std::string DocumentBytes(const std::string& id);
  bool IsEventRead(int event);

  // Answers the next modal dialog of class T (a file dialog, a box) on the GUI thread, while
  // `owner` lives.
  template <class T>
  static void WhenModal(QObject& owner, std::function<void(T&)> answer) {
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
      if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        answer(*modal);
      }
    });
    timer->start(10);
  }

  MonitoredEntry::EntryManager entries_;
  ID entryID_{0};
  std::vector<platform::MessageBoxRequest> boxes_;
  int boxAnswer_ = IDOK;
};

}  // namespace Watchpost::UI::testing
