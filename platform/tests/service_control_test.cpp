/*
 * Drives the spooler service through the Win32 service control calls and checks the state, the
 * last error and the effect on the printing calls. The Spooler struct holds the manager and
 * service handles for one scope, and its State() asks the service afresh on each call. Rights
 * belong to the handle, so each test picks them when it opens one. The service's state outlives
 * the handles, and the tests count on finding it running at the start.
 */
#include "platform/service_control.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"

namespace {

// A service handle of the spooler with `access`, and its manager.
struct Spooler {
  explicit Spooler(DWORD access) {
    // SC_MANAGER_CONNECT is enough to open a service by name. If the manager fails to open, both
    // handles stay null and the destructor has nothing to close.
    manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    service = manager ? OpenServiceW(manager, u"Spooler", access) : nullptr;
  }
  ~Spooler() {
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
  }
  // Needs a handle with SERVICE_QUERY_STATUS. If the query fails, the zeroed status returns 0,
  // which is none of the service states, so the caller's comparison fails too. Each call also uses
  // up one of the queries a held transition stays pending for.
  DWORD State() const {
    SERVICE_STATUS status{};
    EXPECT_TRUE(QueryServiceStatus(service, &status));
    return status.dwCurrentState;
  }
  SC_HANDLE manager = nullptr;
  SC_HANDLE service = nullptr;
};

constexpr DWORD kAll = SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS;

TEST(ServiceControlTest, OpensOnlyTheSpoolerWithTheRightsAsked) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(OpenServiceW(manager, u"Schedule", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(OpenSCManagerW(u"\\\\other", nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(OpenServiceW(nullptr, u"Spooler", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseServiceHandle(manager));
  // The handle is already closed, so a second close has to be refused.
  EXPECT_FALSE(CloseServiceHandle(manager));

  Spooler queryOnly(SERVICE_QUERY_STATUS);
  ASSERT_NE(queryOnly.service, nullptr);
  EXPECT_EQ(queryOnly.State(), SERVICE_RUNNING);
  SERVICE_STATUS status{};
  EXPECT_FALSE(ControlService(queryOnly.service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(StartServiceW(queryOnly.service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // The rights are checked one by one: being allowed to stop the service does not include reading
  // its state. SpoolerServiceState() takes no handle, and its answer shows that the refused stop
  // above changed nothing.
  Spooler stopOnly(SERVICE_STOP);
  EXPECT_FALSE(QueryServiceStatus(stopOnly.service, &status));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_RUNNING);
}

TEST(ServiceControlTest, AStoppedSpoolerAnswersNoOtherCall) {
  Spooler spooler(kAll);
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(spooler.service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(spooler.State(), SERVICE_STOPPED);
  // Stopping a stopped service is an error, not a silent success.
  EXPECT_FALSE(ControlService(spooler.service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

  // The state is the registry's, so any process of this root sees it.
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\Spooler"), ERROR_SUCCESS);
  DWORD stored = 0;
  ASSERT_EQ(key.ReadDword(u"State", stored), ERROR_SUCCESS);
  EXPECT_EQ(stored, SERVICE_STOPPED);

  DWORD needed = 0;
  DWORD returned = 0;
  // A null buffer of size 0 can make this call fail on a running spooler too, so the error code is
  // what shows that the service is down.
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(nullptr, &printer, nullptr));
  EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);

  // The handle opened before the stop can still start the service again.
  ASSERT_TRUE(StartServiceW(spooler.service, 0, nullptr));
  EXPECT_EQ(spooler.State(), SERVICE_RUNNING);
  EXPECT_FALSE(StartServiceW(spooler.service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
  ASSERT_TRUE(OpenPrinterW(nullptr, &printer, nullptr));
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST(ServiceControlTest, AHeldTransitionStaysPendingForItsQueries) {
  // The 2 is the number of status queries answered as pending, and 3000 comes back as the wait
  // hint. After the stop, two State() calls see SERVICE_STOP_PENDING and the third sees
  // SERVICE_STOPPED.
  ASSERT_TRUE(platform::HoldSpoolerServicePending(2, 3000));
  Spooler spooler(kAll);
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(spooler.service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOP_PENDING);
  EXPECT_EQ(status.dwWaitHint, 3000u);
  // A control refused while pending is not counted as a query: the next two State() calls still
  // see the pending state.
  EXPECT_FALSE(ControlService(spooler.service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  EXPECT_EQ(spooler.State(), SERVICE_STOP_PENDING);
  EXPECT_EQ(spooler.State(), SERVICE_STOP_PENDING);
  EXPECT_EQ(spooler.State(), SERVICE_STOPPED);

  // The hold is not used up by the stop. The start gets two pending answers of its own without
  // another HoldSpoolerServicePending() call.
  ASSERT_TRUE(StartServiceW(spooler.service, 0, nullptr));
  EXPECT_EQ(spooler.State(), SERVICE_START_PENDING);
  EXPECT_EQ(spooler.State(), SERVICE_START_PENDING);
  EXPECT_EQ(spooler.State(), SERVICE_RUNNING);

  // Held for ever, a pending state never settles.
  ASSERT_TRUE(platform::HoldSpoolerServicePending(0xFFFFFFFF, 100));
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_START_PENDING));
  for (int query = 0; query < 5; ++query) EXPECT_EQ(spooler.State(), SERVICE_START_PENDING);
}

}  // namespace
