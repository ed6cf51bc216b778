/*
 * Holds the element-name table and translates names to indices by linear search and indices to
 * names by lookup; an element's tag is its position here, so reordering entries renumbers them.
 */
#include "HTTP/TagNames.h"

namespace Watchpost::HTTP {
namespace {

// A constant array: filled before any thread runs and never changed.
constexpr const char* kTagNames[kTagCount + 1] = {
    "A",          "CATEGORY",    "CHANNEL",     "COMMAND",  "COUNT",          "DESCRIPTION",
    "DETAILS",    "DISPLAYNAME", "ENCLOSURE",   "FEEDATOM", "FEEDRSS",        "GENERATOR",
    "GUESTLOGIN", "GUID",        "IMG",         "ITEM",     "LANGUAGE",       "LASTBUILDDATE",
    "LINK",       "LISTENPORT",  "MACHINENAME", "MFPID",    "PARAM",          "PASSWORD",
    "PUBDATE",    "REQUEST",     "RESPONSE",    "RESULT",   "SECURITYPOLICY", "TABLE",
    "TBODY",      "TD",          "TITLE",       "TR",       "USER",           "USERGROUP",
    "USERID",     "USERNAME",    nullptr};

}  // namespace

const char* const* TagNames() { return kTagNames; }

int TagIndex(std::string_view name) {
  for (int index = 0; index < kTagCount; ++index)
    if (name == kTagNames[index]) return index;
  return kTagCount;
}

// The bounds also keep out the null entry at index 38, from which a string_view must not be built;
// -1 and 38 both give an empty name.
std::string_view TagName(int tag) { return tag < 0 || tag >= kTagCount ? std::string_view() : kTagNames[tag]; }

}  // namespace Watchpost::HTTP
