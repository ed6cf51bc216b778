#pragma once

// The one reader of the device's answers to the scan box commands, for every host. It walks the
// answer's elements in document order: each CODE goes to the host, which may end the walk; FOLDER
// and FILE open the entries of a listing, up to the host's bound; every other element the hosts
// keep is read by one table (decimal, hexadecimal or text) and handed over with the entry it
// belongs to. StoreBoxValue puts a value into a host's record, in the field of the element's name.
// What a CODE means and which record a value goes to stay the host's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/types.h"
#include "scanbox/scan_box_protocol.h"
#include "tavxwire/tavxwire.h"

namespace scanbox {

// One element's value as the table reads it.
struct BoxValue {
  int tag = 0;                 // the element's code (BoxElement)
  int entry = -1;              // the listing's entry it belongs to, from 0; -1 before the first entry and for ROOTNAME
  DWORD number = 0;            // a decimal or hexadecimal element's value; 0 when its text is no such number
  std::string_view text = {};  // a text element's bytes, in the ANSI code page; valid during the call
};

// What a host does with an answer; each part may be left empty.
struct BoxAnswerVisitor {
  // Each CODE in turn, empty when its text is no decimal number; false ends the walk.
  std::function<bool(std::optional<int> code)> code = {};
  // FOLDER or FILE opened entry n (from 0).
  std::function<void(int entry)> entry = {};
  // Every other element of the table.
  std::function<void(const BoxValue& value)> value = {};
  // How many entries the host keeps: one more FOLDER or FILE ends the walk.
  std::size_t maxEntries = SIZE_MAX;
};

// Walks the answer parsed into `command` (nothing for a null command). False only when
// `visitor.code` refused a CODE.
bool ReadBoxAnswer(const HttpXmlApiTable& api, HXMLCMD command, const BoxAnswerVisitor& visitor);

// A text value into a field of `size` characters with its terminating zero, cut to fit: the bytes
// as they came, or converted from the ANSI code page to UTF-16.
void CopyBoxText(char* field, std::size_t size, std::string_view text);
void CopyBoxText(WCHAR* field, std::size_t size, std::string_view text);

// A value into one field: a number converted to the field's type, a text cut to fit.
template <class Number>
requires std::is_arithmetic_v<Number>
void SetBoxField(Number& field, const BoxValue& value) { field = static_cast<Number>(value.number); }
template <std::size_t N>
void SetBoxField(char (&field)[N], const BoxValue& value) {
  CopyBoxText(field, N, value.text);
}
template <std::size_t N>
void SetBoxField(WCHAR (&field)[N], const BoxValue& value) {
  CopyBoxText(field, N, value.text);
}

// Stores `value` in the record's field of the element's name when the record has one; any other
// value leaves it as it was. A folder's name may be `folderName` or `name`, and a page's sizes
// the page codec's capitals.
template <class Record>
void StoreBoxValue(Record& r, const BoxValue& value) {
  const auto put = [&value](int tag, auto& field) {
    if (value.tag == tag) SetBoxField(field, value);
  };
  if constexpr (requires { r.attribute; }) put(kAttribute, r.attribute);
  if constexpr (requires { r.folderId; }) put(kFolderId, r.folderId);
  if constexpr (requires { r.folderName; }) put(kFolderName, r.folderName), put(kRootName, r.folderName);
  if constexpr (requires { r.name; }) put(kFolderName, r.name), put(kRootName, r.name);
  if constexpr (requires { r.fileId; }) put(kFileId, r.fileId);
  if constexpr (requires { r.fileName; }) put(kFileName, r.fileName);
  if constexpr (requires { r.timestamp; }) put(kTimestamp, r.timestamp);
  if constexpr (requires { r.pages; }) put(kPages, r.pages);
  if constexpr (requires { r.imageFormat; }) put(kImageFormat, r.imageFormat);
  if constexpr (requires { r.xPixel; }) put(kXPixel, r.xPixel), put(kYPixel, r.yPixel);
  if constexpr (requires { r.xResolution; }) put(kXResolution, r.xResolution), put(kYResolution, r.yResolution);
  if constexpr (requires { r.XPIXEL; }) put(kXPixel, r.XPIXEL), put(kYPixel, r.YPIXEL);
  if constexpr (requires { r.XRESOLUTION; }) put(kXResolution, r.XRESOLUTION), put(kYResolution, r.YRESOLUTION);
}

}  // namespace scanbox
