/*
 * Reads the text file that describes a simulated device: sections in brackets, each followed by
 * key = value lines. LoadStateFile reads the file and ParseStateFile checks size and encoding,
 * then a Parser walks the lines and fills one SimulatorSetup. Keys act on the section opened last,
 * and what depends on a whole section is settled in FinishSection, when the next header or the end
 * of the text comes. Problems end the parse with a StateFileError, so no half-filled setup is
 * returned.
 */
#include "devicesim/state_file.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <charconv>
#include <optional>
#include <set>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "devicesim/scan_box_state.h"

namespace devicesim {
namespace {

// Ten minutes, the longest delay_ms a fault may ask for.
constexpr int kMaxDelayMs = 600000;

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
  throw StateFileError("line " + std::to_string(line) + ": " + what);
}

// The whole value must be a number: from_chars stops at the x of "20x", so end falls short and the
// value is refused. An empty value, a leading plus sign and a number too large for int fail as
// well.
int ParseNumber(std::size_t line, std::string_view key, std::string_view value, int min, int max) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < min || number > max)
    Fail(line, std::string(key) + " must be a number from " + std::to_string(min) + " to " + std::to_string(max));
  return number;
}

class Parser {
 public:
  explicit Parser(const std::filesystem::path& folder) : scanBox_(folder) {}
  // Good for one call, since the result is moved out of setup_ at the end.
  SimulatorSetup Run(std::string_view text) {
    // The bound is <= so that the piece after a final newline counts as a line. For "a\nb", start
    // goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
    for (std::size_t start = 0; start <= text.size(); ++line_) {
      const auto end = text.find('\n', start);
      std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      start = end == std::string_view::npos ? text.size() + 1 : end + 1;
      // Drops the CR of a CRLF line end; a CR elsewhere in the line is refused as a control
      // character.
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      ReadLine(raw);
    }
    // The last section has no header after it to close it.
    FinishSection();
    // The loop left line_ one past the last line, hence the minus one. The scan box calls report
    // failure as a non-empty string, which becomes a StateFileError here.
    if (const std::string error = scanBox_.Build(setup_.state.scanBox); !error.empty()) Fail(line_ - 1, error);
    return std::move(setup_);
  }

 private:
  enum class Kind { None, Device, Settings, User, Fault, ScanBox, Address, CoverPage };

