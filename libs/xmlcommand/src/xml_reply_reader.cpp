/*
 * Parses an XML reply in one forward pass and builds the command's tree from it. ReadXmlReply
 * clears the old tree and error, then Run alternates between NextTag and ReadElementText, with the
 * command's current node marking the innermost open element. Names, attributes and plain text are
 * checked as UTF-8, have their references decoded and are converted to the ANSI code page before a
 * node is made. Broken rules are thrown as Malformed from any depth and become an error number in
 * ReadXmlReply. Input that simply stops raises nothing and is noticed only after Run returns.
 */
#include "xml_reply_reader.h"

#include "platform/text.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "http_xml_app.h"
#include "qel_cmd.h"
#include "text_compare.h"
#include "trace_log.h"
#include "xwire_error.h"

namespace xwire {
namespace {

constexpr char kModule[] = "XmlReader";

// An explicit list, so the result does not depend on the locale and bytes from 0x80 up never count
// as blanks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A reply that breaks the rules; the message is what the log shows.
struct Malformed {
  // Points to a string literal, so nothing has to be freed; place is the source line that threw.
  const char* message;
  int place;
};

// EndOfInput also stands for input that stops inside a tag.
enum class TagKind { EndOfInput, Start, EmptyElement, End, Skipped };

struct Tag {
  TagKind kind = TagKind::EndOfInput;
  std::string name;
  std::string attribute;
};

// Holds views and references only: the command, the bytes and the limits must outlive the reader.
class ReplyReader {
 public:
  ReplyReader(CQelCmd& command, std::string_view bytes, const ReplyLimits& limits)
      : command_(command), bytes_(bytes), limits_(limits), log_(TheApp().Log()) {}

  void Run() {
    if (bytes_.size() > limits_.maxBytes) throw Malformed{"XML reply too large.", __LINE__};
    for (;;) {
      Tag tag = NextTag();
      switch (tag.kind) {
        case TagKind::EndOfInput:
          return;
        case TagKind::Start: {
          // Only text directly after a start tag is kept. In "<a>x<b>y</b>z</a>", a gets "x" and b
          // gets "y", while NextTag skips the "z".
          std::string text = ReadElementText();
          command_.SetCurrent(AddNode(std::move(tag), std::move(text)));
          // With maxDepth 2, two open elements pass and the third throws. Empty elements never
          // become current and do not count.
          if (++depth_ > limits_.maxDepth) throw Malformed{"XML elements nested too deeply.", __LINE__};
          break;
        }
        case TagKind::EmptyElement:
          AddNode(std::move(tag), {});
          break;
        case TagKind::End: {
          // At the root no element is open, so a surplus end tag is refused before any name is
          // compared.
          CXmlNode* current = command_.Current();
          if (current == &command_.Root() || !EqualsName(current->name_, tag.name))
            throw Malformed{"Mismatched end tag.", __LINE__};
          command_.SetCurrent(current->parent_ ? current->parent_ : &command_.Root());
          --depth_;
          break;
        }
        case TagKind::Skipped:
          break;
      }
    }
  }

 private:
  static bool EqualsName(const std::string& a, const std::string& b);

  bool AtEnd() const { return position_ >= bytes_.size(); }
  char Peek() const { return bytes_[position_]; }

  Tag NextTag() {
    while (!AtEnd() && Peek() != '<' && Peek() != '\0') ++position_;
    if (!AtEnd() && Peek() == '\0') throw Malformed{"Null character was detected.", __LINE__};
    // Steps over the '<'. If that was the last byte, the default Tag reports the end of input.
    if (AtEnd() || ++position_ >= bytes_.size()) return {};
    Tag tag;
    const char opening = Peek();
    if (IsLetter(opening)) {
      // The letter is not consumed, because it belongs to the name that ReadFolded collects; the
      // '/', '?' and '!' below are stepped over.
      tag.kind = TagKind::Start;
    } else if (opening == '/' || opening == '?' || opening == '!') {
      tag.kind = opening == '/' ? TagKind::End : TagKind::Skipped;
      ++position_;
    } else {
      throw Malformed{"Invalid XML tag name.", __LINE__};
    }

    std::string content = ReadFolded('>', true);
    if (AtEnd()) return {};  // the input ends inside the tag
    ++position_;
    if (content.empty()) throw Malformed{"No tag name.", __LINE__};

    if (opening == '?') {
      if (content.back() != '?') throw Malformed{"Invalid declaration tag.", __LINE__};
      return tag;
    }
    if (opening == '!') return tag;
    // Matters for end tags, as in "</1>"; a start tag's first letter was checked above.
    if (!IsLetter(content.front())) throw Malformed{"Invalid XML tag name.", __LINE__};
    // For "<item id="1" />" the folded content ends in " /": the slash goes, then the blank,
    // leaving the name "item" and the attribute text id="1".
    if (tag.kind == TagKind::Start && content.back() == '/') {
      tag.kind = TagKind::EmptyElement;
      content.pop_back();
      if (!content.empty() && content.back() == ' ') content.pop_back();
    }
    tag.name = DecodeText(std::move(content));
    // Folding left single blanks, so the first one ends the name; everything after it stays
    // together as one undivided string.
    if (const std::size_t blank = tag.name.find(' '); blank != std::string::npos) {
      tag.attribute = tag.name.substr(blank + 1);
      tag.name.resize(blank);
    }
    return tag;
  }

