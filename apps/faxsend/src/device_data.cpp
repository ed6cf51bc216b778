/*
 * Reads the user, password and printer address for a queue from one library, and fetches address
 * books and cover page names from the device through another. Both fetches take the same path:
 * Load binds the function table, Open creates command and connection, MakeRequest fills the
 * command, the post sends it, ParseResponse reads the answer out of that same command, and Close
 * releases both. Elements are named by tag numbers, which are positions in AddrXmlTagNames.
 * RecvAddressInfo and GetCoverPageList are the entry points for the two fetches.
 */
#include "telesend/device_data.h"

#include <cstring>
#include <memory>

#include "platform/module.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"
#include "tavugate/tavugate.h"
#include "tavxwire/tavxwire.h"
#include "telesend/debug_log.h"

namespace telesend {

// The position of a name is its tag number, so this list and the Tag enum must change together.
// ID, for example, is at index 14, the value of kId. A null entry closes the list.
const char* const AddrXmlTagNames[24] = {"RESPONSE",
                                         "CODE",
                                         "COMMAND",
                                         "TYPE",
                                         "PARAM",
                                         "JOB",
                                         "REQUEST",
                                         "USER_NAME",
                                         "PASSWORD",
                                         "GETPRIVATEADDRESS",
                                         "GETSHAREDADDRESS",
                                         "RESULT",
                                         "ADDRESS",
                                         "COUNT",
                                         "ID",
                                         "COMP",
                                         "COMPKANA",
                                         "NAME",
                                         "NAMEKANA",
                                         "FAX",
                                         "MAIL",
                                         "COVERPAGE",
                                         "COVERPAGEID",
                                         nullptr};

namespace {

enum Tag {
  kResponse,
  kCode,
  kCommand,
  kType,
  kParam,
  kJob,
  kRequest,
  kUserName,
  kPassword,
  kGetPrivate,
  kGetShared,
  kResult,
  kAddress,
  kCount,
  kId,
  kComp,
  kCompKana,
  kName,
  kNameKana,
  kFax,
  kMail,
  kCoverPage,
  kCoverPageId,
};

constexpr DWORD kTextUnits = 1024;

// The fields of an ADDRESS's children ID ... MAIL, in the order of their tags.
constexpr std::u16string __TAG_AI__::*kAddressFields[] = {
    &__TAG_AI__::ID,       &__TAG_AI__::Company, &__TAG_AI__::CompanyKana, &__TAG_AI__::Name,
    &__TAG_AI__::NameKana, &__TAG_AI__::FAX,     &__TAG_AI__::EMail};
// Checks only the number of fields. Their order must match the tags kId to kMail by hand, or texts
// land in the wrong members.
static_assert(std::size(kAddressFields) == kMail - kId + 1);

// Null, as for an element without text, gives an empty string; longer text is cut to 1024 units.
std::u16string FromAnsi(const char* text) {
  if (text == nullptr) return {};
  std::u16string wide = platform::AnsiToWide(text);
  if (wide.size() > kTextUnits) wide.resize(kTextUnits);
  return wide;
}

}  // namespace

// Without the library the result is true with info left empty, so a caller has to look at info as
// well. The later failures return false. info is cleared at the start and filled only after every
// query has succeeded, so it is never half set.
bool GetUserInfoAndPriIPAddress(const std::u16string& queue, DeviceUserInfo& info) {
  info = {};
  const platform::Library ugate(LoadLibraryMyF(u"tavugate.dll"));
  if (!ugate) {
    WriteErrorLog(__FILE__, __LINE__, "CTelesendApp::GetUserInfoAndPriIPAddress", "tavugate.dll is not loaded\n");
    return true;
  }
  const auto getApi = ugate.Bind<PFN_GetAuthenticateAPIW>("GetAuthenticateAPIW");
  AuthenticateApiTableW table{};
  if (getApi == nullptr || !getApi(&table, sizeof table)) {
    WriteErrorLog(__FILE__, __LINE__, "CTelesendApp::GetUserInfoAndPriIPAddress", "GetAuthenticateAPIW failed\n");
    return false;
  }
  AuthenticationUserInfoW user{};
  if (!table.GetAuthenticationUserInfo(queue.c_str(), &user)) {
    WriteErrorLog(__FILE__, __LINE__, "CTelesendApp::GetUserInfoAndPriIPAddress", "no user for the queue\n");
    return false;
  }
  const std::u16string userName = platform::FieldText(user.UserName);
  // One unit longer than the size passed to the calls and filled with zeros, so the text still
  // ends in a null when all 1024 units are used.
  std::vector<WCHAR> buffer(kTextUnits + 1, 0);
  DWORD needed = 0;
  if (!table.GetUserPassword(queue.c_str(), userName.c_str(), buffer.data(), kTextUnits, &needed)) {
    WriteLog("Password Get error!\n");
    return false;
  }
  const std::u16string password(buffer.data());
  // The buffer is used again for the address. Clearing it keeps the rest of a longer password from
  // staying behind a shorter address.
  std::fill(buffer.begin(), buffer.end(), 0);
  if (!table.GetPrinterAddress(queue.c_str(), buffer.data(), kTextUnits, &needed)) {
    WriteErrorLog(__FILE__, __LINE__, "CTelesendApp::GetUserInfoAndPriIPAddress", "no address for the queue\n");
    return false;
  }
  info = {userName, password, std::u16string(buffer.data())};
  WriteFuncLog("CTelesendApp::GetUserInfoAndPriIPAddress", "user=%s password=%s address=%s\n",
               platform::WideToUtf8(info.userName).c_str(), kPasswordMask,
               platform::WideToUtf8(info.printerAddress).c_str());
  return true;
}

// An empty host stands for the local machine.
std::string DeviceTarget::HostAnsi() const { return platform::WideToAnsi(host.empty() ? u"127.0.0.1" : host); }

CXmlBase::CXmlBase(const DeviceTarget& target) : target_(target) {}

CXmlBase::~CXmlBase() = default;

// Binds once; later calls return at the first line. The members are set only after everything has
// worked, so a failed call leaves them untouched and the next one tries again.
bool CXmlBase::Load() {
  if (table_) return true;
  platform::Library module(LoadLibraryMyF(u"tavxwire.dll"));
  const auto getTable = module.Bind<PFN_GetHTTPXML>("GetHTTPXML");
  auto table = std::make_unique<HttpXmlApiTable>();
  if (getTable == nullptr || !getTable(table.get(), sizeof(HttpXmlApiTable))) {
    WriteErrorLog(__FILE__, __LINE__, "CXmlBase::Load", "tavxwire.dll cannot be used\n");
    return false;
  }
  module_ = std::move(module);
  table_ = std::move(table);
  return true;
}

// Needs Load first, since it works through table_. The host must be an IPv4 address in digits;
// names are not looked up.
BOOL CXmlBase::Open() {
  const std::string host = target_.HostAnsi();
  if (!ChkIPv4(host.c_str())) {
    WriteFuncLog("CXmlBase::Open", "%s is no IPv4 address\n", host.c_str());
    return FALSE;
  }
  command_ = xwire::CreateXmlCommand(*table_, AddrXmlTagNames);
  if (command_) connection_ = xwire::CreateXmlConnection(*table_, host.c_str());
  // The connection is attempted only if the command exists, so this one test covers both failures.
  // Close then releases a command that was left without a connection.
  if (!connection_) {
    WriteFuncLog("CXmlBase::Open", "the command or connection cannot be made\n");
    Close();
    return FALSE;
  }
  table_->HttpXmlNetSetTimeouts(connection_.get(), 5000, 0, 10000, 10000);
  return TRUE;
}

void CXmlBase::Close() {
  connection_.Reset();
  command_.Reset();
}

CXmlAddrTbl::CXmlAddrTbl(const DeviceTarget& target, Progress progress)
    : CXmlBase(target), progress_(std::move(progress)) {}

// Builds REQUEST with COMMAND and PARAM inside, and PARAM holds the user, the password and the two
// book switches. Every element that was begun needs its own end call, which is why the inner one
// sits inside the if.
void CXmlAddrTbl::MakeRequest(const std::string& user, const std::string& password, int book) {
  const HttpXmlApiTable& t = *table_;
  t.HttpXmlCmdReset(command_.get());
  if (!t.HttpXmlCmdBeginElement(command_.get(), kRequest)) return;
  t.HttpXmlCmdAddElement(command_.get(), kCommand, "GETADDRESSBOOKENTRIES");
  if (t.HttpXmlCmdBeginElement(command_.get(), kParam)) {
    t.HttpXmlCmdAddElement(command_.get(), kUserName, user.c_str());
    // Adding the element returns its node, which is marked for encryption at once.
    t.HttpXmlNodeSetEncrypt(t.HttpXmlCmdAddElement(command_.get(), kPassword, password.c_str()), 1);
    // Exactly one of the two switches is 1: book 0 asks for the private addresses, any other
    // number for the shared ones.
    t.HttpXmlCmdAddElementInt(command_.get(), kGetPrivate, book == 0 ? 1 : 0);
    t.HttpXmlCmdAddElementInt(command_.get(), kGetShared, book == 0 ? 0 : 1);
    t.HttpXmlCmdEndElement(command_.get());
  }
  t.HttpXmlCmdEndElement(command_.get());
}

// Compares only the beginning, so extra text after a known word does no harm. A missing or unknown
// RESULT counts as success; ParseResponse then decides by COUNT and ADDRESS whether there is data.
int CXmlAddrTbl::CheckResult() {
  const HttpXmlApiTable& t = *table_;
  const char* text = t.HttpXmlNodeGetText(t.HttpXmlCmdFindFirst(command_.get(), kResult));
  if (text == nullptr) return kAddressBookOk;
  const std::string_view result(text);
  if (result.starts_with("SUCCESS")) return kAddressBookOk;
  if (result.starts_with("FAIL_AUTHENTICATE")) return kAddressBookAuthenticate;
  if (result.starts_with("FAIL_ADDRESSBOOK_BUSY")) return kAddressBookBusy;
  if (result.starts_with("FAIL_MACHINE_BUSY")) return kMachineBusy;
  return kAddressBookOk;
}

int CXmlAddrTbl::ParseResponse(CAIList& list) {
  if (const int result = CheckResult(); result != kAddressBookOk) return result;
  const HttpXmlApiTable& t = *table_;
  int count = 0;
  // COUNT only has to be readable as a number. Its value is not compared with the entries that
  // follow.
  if (!t.HttpXmlNodeGetInt(t.HttpXmlCmdFindFirst(command_.get(), kCount), &count)) return kAddressBookNoData;
  void* address = t.HttpXmlCmdFindFirst(command_.get(), kAddress);
  if (!address) return kAddressBookNoData;
  for (; address; address = t.HttpXmlCmdFindNext(command_.get(), kAddress)) {
    __TAG_AI__ entry;
    for (int i = 0;; ++i) {
      void* child = t.HttpXmlNodeGetChild(address, i);
      if (!child) break;
      const int tag = t.HttpXmlNodeGetTag(child);
      // The tag picks the member: FAX is 19 and kId is 14, so index 5 selects the fax field. The
      // range test keeps other children from indexing outside the seven fields.
      if (tag >= kId && tag <= kMail) entry.*kAddressFields[tag - kId] = FromAnsi(t.HttpXmlNodeGetText(child));
    }
    list.push_back(std::move(entry));
    // Called after the entry is in the list, once per entry; the callback may be empty.
    if (progress_) progress_();
  }
  return kAddressBookOk;
}

// The list is emptied first, so a failed fetch does not leave entries of an earlier one.
int CXmlAddrTbl::GetData(const char* path, const std::string& userAnsi, const std::string& passwordAnsi, int book,
                         CAIList& list) {
  list.clear();
  WriteFuncLog("CXmlAddrTbl::GetData", "book=%d user=%s password=%s\n", book, userAnsi.c_str(), kPasswordMask);
  // Without the library or a usable address nothing can be fetched: a failed exchange, not an
  // empty book.
  if (!Load() || !Open()) return kAddressBookNoExchange;
  MakeRequest(userAnsi, passwordAnsi, book);
  // Needs the connection made by Open. The names stay empty here because user and password travel
  // inside the request.
  table_->HttpXmlNetSetCredentials(connection_.get(), "", "");
  table_->HttpXmlNetSetSecure(connection_.get(), 0);
  // Stays in force when the post fails, so the caller can tell that from an answer without data.
  int result = kAddressBookNoExchange;
  if (table_->HttpXmlNetPost(connection_.get(), target_.Port(), path, command_.get())) result = ParseResponse(list);
  WriteFuncLog("CXmlAddrTbl::GetData", "result=%d entries=%zu\n", result, list.size());
  Close();
  return result;
}

void CXmlCoverPage::MakeRequest() {
  const HttpXmlApiTable& t = *table_;
  t.HttpXmlCmdReset(command_.get());
  t.HttpXmlCmdAddParam(command_.get(), "version", "1");
  if (!t.HttpXmlCmdBeginElement(command_.get(), kJob)) return;
  t.HttpXmlCmdAddElement(command_.get(), kCommand, "LIST");
  t.HttpXmlCmdAddElement(command_.get(), kType, "COVERPAGE");
  if (t.HttpXmlCmdBeginElement(command_.get(), kParam)) t.HttpXmlCmdAddElement(command_.get(), kCoverPage, ".@");
  t.HttpXmlCmdEndElement(command_.get());
}

// Appends to the list, and leaves it as it is when CODE is missing or not 600.
void CXmlCoverPage::ParseResponse(std::vector<CoverPageItem>& list) {
  const HttpXmlApiTable& t = *table_;
  int code = 0;
  if (!t.HttpXmlNodeGetInt(t.HttpXmlCmdFindFirst(command_.get(), kCode), &code) || code != 600) {
    WriteFuncLog("CXmlCoverPage::ParseResponse", "CODE %d\n", code);
    return;
  }
  for (void* page = t.HttpXmlCmdFindFirst(command_.get(), kCoverPage); page;
       page = t.HttpXmlCmdFindNext(command_.get(), kCoverPage)) {
    std::u16string name;
    int id = 0;
    bool hasId = false;
    // Goes through all children, so name and ID may come in either order.
    for (int i = 0;; ++i) {
      void* child = t.HttpXmlNodeGetChild(page, i);
      if (!child) break;
      const int tag = t.HttpXmlNodeGetTag(child);
      if (tag == kName) name = FromAnsi(t.HttpXmlNodeGetText(child));
      if (tag == kCoverPageId) hasId = t.HttpXmlNodeGetInt(child, &id) != 0;
    }
    // Drops pages without a readable ID and those whose name is empty or only spaces; the search
    // finds nothing in both of these name cases.
    if (!hasId || name.find_first_not_of(u' ') == std::u16string::npos) continue;
    list.push_back({name, id});
  }
}

// Returns nothing, so a failure shows only in the log and as an unchanged list.
void CXmlCoverPage::GetData(const char* path, std::vector<CoverPageItem>& list) {
  if (!Load() || !Open()) return;
  MakeRequest();
  table_->HttpXmlNetSetCredentials(connection_.get(), "", "");
  table_->HttpXmlNetSetSecure(connection_.get(), 0);
  if (table_->HttpXmlNetPost(connection_.get(), target_.Port(), path, command_.get())) {
    ParseResponse(list);
  } else {
    WriteFuncLog("CXmlCoverPage::GetData", "communication failure\n");
  }
  Close();
}

// Each book is fetched with an object and connection of its own. If the first fetch fails on the
// login or gets no exchange, the second is skipped and shared stays as the caller passed it. After
// other results the shared book is still tried and its result replaces the first: no personal data
// followed by a good shared book returns kAddressBookOk.
int RecvAddressInfo(const DeviceTarget& target, const DeviceUserInfo& user, CAIList& personal, CAIList& shared,
                    const CXmlAddrTbl::Progress& progress) {
  const std::string userAnsi = platform::WideToAnsi(user.userName);
  const std::string passwordAnsi = platform::WideToAnsi(user.password);
  constexpr char kPath[] = "/cgi-bin/GetAddressBookList.cgi";
  int result = CXmlAddrTbl(target, progress).GetData(kPath, userAnsi, passwordAnsi, 0, personal);
  if (result != kAddressBookAuthenticate && result != kAddressBookNoExchange)
    result = CXmlAddrTbl(target, progress).GetData(kPath, userAnsi, passwordAnsi, 1, shared);
  return result;
}

// An empty list can mean a failed exchange as well as a device without cover pages.
std::vector<CoverPageItem> GetCoverPageList(const DeviceTarget& target) {
  std::vector<CoverPageItem> list;
  CXmlCoverPage(target).GetData("/UPCMD.CGI", list);
  return list;
}

}  // namespace telesend
