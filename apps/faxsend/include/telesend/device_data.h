#pragma once

// What the program fetches from outside: the print queue's device user, password and address from
// the user authentication library, and from the device, through the HTTP XML command library,
// the cover pages it stores and the user's personal and shared address books. Both libraries are
// loaded through the PJL job library's LoadLibraryMyF (from its own folder) for each use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/types.h"
#include "tavxwire/tavxwire.h"
#include "telesend/address_entry.h"

namespace telesend {

// The device user of a print queue and the device's address.
struct DeviceUserInfo {
  std::u16string userName;
  std::u16string password;
  std::u16string printerAddress;
};

// Reads `queue`'s stored user, password and address from tavugate. True with empty values when
// the library is missing; false when it is there but the queue has no user, password or address
// (the view then cancels the fax). The password is never logged.
bool GetUserInfoAndPriIPAddress(const std::u16string& queue, DeviceUserInfo& info);

// Results of one address book exchange.
enum AddressBookResult : int {
  kAddressBookOk = 0,
  kAddressBookAuthenticate = 1,  // FAIL_AUTHENTICATE: text 2200
  kAddressBookBusy = 2,          // FAIL_ADDRESSBOOK_BUSY
  kMachineBusy = 3,              // FAIL_MACHINE_BUSY
  kAddressBookNoData = 5,        // no COUNT, or no ADDRESS
  kAddressBookNoExchange = 6,    // the exchange failed, or could not be made: text 2201
};

// The element names of the address book and cover page documents; codes are indices.
extern const char* const AddrXmlTagNames[24];

// Where the device is: its address ("127.0.0.1" when none is known) and HTTP port (80 for 0).
struct DeviceTarget {
  std::u16string host;
  std::uint16_t port = 0;
  std::string HostAnsi() const;
  int Port() const { return port == 0 ? 80 : port; }
};

// One exchange's state: the library, its table, the command and the connection, released in that
// order's reverse when it ends.
class CXmlBase {
 public:
  explicit CXmlBase(const DeviceTarget& target);
  virtual ~CXmlBase();
  CXmlBase(const CXmlBase&) = delete;
  CXmlBase& operator=(const CXmlBase&) = delete;

 protected:
  // Loads the library and binds its table; false (logged) when it cannot.
  bool Load();
  // The command and connection objects for a dotted IPv4 host with the exchange's time-outs.
  BOOL Open();
  void Close();

  platform::Library module_;
  std::unique_ptr<HttpXmlApiTable> table_;
  xwire::XmlCommand command_;
  xwire::XmlConnection connection_;
  DeviceTarget target_;
};

class CXmlAddrTbl : public CXmlBase {
 public:
  using Progress = std::function<void()>;
  CXmlAddrTbl(const DeviceTarget& target, Progress progress);
  // Fetches book 0 (personal) or 1 (shared) into `list` (emptied first).
  int GetData(const char* path, const std::string& userAnsi, const std::string& passwordAnsi, int book, CAIList& list);

 private:
  void MakeRequest(const std::string& user, const std::string& password, int book);
  int ParseResponse(CAIList& list);
  int CheckResult();
  Progress progress_;
};

struct CoverPageItem {
  std::u16string name;
  int id = 0;
  bool operator==(const CoverPageItem&) const = default;
};

class CXmlCoverPage : public CXmlBase {
 public:
  explicit CXmlCoverPage(const DeviceTarget& target) : CXmlBase(target) {}
  // Appends the device's cover pages (named, with an id) to `list`.
  void GetData(const char* path, std::vector<CoverPageItem>& list);

 private:
  void MakeRequest();
  void ParseResponse(std::vector<CoverPageItem>& list);
};

// The personal book, then (unless that gave 1 or 6) the shared book, into lists of the caller's;
// the result of the last exchange. `progress` is called once per destination received.
int RecvAddressInfo(const DeviceTarget& target, const DeviceUserInfo& user, CAIList& personal, CAIList& shared,
                    const CXmlAddrTbl::Progress& progress);

// The cover page list of the device.
std::vector<CoverPageItem> GetCoverPageList(const DeviceTarget& target);

}  // namespace telesend
