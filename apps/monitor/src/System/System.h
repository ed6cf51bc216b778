#pragma once

// The device monitor's view of the user's folders and of the desktop's "open": where its
// settings and data live, where downloaded documents go, how documents and web pages are opened.
// Folders come back with a trailing separator; failures throw Watchpost::SystemError.
#include <string>

#include "platform/launcher.h"

namespace Watchpost::System {

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;

// The path of a special folder followed by one separator.
void CSIDLToPath(int csidl, std::u16string& path);

std::u16string GetLocalAppDataDir();
std::u16string GetPersonalDir();
std::u16string GetTempDir();

// Opens a file or URL with the user's default program, in the documents folder. The started
// process, or none when it could not be started.
platform::Process ShellExecuteOpen(const std::u16string& fileOrUrl);

// Opens a URL; a failure is silent.
void OpenURL(const std::u16string& url);

// Opens `baseUrl` with the query text (ANSI) appended after "?", or alone when the text is empty.
void OpenURLWithQueryText(const std::string& queryText, const std::u16string& baseUrl);

// The same for a query object that gives its encoded text through ToString().
template <class Query>
void OpenURLWithQuery(const Query& query, const std::u16string& baseUrl) {
  OpenURLWithQueryText(query.ToString(), baseUrl);
}

}  // namespace Watchpost::System
