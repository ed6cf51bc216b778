/*
 * Carries out the requests to one device over a single HTTP connection, one exchange at a time.
 * Commands are posted as an element tree and pass through Command, which sends, receives and
 * checks RESULT before a method picks its values from the reply. Documents, feeds and thumbnails
 * are asked for with GET instead, where no RESULT is examined. Each exchange starts with Open,
 * which sets or clears the credentials, and failures leave as exceptions. The free functions at
 * the end supply the time-outs from the installed configuration.
 */
#include "IS/InformationServer.h"

#include <boost/assert/source_location.hpp>
#include <boost/throw_exception.hpp>
#include <optional>
#include <utility>

#include "HTTP/Cmd.h"
#include "HTTP/Parser.h"
#include "HTTP/Query.h"
#include "IS/AnalyzeRSSFeed.h"
#include "IS/Errors.h"
#include "System/ConfigSnapshot.h"
#include "System/System.h"
#include "platform/text.h"

namespace Watchpost::IS {

namespace HTTP = Watchpost::HTTP;
using HTTP::Command::BasicNode;
using HTTP::Command::Cmd;
using HTTP::Command::ETag;
using HTTP::Command::Tag;
using HTTP::XML::Parser;

namespace {

constexpr const char* kWebPagePath = "/watchpost.htm";

std::string Ansi(const std::u16string& text) { return platform::WideToAnsi(text); }
std::string Password(const MonitoredEntry::User& user) { return Ansi(user.GetPassword().ToString()); }

template <class E>
[[noreturn]] void ThrowAt(const char* function, int line) {
  boost::throw_exception(E(), boost::source_location("src/IS/InformationServer", line, function));
}

// The failure words of the device, in the order they are compared.
using Thrower = void (*)(const char*, int);
constexpr std::pair<const char*, Thrower> kFailureResults[] = {
    {"FAIL_MACHINE_BUSY", &ThrowAt<MachineBusy>},
    {"FAIL_IS_NETWORK_MODE", &ThrowAt<InvalidMode>},
    {"FAIL_AUTHENTICATE", &ThrowAt<AuthenticateFailure>},
    {"FAIL_NO_FEED_REGISTERED", &ThrowAt<MissingRSSFeed>},
    {"FAIL_LISTENPORT_UNREACHABLE", &ThrowAt<ListenPortUnreachable>},
    {"FAIL_NO_SUCH_ENTRY", &ThrowAt<MissingEntry>},
    {"FAIL_NO_SUCH_USER", &ThrowAt<MissingUser>},
};

// A target the device supplied may only be a path on the entry's own device: it starts with "/"
// and holds no blank or control character, which could end the request line or name another
// request.
void CheckDeviceTarget(const std::string& target) {
  // The cast keeps bytes from 0x80 up positive, so converted non-ASCII characters pass the
  // comparison even where char is signed. The test for an empty target comes first because front()
  // needs a character.
  bool sound = !target.empty() && target.front() == '/';
  for (const char c : target) sound = sound && static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
  if (!sound) BOOST_THROW_EXCEPTION(InvalidResponse());
}

// REQUEST stays open on return: the caller may append PARAM, and Command writes the closing tag.
Cmd Request(const char* command) {
  Cmd cmd;
  cmd << Tag("REQUEST") << BasicNode<std::string>("COMMAND", command);
  return cmd;
}

}  // namespace

struct InformationServer::Pimpl {
  HTTP::Net net;
  int port;
  bool ssl;
  bool isRead = false;

  explicit Pimpl(const MonitoredEntry::MFP& mfp)
      : net(Ansi(mfp.GetHost())),
        port(mfp.GetSSL() ? mfp.GetHTTPS().value_or(0) : mfp.GetHTTP().value_or(0)),
        ssl(mfp.GetSSL()) {}

  // Opens a session; the credentials go with every request of this session (none: empty).
  void Open(const HTTP::Timeout& timeout, const MonitoredEntry::User* credentials) {
    net.Open(port, ssl, timeout);
    // Credentials stick to the connection, so they are cleared explicitly; otherwise a command
    // would go out with those of the user before.
    if (credentials)
      net.SetCredentials(Ansi(credentials->GetID()), Password(*credentials));
    else
      net.SetCredentials("", "");
  }

