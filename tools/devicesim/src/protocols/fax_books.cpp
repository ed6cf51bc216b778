// What the fax send program asks of the device: the user's personal and the shared address books
// (GETADDRESSBOOKENTRIES on "/cgi-bin/GetAddressBookList.cgi", the password scrambled as for
// AUTHENTICATE; a wrong password or an unknown user gets FAIL_AUTHENTICATE). The cover page list
// is the cover page store's (cover_page_store.cpp).
#include <string>

#include "devicesim/command_answers.h"
#include "devicesim/protocols.h"
#include "devicesim/request_password.h"

namespace devicesim {
namespace {

constexpr const char* kAddressBookPath = "/cgi-bin/GetAddressBookList.cgi";
constexpr std::string_view kResultAuthenticate = "FAIL_AUTHENTICATE";

Answer AddressBookEntries(const Request& request, const CommandDocument& document, const DeviceState& state) {
  const Element* passwordElement = document.param ? document.param->Child("PASSWORD") : nullptr;
  const DeviceUser* user = state.FindUser(document.ParamText("USER_NAME"));
  const std::optional<std::string> password =
      passwordElement ? RequestPassword(request, *passwordElement) : std::nullopt;
  if (!user || !password || *password != user->password) return XmlAnswer(ResultResponse(kResultAuthenticate));
  std::vector<const AddressEntry*> entries;
  if (document.ParamText("GETPRIVATEADDRESS") == "1") {
    const auto book = state.personalBooks.find(user->name);
    if (book != state.personalBooks.end())
      for (const AddressEntry& entry : book->second) entries.push_back(&entry);
  }
  if (document.ParamText("GETSHAREDADDRESS") == "1")
    for (const AddressEntry& entry : state.sharedBook) entries.push_back(&entry);
  Element response = ResultResponse(kResultSuccess);
  response.Add("COUNT", std::to_string(entries.size()));
  for (const AddressEntry* entry : entries) {
    Element& address = response.Add("ADDRESS");
    address.Add("ID", entry->id);
    address.Add("COMP", entry->company);
    address.Add("COMPKANA", entry->companyKana);
    address.Add("NAME", entry->name);
    address.Add("NAMEKANA", entry->nameKana);
    address.Add("FAX", entry->fax);
    address.Add("MAIL", entry->mail);
  }
  return XmlAnswer(response);
}

}  // namespace

void RegisterFaxBooks(RouteTable& routes) {
  routes.AddCommand(
      kAddressBookPath, "GETADDRESSBOOKENTRIES",
      [](const Request& request, const CommandDocument& document, Device& device) {
        return device.Read([&](const DeviceState& state) { return AddressBookEntries(request, document, state); });
      });
}

}  // namespace devicesim