  void ReadLine(std::string_view raw) {
    // Runs before comments are skipped, so a control character in a comment fails too. The cast
    // keeps UTF-8 bytes from 0x80 up from counting as negative, and so as below 0x20.
    for (const char c : raw)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) Fail(line_, "control character");
    const std::string_view text = platform::AsciiTrim(raw);
    if (text.empty() || text.front() == '#' || text.front() == ';') return;
    if (text.front() == '[') return OpenSection(text);
    // The first equals sign splits the line, so "a = b=c" gives key "a" and value "b=c". A # after
    // the value stays part of it.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) Fail(line_, "expected [section] or key = value");
    const std::string key = platform::AsciiToLower(platform::AsciiTrim(text.substr(0, equals)));
    const std::string value(platform::AsciiTrim(text.substr(equals + 1)));
    if (key.empty()) Fail(line_, "key is empty");
    if (kind_ == Kind::None) Fail(line_, "key outside a section");
    // Keys are compared in lower case, and the set starts afresh at each header, so the same key
    // may appear again in another section.
    if (!keys_.insert(key).second) Fail(line_, "key " + key + " given twice");
    SetKey(key, value);
  }

  void OpenSection(std::string_view text) {
    // Must come first: it stores the previous section using name_ and kind_, which are overwritten
    // below.
    FinishSection();
    // Also catches a lone "[", whose last character is the bracket itself, so the substr below has
    // at least two characters to work on.
    if (text.back() != ']') Fail(line_, "section header is not closed by ]");
    const std::string_view inner = platform::AsciiTrim(text.substr(1, text.size() - 2));
    // The first blank ends the kind and the rest is the name: "[fault /a b]" gives kind "fault"
    // and name "/a b". The kind ignores case, the name keeps it.
    const auto blank = inner.find_first_of(" \t");
    const std::string kind = platform::AsciiToLower(inner.substr(0, blank));
    name_ = blank == std::string_view::npos ? std::string() : std::string(platform::AsciiTrim(inner.substr(blank)));
    sectionLine_ = line_;
    keys_.clear();
    if (kind == "device" || kind == "settings") {
      if (!name_.empty()) Fail(line_, "[" + kind + "] takes no name");
      kind_ = kind == "device" ? Kind::Device : Kind::Settings;
    } else if (kind == "user") {
      if (name_.empty() || name_.find(':') != std::string::npos) Fail(line_, "user name is empty or holds \":\"");
      if (setup_.state.FindUser(name_)) Fail(line_, "user " + name_ + " given twice");
      kind_ = Kind::User;
      // Stored at once, so SetUserKey can fill users.back() and a later section can be checked
      // against it.
      setup_.state.users.push_back(DeviceUser{name_, "", "", ""});
    } else if (kind == "fault") {
      if (name_.empty() || name_.front() != '/') Fail(line_, "fault path must start with /");
      // Faults are stored when their section finishes, which has already happened for the earlier
      // ones.
      if (setup_.faults.count(name_)) Fail(line_, "fault of " + name_ + " given twice");
      kind_ = Kind::Fault;
      // Fault and address sections are collected in members that must be reset here, or values
      // from the previous section would carry over.
      fault_ = Fault{};
      faultAction_.reset();
      faultStatus_.reset();
    } else if (kind == "address") {
      if (name_.empty()) Fail(line_, "address entry without an id");
      kind_ = Kind::Address;
      address_ = AddressEntry{name_, "", "", "", "", "", ""};
      addressBook_.clear();
    } else if (kind == "coverpage") {
      kind_ = Kind::CoverPage;
      // The section name is the id, so ParseNumber also refuses a missing one.
      setup_.state.coverPages.push_back(CoverPageSlot{ParseNumber(line_, "cover page id", name_, 0, 999), ""});
    } else if (ScanBoxSections::IsSection(kind)) {
      if (const std::string error = scanBox_.Open(kind, name_); !error.empty()) Fail(line_, error);
      kind_ = Kind::ScanBox;
    } else {
      Fail(line_, "unknown section [" + kind + "]");
    }
  }

  void SetKey(const std::string& key, const std::string& value) {
    switch (kind_) {
      case Kind::Device:
        return SetDeviceKey(key, value);
      case Kind::Settings:
        // Setting names are open: unlike the other kinds handled here, an unknown key is stored,
        // in lower case, and not refused.
        setup_.state.settings[key] = value;
        return;
      case Kind::User:
        return SetUserKey(key, value);
      case Kind::Fault:
        return SetFaultKey(key, value);
      case Kind::Address:
        return SetAddressKey(key, value);
      case Kind::CoverPage:
        if (key != "name") Fail(line_, "unknown cover page key " + key);
        setup_.state.coverPages.back().name = value;
        return;
      case Kind::ScanBox:
        if (const std::string error = scanBox_.Set(key, value); !error.empty()) Fail(line_, error);
        return;
      case Kind::None:
        return;
    }
  }

  void SetDeviceKey(const std::string& key, const std::string& value) {
    DeviceIdentity& identity = setup_.state.identity;
    if (key == "model")
      identity.model = value;
    else if (key == "name")
      identity.name = value;
    else if (key == "serial")
      identity.serial = value;
    else if (key == "rom")
      identity.romVersion = value;
    else if (key == "ip")
      identity.ipAddress = value;
    else if (key == "mac")
      identity.macAddress = value;
    else
      Fail(line_, "unknown device key " + key);
  }

  void SetUserKey(const std::string& key, const std::string& value) {
    DeviceUser& user = setup_.state.users.back();
    if (key == "password")
      user.password = value;
    else if (key == "displayname")
      user.displayName = value;
    else if (key == "group")
      user.group = value;
    else
      Fail(line_, "unknown user key " + key);
  }

  void SetAddressKey(const std::string& key, const std::string& value) {
    // Picks the target by key; book goes to a separate member because it decides where the entry
    // is stored, not what it holds.
    std::string* field = key == "book"          ? &addressBook_
                         : key == "company"     ? &address_.company
                         : key == "companykana" ? &address_.companyKana
                         : key == "name"        ? &address_.name
                         : key == "namekana"    ? &address_.nameKana
                         : key == "fax"         ? &address_.fax
                         : key == "mail"        ? &address_.mail
                                                : nullptr;
    if (field == nullptr) Fail(line_, "unknown address key " + key);
    *field = value;
  }

  // Only collects values. Action and status may come in either order, so whether they fit together
  // is checked in FinishSection.
  void SetFaultKey(const std::string& key, const std::string& value) {
    if (key == "action") {
      faultAction_ = ParseFaultAction(value);
      if (!faultAction_) Fail(line_, "unknown fault action " + value);
    } else if (key == "status") {
      faultStatus_ = ParseNumber(line_, key, value, 200, 599);
    } else if (key == "delay_ms") {
      fault_.delay = std::chrono::milliseconds(ParseNumber(line_, key, value, 0, kMaxDelayMs));
    } else {
      Fail(line_, "unknown fault key " + key);
    }
  }

  // Stores the address or fault section just ended; the other kinds wrote their values directly as
  // keys came in.
  void FinishSection() {
    if (kind_ == Kind::Address) {
      // "shared" (the default) or the name of the user whose personal book holds it.
      if (addressBook_.empty() || platform::AsciiEqualsNoCase(addressBook_, "shared"))
        setup_.state.sharedBook.push_back(address_);
      else
        setup_.state.personalBooks[addressBook_].push_back(address_);
    }
    if (kind_ != Kind::Fault) return;
    // Without an action, a status implies one: "status = 503" alone gives Status with 503, while
    // "delay_ms = 100" alone gives Answer with a delay.
    fault_.action = faultAction_.value_or(faultStatus_ ? FaultAction::Status : FaultAction::Answer);
    if (faultStatus_) {
      // Reported at the header's line, because line_ has already moved on to the next section or
      // the end.
      if (fault_.action != FaultAction::Status) Fail(sectionLine_, "status is only used with action = status");
      fault_.status = *faultStatus_;
    } else if (fault_.action == FaultAction::Status) {
      Fail(sectionLine_, "action = status needs a status");
    }
    setup_.faults[name_] = fault_;
    kind_ = Kind::None;
  }

  SimulatorSetup setup_;
  std::size_t line_ = 1;
  std::size_t sectionLine_ = 0;
  Kind kind_ = Kind::None;
  std::string name_;
  std::set<std::string> keys_;
  Fault fault_;
  std::optional<FaultAction> faultAction_;
  std::optional<int> faultStatus_;
  ScanBoxSections scanBox_;
  AddressEntry address_;
  std::string addressBook_;
};

bool IsUtf8(std::string_view text) {
  // Stateless makes a sequence cut off at the end of the text count as an error instead of being
  // kept for a next call.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // The conversion to QString is what runs the decoder, so hasError means nothing until this
  // variable is built.
  const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

}  // namespace

SimulatorSetup ParseStateFile(std::string_view text, const std::filesystem::path& folder) {
  if (text.size() > kMaxStateFileBytes)
    throw StateFileError("larger than " + std::to_string(kMaxStateFileBytes) + " bytes");
  // A byte order mark would otherwise be part of the first line, and a header there would not
  // start with "[".
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!IsUtf8(text)) throw StateFileError("not UTF-8 text");
  return Parser(folder).Run(text);
}

SimulatorSetup LoadStateFile(const std::filesystem::path& path) {
  std::string text;
  // Outside the try block, so the path is put before the message once.
  if (const std::error_code error = platform::ReadWholeFile(path, text, kMaxStateFileBytes))
    throw StateFileError(path.string() + ": " + error.message());
  try {
    // The file's own folder goes to the scan box sections.
    return ParseStateFile(text, path.parent_path());
  } catch (const StateFileError& failure) {
    throw StateFileError(path.string() + ": " + failure.what());
  }
}

}  // namespace devicesim