  // Sent without HTTP credentials; a command that concerns a user names it in its PARAM. If Send
  // or RecvXml throws, Close is skipped and the session stays until the next Open or the
  // destructor closes it.
  void Post(const char* path, const Cmd& request, Parser& reply, const HTTP::Timeout& timeout) {
    Open(timeout, nullptr);
    net.Send(HTTP::Net::MethodTag::Post, path, request.Get());
    net.RecvXml(reply);
    net.Close();
  }

  // The comparison with the device's word is exact. Both ThrowAt and the throwers never return, so
  // leaving the loop means a word that is not in the table.
  static void CheckResult(const Parser& reply, const char* function, int line) {
    const auto result = reply.Find("RESULT");
    if (result == Parser::Iterator()) ThrowAt<InvalidResponse>(function, line);
    const std::string word = result->GetString();
    if (word == "SUCCESS") return;
    for (const auto& [failure, thrower] : kFailureResults)
      if (word == failure) thrower(function, line);
    ThrowAt<InvalidResponse>(function, line);
  }

  // One command: closes the request, exchanges it and checks the result, whose failure names the
  // calling command.
  Parser Command(const char* path, Cmd& request, const HTTP::Timeout& timeout, const char* function, int line) {
    request << ETag();
    Parser reply;
    Post(path, request, reply, timeout);
    CheckResult(reply, function, line);
    // The parser takes the tree with it, so the caller can search it although the session is
    // closed.
    return reply;
  }

  static Parser::Iterator Check(const Parser::Iterator& position) {
    if (position == Parser::Iterator()) BOOST_THROW_EXCEPTION(InvalidResponse());
    return position;
  }

  static Parser::Iterator FindRequired(const Parser& reply, const char* name) { return Check(reply.Find(name)); }

  // The document query: IFM, DC, UN and, for getting and printing, ISR.
  HTTP::Query DocumentQuery(int kind, const MonitoredEntry::User& user, const std::u16string& docID) const {
    // Parameters go out in the order added: kind 1 for document 42, user anna and isRead false
    // gives IFM=1&DC=42&UN=anna&ISR=0.
    HTTP::Query query;
    query.Add("IFM", std::to_string(kind)).Add("DC", Ansi(docID)).Add("UN", Ansi(user.GetID()));
    if (kind == 1 || kind == 2) query.Add("ISR", isRead ? "1" : "0");
    return query;
  }

