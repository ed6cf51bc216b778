#pragma once

// The client of one device's information server: the XML commands (machine settings, user
// information, user list, feed subscription), the feed fetch, the stored documents and the
// device's web page. Made per use from an entry's device; copies share one connection. Every
// failure is an exception of the HTTP::Error family (HTTP/Errors.h, IS/Errors.h).
//
// Wide texts go to the device in the current ANSI code page and come back the same way. Targets
// the device names (the feed address, a thumbnail address) are only ever asked of the entry's own
// host and port, with the user's credentials: one that does not start with "/" or holds a blank
// or control character is refused (IS::InvalidResponse) before anything is sent, and redirects
// are not followed.
#include <memory>
#include <string>
#include <vector>

#include "HTTP/Net.h"
#include "IS/Config.h"
#include "IS/Image.h"
#include "MonitoredEntry/Entry.h"
#include "RSS/RSSFeed.h"

namespace Watchpost::IS {

struct MachineSettings {
  std::string MachineName;          // empty: the device has no name
  std::int32_t SecurityPolicy = 0;  // 0 the device's policy 1, 1 its policy 2
  bool GuestLogin = false;
};

struct UserInfo {
  std::string DisplayName;
};

struct User {
  unsigned Index = 0;  // from 1, in reply order
  std::string DisplayName;
  std::string UserName;
};

using UserList = std::vector<User>;

class InformationServer {
 public:
  // Fails as HTTP::Net's constructor fails.
  static InformationServer Create(const MonitoredEntry::MFP& mfp);

  std::unique_ptr<MachineSettings> GetMachineSettings(const Watchpost::HTTP::Timeout& timeout);
  std::unique_ptr<UserInfo> GetUserInfo(const MonitoredEntry::User& user, const Watchpost::HTTP::Timeout& timeout);
  std::unique_ptr<UserList> GetUserList(const Watchpost::HTTP::Timeout& timeout);
  // The feed address the device answered.
  std::u16string SubscribeToRSSFeed(int listenPort, const MonitoredEntry::User& user,
                                    const Watchpost::HTTP::Timeout& timeout);
  void UnsubscribeToRSSFeed(const MonitoredEntry::User& user, const Watchpost::HTTP::Timeout& timeout);

  // Fetches the feed at `address` with the user's credentials and analyses it.
  std::unique_ptr<RSS::RSSFeed> GetRSSFeed(const MonitoredEntry::User& user, const std::u16string& address,
                                           const Watchpost::HTTP::Timeout& timeout);

  // Whether the document requests mark the document read.
  void SetIsRead(bool isRead);
  // Saves the document into `path`, which gets the extension of its kind when it lacks it.
  void DownloadImage(const MonitoredEntry::User& user, const std::u16string& docID, std::u16string& path,
                     const Watchpost::HTTP::Timeout& timeout);
  // Asks for the document and leaves the reply open for SaveImage and GetImageExtension.
  void GetImage(const MonitoredEntry::User& user, const std::u16string& docID);
  void SaveImage(const std::u16string& path);
  std::u16string GetImageExtension();
  void Print(const MonitoredEntry::User& user, const std::u16string& docID, const Watchpost::HTTP::Timeout& timeout);
  void Delete(const MonitoredEntry::User& user, const std::u16string& docID, const Watchpost::HTTP::Timeout& timeout);
  std::unique_ptr<MemoryImage> GetThumbnail(const MonitoredEntry::User& user, const std::u16string& address,
                                            const Watchpost::HTTP::Timeout& timeout);
  // Opens the device's web page for the user in the default browser.
  void GetLoginURL(const MonitoredEntry::User& user, int ifm);

  // Closes the connection from another thread while a copy of this client runs a request or a
  // download (SaveImage included): that call fails at once with HTTP::Error. Call it while the
  // running thread still holds its copy.
  void CloseConnection();

  struct Pimpl;

 private:
  explicit InformationServer(std::shared_ptr<Pimpl> pimpl) : pimpl_(std::move(pimpl)) {}
  std::shared_ptr<Pimpl> pimpl_;
};

// The operations above with the records of the current configuration.
std::unique_ptr<MachineSettings> GetMachineSettings(InformationServer& server);
std::unique_ptr<UserInfo> GetUserInfo(InformationServer& server, const MonitoredEntry::User& user);
std::unique_ptr<UserList> GetUserList(InformationServer& server);
// With the listen port of the settings (ConfigSnapshot::PORT).
std::u16string SubscribeToRSSFeed(InformationServer& server, const MonitoredEntry::User& user);
std::unique_ptr<RSS::RSSFeed> GetRSSFeed(InformationServer& server, const MonitoredEntry::User& user,
                                         const std::u16string& address);
std::unique_ptr<MemoryImage> GetThumbnail(InformationServer& server, const MonitoredEntry::User& user,
                                          const std::u16string& address);

// The file extension of a document kind: ".jpeg", ".pdf", ".tif", ".xml", or "" for another kind.
std::u16string GetExtension(Watchpost::HTTP::ContentKind kind);
// Appends `extension` to `path` unless the path already ends in it (".tif"/".tiff" and
// ".jpeg"/".jpg" count as one, case aside); true when it appended.
bool FixExtension(const std::u16string& extension, std::u16string& path);
// The request target of a thumbnail address: its path and query from the third "/" on, with
// "&ifm=1" appended when it holds no "ifm"; empty for an address with fewer than three "/".
std::string ThumbnailTarget(const std::u16string& address);

}  // namespace Watchpost::IS
