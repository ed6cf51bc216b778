#include "leafwright/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/error.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr int kMaxCharacterBytes = 4;

// The bytes of the ANSI character at `at`: the shortest run that converts whole (a Shift-JIS pair,
// a UTF-8 sequence), or the byte alone when none does.
std::size_t CharacterBytes(std::string_view text, std::size_t at) {
  const std::size_t most = std::min<std::size_t>(kMaxCharacterBytes, text.size() - at);
  const DWORD saved = GetLastError();
  std::size_t bytes = 1;
  for (std::size_t n = 1; n <= most; ++n) {
    if (platform::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data() + at, static_cast<int>(n), nullptr, 0) >
        0) {
      bytes = n;
      break;
    }
  }
  SetLastError(saved);
  return bytes;
}

}  // namespace

void DrawTextLayout(TextLayoutTarget& target, const DocRect& rect, std::string_view stored) {
  // TABs are replaced in a copy: drawing never changes the object's text.
  std::string text(stored);
  const std::int64_t width = std::int64_t{rect.right} - rect.left;
  const std::int64_t lineHeight = target.LineHeight();
  std::int64_t top = rect.top;
  auto draw = [&](std::size_t from, std::size_t to) {
    target.DrawLine(std::string_view(text).substr(from, to - from), {rect.left, Clamp32(top), rect.right, rect.bottom});
  };
  auto wider = [&](std::string_view line) { return target.TextWidth(line) > width; };

  std::size_t lineStart = 0;
  bool lineEnded = false;
  bool endedWithCrLf = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (lineEnded) {
      top -= lineHeight;
      lineEnded = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' && i == lineStart && !endedWithCrLf) {
        // The width broke the line just before a CR LF: the break stands for it.
        draw(i, i);
        i += 2;
        lineStart = i;
        if (rect.bottom - top > 0) return;
        continue;
      }
      if (rect.bottom - top > 0) return;
    }
    const std::size_t characterStart = i;
    const std::size_t bytes = CharacterBytes(text, i);
    if (bytes == 1 && text[i] == '\t') {
      const std::string spaces(kTabSpaces, ' ');
      if (wider(text.substr(lineStart, i - lineStart) + spaces)) {
        text[i] = ' ';
        target.DrawLine(text.substr(lineStart, i - lineStart) + spaces,
                        {rect.left, Clamp32(top), rect.right, rect.bottom});
        lineStart = i;
        lineEnded = true;
        endedWithCrLf = false;
      } else {
        text.replace(i, 1, spaces);
      }
    } else if (bytes == 1 && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      draw(lineStart, i + 1);
      i += 2;
      lineStart = i;
      lineEnded = true;
      endedWithCrLf = true;
      continue;
    }
    const std::size_t characterEnd = characterStart + bytes;
    if (wider(std::string_view(text).substr(lineStart, characterEnd - lineStart))) {
      if (characterStart > lineStart) {
        draw(lineStart, characterStart);
        lineStart = characterStart;
        lineEnded = true;
        endedWithCrLf = false;
      } else if (bytes > 1) {
        // A double-byte character alone wider than the line: drawn alone, never split.
        draw(lineStart, characterEnd);
        lineStart = characterEnd;
        lineEnded = true;
        endedWithCrLf = false;
      }
    }
    i = characterEnd;
  }
  if (lineEnded) top -= lineHeight;
  draw(lineStart, text.size());
}

}  // namespace leafwright
