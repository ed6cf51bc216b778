/*
 * Parses a popup text file into a map from numeric topic id to text. One pass over the lines
 * collects a topic's text until the next ".topic" line or the end, where `store` converts and
 * files it. The result is all or nothing: any refusal empties the map and gives the reason. The
 * collected lines are views into the caller's bytes, so nothing is copied until a topic is stored.
 */
#include "popup_text.h"

#include <charconv>
#include <vector>

#include "platform/ascii.h"
#include "platform/text.h"

namespace htmlhelp {

namespace {

constexpr std::string_view kTopic = ".topic";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) { return platform::AsciiTrim(text, " \t"); }

bool StartsTopic(std::string_view line) {
  // The word must end there: ".TOPIC 5" starts a topic, ".topics" does not.
  return platform::AsciiStartsWithNoCase(line, kTopic) &&
         (line.size() == kTopic.size() || IsBlank(line[kTopic.size()]));
}

// The lines of a text without the blank ones around it, joined by line feeds.
std::string JoinText(const std::vector<std::string_view>& lines) {
  // A text of blank lines leaves first equal to last and gives an empty string. Blank lines in the
  // middle and indentation are kept.
  std::size_t first = 0, last = lines.size();
  while (first < last && Trim(lines[first]).empty()) ++first;
  while (last > first && Trim(lines[last - 1]).empty()) --last;
  std::string text;
  for (std::size_t i = first; i < last; ++i) {
    if (i > first) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

PopupTexts ParsePopupText(std::string_view bytes) {
  PopupTexts result;
  const auto refuse = [&](std::string why) {
    result.topics.clear();
    result.error = std::move(why);
    return result;
  };
  if (bytes.size() > kMaxPopupFile) return refuse("the popup file is larger than 1 MB");
  // This refuses UTF-16 text too, in which ASCII characters carry a zero byte.
  if (bytes.find('\0') != std::string_view::npos) return refuse("the popup file holds binary data");
  const bool utf8 = bytes.starts_with(kUtf8Mark);
  // With the mark left in place, a ".topic" on the first line would not be recognized.
  if (utf8) bytes.remove_prefix(kUtf8Mark.size());

  const auto store = [&](bool open, UINT id, const std::vector<std::string_view>& lines) {
    // `open` is false before the first topic and after a symbolic one, whose lines are collected
    // and then dropped here.
    if (!open || result.topics.contains(id)) return;
    const std::string text = JoinText(lines);
    result.topics.emplace(id, utf8 ? platform::Utf8ToWide(text) : platform::AnsiToWide(text));
  };

  bool inTopic = false, numbered = false;
  UINT id = 0;
  std::vector<std::string_view> lines;
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (StartsTopic(line)) {
      // The previous topic is stored first, because `id` and `lines` are about to be reused.
      store(numbered, id, lines);
      lines.clear();
      inTopic = true;
      const std::string_view name = Trim(line.substr(kTopic.size()));
      if (name.empty()) return refuse("line " + std::to_string(lineNumber) + ": a topic without an id");
      // The first character decides: "IDH_PRINT" and "-5" are symbolic and skipped, while "12abc"
      // counts as a number and is refused below.
      numbered = name.front() >= '0' && name.front() <= '9';
      if (!numbered) continue;  // a symbolic id
      const auto [stop, failure] = std::from_chars(name.data(), name.data() + name.size(), id);
      // An id too large for UINT fails here as well.
      if (failure != std::errc() || stop != name.data() + name.size())
        return refuse("line " + std::to_string(lineNumber) + ": the topic id is not a number");
      continue;
    }
    if (inTopic) {
      lines.push_back(line);
    } else if (!Trim(line).empty() && Trim(line).front() != ';') {
      return refuse("line " + std::to_string(lineNumber) + ": text before the first topic");
    }
  }
  // No ".topic" line follows the last topic, so it is stored here.
  store(numbered, id, lines);
  return result;
}

}  // namespace htmlhelp
