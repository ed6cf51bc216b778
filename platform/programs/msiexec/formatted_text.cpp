#include "formatted_text.h"

#include <cstdlib>

#include "platform/text.h"

namespace msiexec {
namespace {

constexpr int kMaxDepth = 32;

// The position of the `close` that matches the `open` at `at`, counting nested pairs; npos when
// there is none.
std::size_t Matching(std::u16string_view text, std::size_t at, char16_t open, char16_t close) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) return i;
  }
  return std::u16string_view::npos;
}

class Formatter {
 public:
  explicit Formatter(const Scope& scope) : scope_(scope) {}

  // `missing` is set when a reference resolves to nothing (what drops a {} group).
  std::u16string Format(std::u16string_view text, int depth, bool& missing) const {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (depth < kMaxDepth && c == u'[') {
        // [\x]: x itself.
        if (i + 3 < text.size() && text[i + 1] == u'\\' && text[i + 3] == u']') {
          out += text[i + 2];
          i += 3;
          continue;
        }
        const std::size_t close = Matching(text, i, u'[', u']');
        if (close != std::u16string_view::npos) {
          const std::u16string name = Format(text.substr(i + 1, close - i - 1), depth + 1, missing);
          const std::u16string value = Resolve(name);
          if (value.empty() && name != u"~") missing = true;
          out += value;
          i = close;
          continue;
        }
      }
      if (depth < kMaxDepth && c == u'{') {
        const std::size_t close = Matching(text, i, u'{', u'}');
        if (close != std::u16string_view::npos) {
          const std::u16string_view inner = text.substr(i + 1, close - i - 1);
          if (inner.find(u'[') == std::u16string_view::npos) {
            out += text.substr(i, close - i + 1);
          } else {
            bool groupMissing = false;
            const std::u16string shown = Format(inner, depth + 1, groupMissing);
            if (!groupMissing) out += shown;
          }
          i = close;
          continue;
        }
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
  return Formatter(scope).Format(text, 0, missing);
}

}  // namespace msiexec
