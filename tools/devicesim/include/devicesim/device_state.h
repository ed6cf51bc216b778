#pragma once

// What the simulated device knows: its identity, its users and its settings. Protocols read it
// to answer and write into it what they receive. Device guards one state for every thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devicesim/agent_list.h"
#include "devicesim/information_server.h"
#include "devicesim/scan_box.h"

namespace devicesim {

struct DeviceIdentity {
  std::string model = "Simulated MFP";
  std::string name = "Simulated MFP";  // the machine name the device reports
  std::string serial = "SIM0000001";
  std::string romVersion = "1.00";
  std::string ipAddress;  // empty: the address the simulator listens on
  std::string macAddress = "02:00:00:00:00:01";
};

struct DeviceUser {
  std::string name;
  std::string password;
  std::string displayName;
  std::string group;
};

// An entry of the fax address books.
struct AddressEntry {
  std::string id;
  std::string company;
  std::string companyKana;
  std::string name;
  std::string nameKana;
  std::string fax;
  std::string mail;
};

// One field of a stored cover page's layout, as its CREATE gave it.
struct CoverPageField {
  std::string group;    // ADDRESSEEINFO, MESSAGEINFO or SENDERINFO
  std::string keyword;  // NAME, COMPANY ... TIMESTAMP
  int x = 0, y = 0, width = 0, height = 0;
  int fontX = 1, fontY = 1;
  std::string align;  // LEFT, CENTER or RIGHT
  bool operator==(const CoverPageField&) const = default;
};

// A cover page stored on the device: the id a fax job names it by, and its name.
struct CoverPageSlot {
  int id = 0;
  std::string name;
};

// What the store's CREATE and page image gave a slot beside its id and name.
struct CoverPageContent {
  std::vector<CoverPageField> layout;
  std::string timestamp;  // "YYYY/MM/DD hh:mm:ss" (UTC) of its CREATE
  std::string image;      // the page image, a TIFF file; empty until one is sent
  int imageCompression = 0;
};

// Names of the settings the built-in commands read, with their defaults.
inline constexpr std::string_view kSecurityPolicy = "securitypolicy";  // 1 pick a user, 2 type an ID
inline constexpr std::string_view kGuestLogin = "guestlogin";          // 0 or 1

// A fax job in browser mode, held until its sender logs in on the fax login page.
struct HeldFaxJob {
  std::string serviceNo;  // FAXSERVERID, eight digits
  std::string user;       // USERNAME, empty without one
  std::string sender;     // SENDERIP
  std::string digest;     // the DIGEST before its first block, checked with the user's password
  bool digestMatches = false;
  std::uint64_t job = 0;  // the RAW port's job number
};
inline constexpr std::size_t kHeldFaxJobLimit = 64;  // the oldest go first

struct DeviceState {
  DeviceIdentity identity;
  std::vector<HeldFaxJob> heldFaxJobs;
  std::vector<DeviceUser> users;
  ScanBox scanBox;
  InformationServerState informationServer;
  // The fax address books: one personal book per user name, one shared book; the cover pages.
  std::map<std::string, std::vector<AddressEntry>, std::less<>> personalBooks;
  std::vector<AddressEntry> sharedBook;
  std::vector<CoverPageSlot> coverPages;
  // The cover page store: what CREATE and the page images gave the slots (by slot id), the service id the next CREATE
  // answers, the CREATEs waiting for their page image (service id to slot id), and the store's faults: a CODE other
  // than 600 in every answer (0: none), and the code element named "CORD".
  std::map<int, CoverPageContent> coverPageContents;
  std::uint32_t nextCoverPageServiceId = 0x1000;
  std::map<std::uint32_t, int> pendingCoverPageImages;
  int coverPageFaultCode = 0;
  bool coverPageCodeAsCord = false;
  AgentListState agentList;
  // Device settings by lower-case name, as texts the device reports.
  std::map<std::string, std::string, std::less<>> settings{{std::string(kSecurityPolicy), "1"},
                                                           {std::string(kGuestLogin), "0"}};

  const DeviceUser* FindUser(std::string_view name) const;
  std::string Setting(std::string_view name) const;  // empty when not set
};

class Device {
 public:
  explicit Device(DeviceState state = {}) : state_(std::move(state)) {}

  // Runs `read` (or `update`) on the state under the device's lock and returns its result.
  template <class Function>
  auto Read(Function&& read) const {
    std::lock_guard lock(mutex_);
    return read(static_cast<const DeviceState&>(state_));
  }
  template <class Function>
  auto Update(Function&& update) {
    std::lock_guard lock(mutex_);
    return update(state_);
  }

  DeviceState Snapshot() const {
    return Read([](const DeviceState& state) { return state; });
  }
  void Replace(DeviceState state) {
    Update([&](DeviceState& current) { current = std::move(state); });
  }

 private:
  mutable std::mutex mutex_;
  DeviceState state_;
};

}  // namespace devicesim