  // The text right after a start tag: blanks folded, or a CDATA section as it is.
  std::string ReadElementText() {
    while (!AtEnd() && IsBlank(Peek())) ++position_;
    static constexpr std::string_view kCdataStart = "<![CDATA[";
    // The position never passes the size, so substr cannot throw here, even at the end of the
    // input.
    if (bytes_.substr(position_, kCdataStart.size()) == kCdataStart) {
      const std::size_t start = position_ + kCdataStart.size();
      const std::size_t end = bytes_.find("]]>", start);
      if (end == std::string_view::npos) {
        position_ = bytes_.size();  // the element stays open: the reply is incomplete
        return {};
      }
      const std::string_view section = bytes_.substr(start, end - start);
      if (section.find('\0') != std::string_view::npos) throw Malformed{"Null character was detected.", __LINE__};
      // Continues behind the "]]>"; plain text that follows the section is skipped by NextTag.
      position_ = end + 3;
      return std::string(section);
    }
    // Leading blanks were skipped above, so the folded text cannot begin with one.
    return DecodeText(ReadFolded('<', false));
  }

  // The bytes up to `stop` (left unread) with every run of blanks folded into one blank and the
  // blanks at the end dropped; a NUL byte is malformed, and so, with `noLeadingBlank`, is a blank
  // before any other byte (one right after a tag's opening characters).
  std::string ReadFolded(char stop, bool noLeadingBlank) {
    std::string out;
    // A blank is written only once another byte follows it, which drops those at the end: "a \t b
    // " becomes "a b".
    bool pendingBlank = false;
    const char* const bytes = bytes_.data();
    const std::size_t size = bytes_.size();
    while (position_ < size) {
      std::size_t run = position_;
      while (run < size && bytes[run] != stop && bytes[run] != '\0' && !IsBlank(bytes[run])) ++run;
      if (run > position_) {
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out.append(bytes + position_, run - position_);
        position_ = run;
      }
      if (position_ == size || bytes[position_] == stop) break;
      if (bytes[position_] == '\0') throw Malformed{"Null character was detected.", __LINE__};
      // Reached for "</ a>", where a blank comes before the name has begun.
      if (noLeadingBlank && out.empty()) throw Malformed{"Invalid XML tag format.", __LINE__};
      pendingBlank = true;
      ++position_;
    }
    return out;
  }

  // References decoded to UTF-8 here (the codec's decoder emits a number's raw bytes, which is
  // right below 128 only), then UTF-8 to the ANSI code page through the codec.
  std::string DecodeText(std::string text) {
    // Checked before decoding, which copies the bytes around references unchanged and adds only
    // valid characters, so the codec receives valid UTF-8.
    if (!IsValidUtf8(text)) throw Malformed{"Invalid UTF-8 text.", __LINE__};
    if (text.find('&') != std::string::npos) {
      std::optional<std::string> decoded = DecodeReferences(text);
      if (!decoded) throw Malformed{"Invalid entity reference.", __LINE__};
      text = std::move(*decoded);
    }
    // ASCII reads the same in every ANSI code page: only other texts need converting.
    return IsAscii(text) ? text : TheApp().Codec().UTF8ToMBCS(text);
  }

  CXmlNode* AddNode(Tag tag, std::string text) {
    // Start tags and empty elements both pass here, so the limit covers the whole reply; it is
    // tested before memory is taken for the node.
    if (++elements_ > limits_.maxElements) throw Malformed{"Too many XML elements.", __LINE__};
    auto node = std::make_unique<CXmlNode>();
    // The code has to be looked up before the name is moved out of the tag.
    node->tag_ = command_.TagCodeOf(tag.name);
    node->name_ = std::move(tag.name);
    node->attr_ = std::move(tag.attribute);
    node->text_ = std::move(text);
    if (log_.IsOn()) LogNode(*node);
    return command_.Current()->AddChild(std::move(node));
  }

