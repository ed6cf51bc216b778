#pragma once

// Helpers of the tavugate tests: the library loaded by file name from the build folder beside
// tavxwire and tavcodec, print queues in the spooler stand-in pointing at the simulator, and a
// script that answers the modal dialogs and message boxes the login flow opens.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicesim_testing/simulator_fixture.h"
#include "platform/module.h"
#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace ugate_testing {

// The queue's PrinterGUID in these tests.
inline constexpr const char16_t* kGuid = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";
inline constexpr const char16_t* kQueue = u"Office MFP";

class LoadedUgate {
 public:
  LoadedUgate();
  void* Export(const char* name) const;
  template <class F>
  F* Get(const char* name) const {
    return reinterpret_cast<F*>(Export(name));
  }
  const AuthenticateApiTableW& W() const { return tableW_; }
  const AuthenticateApiTableA& A() const { return tableA_; }

 private:
  platform::Library library_;
  AuthenticateApiTableW tableW_{};
  AuthenticateApiTableA tableA_{};
};

// Spooler set-up.
void AddTestDriver();
void AddTcpPort(const std::u16string& name, const std::u16string& host);
void AddLocalPort(const std::u16string& name);
// A port that the local monitor cannot create ("\\server\queue"): written into its store.
void AddPortValue(const std::u16string& name);
void AddQueue(const std::u16string& name, const std::u16string& port, const std::u16string& guid = kGuid);

// The queue's stored values, read straight from the registry.
bool HasValue(const std::u16string& name);
DWORD DwordValue(const std::u16string& name);
std::u16string TextValue(const std::u16string& name);

// One QApplication for the test program (offscreen).
void EnsureApplication();

// Answers modal widgets in turn as they open. Each step sees the widget (a dialog or a message
// box); what opened is recorded as its objectName, or "QMessageBox:" and its text.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  explicit ModalScript(std::vector<Step> steps);
  ~ModalScript();
  const std::vector<QString>& Seen() const { return seen_; }

 private:
  void Poll();
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<QString> seen_;
  QPointer<QWidget> handled_;
  std::unique_ptr<QTimer> timer_;
};

// Steps: close a message box with its default (OK) or with Yes/No; fill and accept the dialogs.
ModalScript::Step PressOk();
ModalScript::Step Answer(bool yes);
ModalScript::Step Cancel();
ModalScript::Step EditMode(const QString& userId, const QString& password);
ModalScript::Step UserMode(int row, const QString& password);

// The fixture: the simulator with three users, the library loaded, a driver installed and HTTPS
// certificate checks of the command library off for the simulator's own certificate.
class UgateFixture : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override;
  void SetUp() override;
  void TearDown() override;
  void SetSetting(const std::string& name, const std::string& value);
  // A queue on a Standard TCP/IP port to the simulator.
  void AddSimulatorQueue(const std::u16string& name = kQueue);
  // A port on 127.0.0.1 where nothing listens.
  static WORD DeadPort();

  std::unique_ptr<LoadedUgate> ugate_;
};

}  // namespace ugate_testing
