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
  int tag = 0;            // the element's code (BoxElement)
  int entry = -1;         // the listing's entry it belongs to, from 0; -1 before the first entry and for ROOTNAME
  DWORD number = 0;       // a decimal or hexadecimal element's value; 0 when its text is no such number
  std::string_view text;  // a text element's bytes, in the ANSI code page; valid during the call
};

// What a host does with an answer; each part may be left empty.
struct BoxAnswerVisitor {
  // Each CODE in turn, empty when its text is no decimal number; false ends the walk.
  std::function<bool(std::optional<int> code)> code;
  // FOLDER or FILE opened entry n (from 0).
  std::function<void(int entry)> entry;
  // Every other element of the table.
  std::function<void(const BoxValue& value)> value;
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

// Stores `value` in the record's field of the element's name when the record has one, any other
// value leaves it as it was. The fields: attribute, folderId, folderName (or name; ROOTNAME too),
// fileId, fileName, timestamp, pages, imageFormat, and a page's xPixel, yPixel, xResolution,
// yResolution (or the page codec's XPIXEL, YPIXEL, XRESOLUTION, YRESOLUTION).
template <class Record>
void StoreBoxValue(Record& record, const BoxValue& value) {
  const auto number = [&value](auto& field) {
    field = static_cast<std::remove_cvref_t<decltype(field)>>(value.number);
  };
  const auto text = [&value](auto& field) {
    CopyBoxText(field, std::extent_v<std::remove_cvref_t<decltype(field)>>, value.text);
  };
  switch (value.tag) {
    case kAttribute:
      if constexpr (requires { record.attribute; }) number(record.attribute);
      break;
    case kFolderId:
      if constexpr (requires { record.folderId; }) number(record.folderId);
      break;
    case kFolderName:
    case kRootName:
      if constexpr (requires { record.folderName; })
        text(record.folderName);
      else if constexpr (requires { record.name; })
        text(record.name);
      break;
    case kFileId:
      if constexpr (requires { record.fileId; }) number(record.fileId);
      break;
    case kFileName:
      if constexpr (requires { record.fileName; }) text(record.fileName);
      break;
    case kTimestamp:
      if constexpr (requires { record.timestamp; }) text(record.timestamp);
      break;
    case kPages:
      if constexpr (requires { record.pages; }) number(record.pages);
      break;
    case kImageFormat:
      if constexpr (requires { record.imageFormat; }) number(record.imageFormat);
      break;
    case kXPixel:
      if constexpr (requires { record.xPixel; })
        number(record.xPixel);
      else if constexpr (requires { record.XPIXEL; })
        number(record.XPIXEL);
      break;
    case kYPixel:
      if constexpr (requires { record.yPixel; })
        number(record.yPixel);
      else if constexpr (requires { record.YPIXEL; })
        number(record.YPIXEL);
      break;
    case kXResolution:
      if constexpr (requires { record.xResolution; })
        number(record.xResolution);
      else if constexpr (requires { record.XRESOLUTION; })
        number(record.XRESOLUTION);
      break;
    case kYResolution:
      if constexpr (requires { record.yResolution; })
        number(record.yResolution);
      else if constexpr (requires { record.YRESOLUTION; })
        number(record.YRESOLUTION);
      break;
    default:
      break;
  }
}

}  // namespace scanbox