  void LogNode(const CXmlNode& node) {
    std::string line = Format("TAG=%s(%d)", node.name_.c_str(), node.tag_);
    if (!node.attr_.empty()) line += " ATTR=" + node.attr_;
    if (!node.text_.empty()) line += " Text=" + node.text_;
    log_.Line(line);
  }

  CQelCmd& command_;
  const std::string_view bytes_;
  const ReplyLimits& limits_;
  TraceLog& log_;
  std::size_t position_ = 0;
  std::size_t depth_ = 0;
  std::size_t elements_ = 0;
};

bool ReplyReader::EqualsName(const std::string& a, const std::string& b) { return EqualsAnsiNoCase(a, b); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The character a reference stands for (between "&" and ";"): one of the five entities, or a
// character number that is neither 0, a surrogate nor past U+10FFFF.
std::optional<std::uint32_t> ReferencedCharacter(std::string_view body) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, character] : kEntities)
    if (body == name) return static_cast<std::uint32_t>(character);
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  // Only a small x marks hexadecimal: in "#X41" the X is then taken for a digit and refused.
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  // U+10FFFF needs 6 hexadecimal or 7 decimal digits. With these lengths the value stays below
  // 2^32, so it cannot wrap round before the range test.
  if (digits.empty() || digits.size() > (hex ? 6u : 7u)) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (hex ? !IsHexDigit(c) : !(c >= '0' && c <= '9')) return std::nullopt;
    // "|0x20" lowers the letter: "#x4a" gives 4, then 4 * 16 + 10 = 74, which is "J".
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> DecodeReferences(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // The search goes on behind each reference and never looks at the output, so "&amp;lt;" becomes
  // "&lt;" and is not decoded twice.
  for (; amp != std::string_view::npos; amp = text.find('&', copied)) {
    const std::size_t semicolon = text.find(';', amp + 1);
    // An ampersand without a near semicolon is refused, not copied. The longest number accepted,
    // as in "&#1114111;", has its semicolon 9 places after the ampersand.
    if (semicolon == std::string_view::npos || semicolon - amp > 10) return std::nullopt;
    const std::optional<std::uint32_t> character = ReferencedCharacter(text.substr(amp + 1, semicolon - amp - 1));
    if (!character) return std::nullopt;
    out.append(text.substr(copied, amp - copied));
    platform::AppendUtf8(out, *character);
    copied = semicolon + 1;
  }
  out.append(text.substr(copied));
  return out;
}

// Rebuilds each character to test its value: E2 82 AC gives 2, then 0x82, then 0x20AC. Empty text
// is valid.
bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t value;
    // C0 and C1 could only start overlong forms and 80 to BF are trail bytes, so none of them may
    // lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    // Must come before the loop, which reads the trail bytes without a bounds check of its own.
    if (size - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      value = (value << 6) | (bytes[i + k] & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 with value 0, and surrogates. Two-byte forms need
    // no test, as C2 already starts at 0x80.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

bool ReadXmlReply(CQelCmd& command, std::string_view bytes, const ReplyLimits& limits) {
  command.ClearTree();
  command.ClearError();
  TraceLog& log = TheApp().Log();
  log.StampedLine("---- result ----");
  try {
    ReplyReader reader(command, bytes, limits);
    reader.Run();
    log.StampedLine("----------------");
    // An element still open leaves the current node below the root; this is how a reply cut off in
    // the middle, such as "<a><b>", is caught.
    if (command.Current() != &command.Root() || !command.HasElements()) {
      log.ProcessError(kModule, __LINE__, "Incomplete XML document.");
      command.SetError(kErrorBadXml);
      return false;
    }
    return true;
  } catch (const Malformed& malformed) {
    log.ProcessError(kModule, malformed.place, malformed.message);
    command.SetError(kErrorBadXml);
  } catch (const CodecFailure& failure) {
    log.Error(kModule, __LINE__, failure.what(), kErrorBadXml, {});
    command.SetError(kErrorBadXml);
  } catch (const std::bad_alloc&) {
    // Nothing is logged here, as building a log line could itself need memory.
    command.SetError(kErrorOutOfMemory);
  }
  return false;
}

}  // namespace xwire

// Passes no limits, so the default ones apply.
bool CQelCmd::ParseResponse(std::string_view bytes) { return xwire::ReadXmlReply(*this, bytes); }