  void RequestDocument(int kind, const MonitoredEntry::User& user, const std::u16string& docID,
                       const HTTP::Timeout& timeout) {
    const HTTP::Query query = DocumentQuery(kind, user, docID);
    // Kinds 2 and 5 (print and delete) send ID and password; kind 1 names the user only in UN.
    const bool withCredentials = kind == 2 || kind == 5;
    Open(timeout, withCredentials ? &user : nullptr);
    // Returns with the status checked and the session still open: the caller takes the body or
    // closes.
    net.Send(HTTP::Net::MethodTag::Get, kWebPagePath, query.Get());
  }
};

InformationServer InformationServer::Create(const MonitoredEntry::MFP& mfp) {
  return InformationServer(std::make_shared<Pimpl>(mfp));
}

std::unique_ptr<MachineSettings> InformationServer::GetMachineSettings(const HTTP::Timeout& timeout) {
  Cmd request = Request("GETMACHINESETTINGS");
  const Parser reply = pimpl_->Command("/cgi-bin/GetMachineSettings.cgi", request, timeout, __func__, __LINE__);
  auto settings = std::make_unique<MachineSettings>();
  // The device counts from 1 and the setting from 0: 1 becomes 0, 2 becomes 1. Another number is
  // refused before it is stored, and the caller gets settings only when all three values could be
  // read.
  const long policy = Pimpl::FindRequired(reply, "SECURITYPOLICY")->GetDecimal();
  if (policy != 1 && policy != 2) BOOST_THROW_EXCEPTION(InvalidResponse());
  settings->SecurityPolicy = policy == 1 ? 0 : 1;
  const long guest = Pimpl::FindRequired(reply, "GUESTLOGIN")->GetDecimal();
  if (guest != 0 && guest != 1) BOOST_THROW_EXCEPTION(InvalidResponse());
  settings->GuestLogin = guest == 1;
  settings->MachineName = Pimpl::FindRequired(reply, "MACHINENAME")->GetString();
  return settings;
}

std::unique_ptr<UserInfo> InformationServer::GetUserInfo(const MonitoredEntry::User& user,
                                                         const HTTP::Timeout& timeout) {
  Cmd request = Request("GETUSERINFO");
  request << Tag("PARAM") << BasicNode<std::string>("USERNAME", Ansi(user.GetID())) << ETag();
  const Parser reply = pimpl_->Command("/cgi-bin/GetUserInfo.cgi", request, timeout, __func__, __LINE__);
  auto info = std::make_unique<UserInfo>();
  info->DisplayName = Pimpl::FindRequired(reply, "DISPLAYNAME")->GetString();
  return info;
}

std::unique_ptr<UserList> InformationServer::GetUserList(const HTTP::Timeout& timeout) {
  Cmd request = Request("GETUSERLIST");
  const Parser reply = pimpl_->Command("/cgi-bin/GetUserList.cgi", request, timeout, __func__, __LINE__);
  auto users = std::make_unique<UserList>();
  // The count is not compared with the USER elements that follow.
  if (Pimpl::FindRequired(reply, "COUNT")->GetDecimal() == 0) return users;
  // A count other than zero demands at least one USER. From the first one on, siblings are taken
  // whatever their name, so each needs DISPLAYNAME and USERNAME; Index runs 1, 2, 3 in reply
  // order.
  unsigned index = 0;
  for (auto it = Pimpl::FindRequired(reply, "USER"); it != Parser::Iterator(); ++it) {
    User user;
    user.Index = ++index;
    user.DisplayName = Pimpl::Check(HTTP::XML::Find({"DISPLAYNAME"}, it))->GetString();
    user.UserName = Pimpl::Check(HTTP::XML::Find({"USERNAME"}, it))->GetString();
    users->push_back(std::move(user));
  }
  return users;
}

std::u16string InformationServer::SubscribeToRSSFeed(int listenPort, const MonitoredEntry::User& user,
                                                     const HTTP::Timeout& timeout) {
  Cmd request = Request("SUBSCRIBETOFEED");
  request << Tag("PARAM") << BasicNode<std::string>("USERNAME", Ansi(user.GetID()));
  // Must stand directly before the PASSWORD node, which is the next one written; a node put
  // between them would take its place.
  request.EncryptNext();
  request << BasicNode<std::string>("PASSWORD", Password(user)) << BasicNode<long>("LISTENPORT", listenPort) << ETag();
  const Parser reply = pimpl_->Command("/cgi-bin/SubscribeToFeed.cgi", request, timeout, __func__, __LINE__);
  return platform::AnsiToWide(Pimpl::FindRequired(reply, "FEEDRSS")->GetString());
}

void InformationServer::UnsubscribeToRSSFeed(const MonitoredEntry::User& user, const HTTP::Timeout& timeout) {
  Cmd request = Request("UNSUBSCRIBETOFEED");
  request << Tag("PARAM") << BasicNode<std::string>("USERNAME", Ansi(user.GetID())) << ETag();
  pimpl_->Command("/cgi-bin/UnSubscribeToFeed.cgi", request, timeout, __func__, __LINE__);
}

std::unique_ptr<RSS::RSSFeed> InformationServer::GetRSSFeed(const MonitoredEntry::User& user,
                                                            const std::u16string& address,
                                                            const HTTP::Timeout& timeout) {
  const std::string target = Ansi(address);
  // Checked before Open, so a refused target opens no session. The request passes a null command
  // because the target is sent just as the device gave it.
  CheckDeviceTarget(target);
  pimpl_->Open(timeout, &user);
  pimpl_->net.Send(HTTP::Net::MethodTag::Get, target, nullptr);
  Parser reply;
  pimpl_->net.RecvXml(reply);
  pimpl_->net.Close();
  return AnalyzeRSSFeed()(reply);
}

// Kept for later requests: it becomes ISR in kinds 1 and 2, so it has to be set before downloading
// or printing.
void InformationServer::SetIsRead(bool isRead) { pimpl_->isRead = isRead; }

void InformationServer::DownloadImage(const MonitoredEntry::User& user, const std::u16string& docID,
                                      std::u16string& path, const HTTP::Timeout& timeout) {
  pimpl_->RequestDocument(1, user, docID, timeout);
  // The content kind is known once Send has returned, so the name is completed before the body is
  // written. The caller's path changes too: "scan" becomes "scan.pdf" for a PDF.
  FixExtension(GetExtension(pimpl_->net.GetContentKind()), path);
  pimpl_->net.RecvAndSaveFile(Ansi(path));
  pimpl_->net.Close();
}

void InformationServer::GetImage(const MonitoredEntry::User& user, const std::u16string& docID) {
  // First step of a split download: the session stays open, and GetImageExtension and SaveImage
  // work on this same reply. Another request in between would replace it. The time-outs come from
  // the configuration, which must be installed by then.
  pimpl_->RequestDocument(1, user, docID, GetConfig()[Config::DOWNLOAD_IMAGE]);
}

void InformationServer::SaveImage(const std::u16string& path) { pimpl_->net.RecvAndSaveFile(Ansi(path)); }

std::u16string InformationServer::GetImageExtension() { return GetExtension(pimpl_->net.GetContentKind()); }

void InformationServer::Print(const MonitoredEntry::User& user, const std::u16string& docID,
                              const HTTP::Timeout& timeout) {
  // No body is read: Send throws for any status but 200, so a normal return is the sign of
  // success.
  pimpl_->RequestDocument(2, user, docID, timeout);
  pimpl_->net.Close();
}

void InformationServer::Delete(const MonitoredEntry::User& user, const std::u16string& docID,
                               const HTTP::Timeout& timeout) {
  pimpl_->RequestDocument(5, user, docID, timeout);
  pimpl_->net.Close();
}

std::unique_ptr<MemoryImage> InformationServer::GetThumbnail(const MonitoredEntry::User& user,
                                                             const std::u16string& address,
                                                             const HTTP::Timeout& timeout) {
  // The device gives a full address, but only its path is used, so the request goes to this
  // entry's host whatever host was named.
  const std::string target = ThumbnailTarget(address);
  CheckDeviceTarget(target);
  pimpl_->Open(timeout, &user);
  pimpl_->net.Send(HTTP::Net::MethodTag::Get, target, nullptr);
  auto bytes = pimpl_->net.Recv();
  pimpl_->net.Close();
  return std::make_unique<MemoryImage>(std::move(bytes));
}

void InformationServer::GetLoginURL(const MonitoredEntry::User& user, int ifm) {
  // The port is written only when it differs from the scheme's default: with SSL 443 is omitted
  // and 8443 is appended as ":8443".
  const bool defaultPort = pimpl_->ssl ? pimpl_->port == 443 : pimpl_->port == 80;
  std::string address = std::string(pimpl_->ssl ? "https" : "http") + "://" + pimpl_->net.GetHost();
  if (!defaultPort) address += ":" + std::to_string(pimpl_->port);
  address += kWebPagePath;
  HTTP::Query query;
  query.Add("IFM", std::to_string(ifm)).Add("UN", Ansi(user.GetID()));
  System::OpenURLWithQuery(query, platform::AnsiToWide(address));
}

// Abort rather than Close, because Abort may be called from another thread than the one running
// the exchange.
void InformationServer::CloseConnection() { pimpl_->net.Abort(); }

// This and the following functions only choose the record for their request; before the first
// SetConfig, GetConfig throws and nothing is sent.
std::unique_ptr<MachineSettings> GetMachineSettings(InformationServer& server) {
  return server.GetMachineSettings(GetConfig()[Config::GET_MACHINE_SETTINGS]);
}

std::unique_ptr<UserInfo> GetUserInfo(InformationServer& server, const MonitoredEntry::User& user) {
  return server.GetUserInfo(user, GetConfig()[Config::GET_USER_INFO]);
}

std::unique_ptr<UserList> GetUserList(InformationServer& server) {
  return server.GetUserList(GetConfig()[Config::GET_USER_LIST]);
}

std::u16string SubscribeToRSSFeed(InformationServer& server, const MonitoredEntry::User& user) {
  return server.SubscribeToRSSFeed(ConfigSnapshot::PORT, user, GetConfig()[Config::SUBSCRIBE]);
}

std::unique_ptr<RSS::RSSFeed> GetRSSFeed(InformationServer& server, const MonitoredEntry::User& user,
                                         const std::u16string& address) {
  return server.GetRSSFeed(user, address, GetConfig()[Config::HTTP]);
}

std::unique_ptr<MemoryImage> GetThumbnail(InformationServer& server, const MonitoredEntry::User& user,
                                          const std::u16string& address) {
  return server.GetThumbnail(user, address, GetConfig()[Config::GET_THUMBNAIL]);
}

}  // namespace Watchpost::IS
