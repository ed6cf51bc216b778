#include "formatted_text.h"

#include <cstdlib>
#include <vector>

#include "platform/text.h"

namespace msiexec {
namespace {

constexpr int kMaxDepth = 32;

// For each "[" and "{" of `text`, the position of the close that matches it, counting nested pairs
// of its own kind; npos where there is none. One pass, so that a text of many unmatched brackets
// costs no more than its length.
std::vector<std::size_t> Matches(std::u16string_view text) {
  std::vector<std::size_t> match(text.size(), std::u16string_view::npos);
  std::vector<std::size_t> squares, braces;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'[') squares.push_back(i);
    if (c == u'{') braces.push_back(i);
    if (c == u']' && !squares.empty()) {
      match[squares.back()] = i;
      squares.pop_back();
    }
    if (c == u'}' && !braces.empty()) {
      match[braces.back()] = i;
      braces.pop_back();
    }
  }
  return match;
}

class Formatter {
 public:
  Formatter(std::u16string_view text, const Scope& scope) : text_(text), match_(Matches(text)), scope_(scope) {}

  // The text from `begin` to `end`, whose pairs are those of the whole text that close before
  // `end`. `missing` is set when a reference resolves to nothing (what drops a {} group).
  std::u16string Format(std::size_t begin, std::size_t end, int depth, bool& missing) const {
    std::u16string out;
    for (std::size_t i = begin; i < end; ++i) {
      const char16_t c = text_[i];
      const std::size_t close = match_[i] < end ? match_[i] : std::u16string_view::npos;
      if (depth < kMaxDepth && c == u'[') {
        // [\x]: x itself.
        if (i + 3 < end && text_[i + 1] == u'\\' && text_[i + 3] == u']') {
          out += text_[i + 2];
          i += 3;
          continue;
        }
        if (close != std::u16string_view::npos) {
          const std::u16string name = Format(i + 1, close, depth + 1, missing);
          const std::u16string value = Resolve(name);
          if (value.empty() && name != u"~") missing = true;
          out += value;
          i = close;
          continue;
        }
      }
      if (depth < kMaxDepth && c == u'{' && close != std::u16string_view::npos) {
        const std::u16string_view group = text_.substr(i, close - i + 1);
        if (group.find(u'[') == std::u16string_view::npos) {
          out += group;
        } else {
          bool groupMissing = false;
          const std::u16string shown = Format(i + 1, close, depth + 1, groupMissing);
          if (!groupMissing) out += shown;
        }
        i = close;
        continue;
      }
      out += c;
    }
    return out;
  }

 private:
  std::u16string Resolve(const std::u16string& name) const {
    if (name == u"~") return std::u16string(1, u'\0');
    if (name.empty()) return {};
    const std::u16string_view rest = std::u16string_view(name).substr(1);
    switch (name[0]) {
      case u'%':
        return EnvironmentValue(rest);
      case u'#':
      case u'!':
        return scope_.FilePath(rest);
      case u'$':
        return scope_.ComponentFolder(rest);
      default:
        return scope_.Property(name);
    }
  }

  std::u16string_view text_;
  std::vector<std::size_t> match_;
  const Scope& scope_;
};

}  // namespace

std::u16string EnvironmentValue(std::u16string_view name) {
  const std::string narrow = platform::WideToUtf8(name);
  if (narrow.empty() || narrow.find('=') != std::string::npos) return {};
  const char* value = std::getenv(narrow.c_str());
  return value ? platform::Utf8ToWide(value) : std::u16string();
}

std::u16string FormatText(std::u16string_view text, const Scope& scope) {
  bool missing = false;
  return Formatter(text, scope).Format(0, text.size(), 0, missing);
}

}  // namespace msiexec
