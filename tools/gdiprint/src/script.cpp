/*
 * Splits a page script into commands, one a line, and checks each command's name and word count
 * against a table. The meaning of the words, such as whether one is a number, is not checked here.
 * The first bad line throws a ScriptError with its number, so the caller gets the whole script or
 * nothing.
 */
#include "gdiprint/script.h"

#include <map>

namespace gdiprint {

namespace {

struct Arity {
  // Both ends are allowed: {1, 4} accepts one, two, three or four words.
  std::size_t least, most;
};

// Words after the command; polygon takes pairs after its mode.
const std::map<std::string, Arity>& Commands() {
  static const std::map<std::string, Arity> commands{
      {"queue", {1, 1}},     {"devmode", {1, 4}},     {"document", {1, 1}}, {"page", {0, 0}},    {"endpage", {0, 0}},
      {"enddoc", {0, 0}},    {"abort", {0, 0}},       {"reset", {1, 4}},    {"mapmode", {1, 5}}, {"origin", {3, 3}},
      {"transform", {6, 6}}, {"pen", {3, 3}},         {"brush", {1, 3}},    {"rop2", {1, 1}},    {"bkmode", {1, 1}},
      {"fillmode", {1, 1}},  {"stretchmode", {1, 1}}, {"clip", {1, 4}},     {"rect", {4, 4}},    {"ellipse", {4, 4}},
      {"fillrect", {4, 4}},  {"patblt", {5, 5}},      {"moveto", {2, 2}},   {"lineto", {2, 2}},  {"polygon", {5, 4097}},
      {"image", {5, 6}},     {"pdf", {6, 6}},         {"font", {2, 6}},     {"text", {3, 4099}}, {"textcolor", {1, 1}},
      {"bkcolor", {1, 1}},
  };
  return commands;
}

std::vector<std::string> Words(const std::string& text, int line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A carriage return counts as a space, so lines ending in CR LF read the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      // Reached only where a word would start: a#b stays one word, and a # inside quotes is text.
      break;
    } else if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      if (end == std::string::npos) throw ScriptError(line, "a quote is not closed");
      // Quotes keep spaces and may hold nothing: "" gives an empty word that still counts.
      words.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // A quote also ends a bare word, so ab"c d" gives two words, ab and c d.
      std::size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '"') ++end;
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

}  // namespace

Script ParseScript(const std::string& text) {
  Script script;
  int line = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Counted before blank lines are skipped, so numbers match the file.
    ++line;
    const std::string row = text.substr(start, end - start);
    // On the last line end is text.size(), so start passes it and the loop ends.
    start = end + 1;
    if (row.find('\0') != std::string::npos) throw ScriptError(line, "a NUL byte in the line");
    std::vector<std::string> words = Words(row, line);
    if (words.empty()) continue;
    Command command{line, words.front(), {words.begin() + 1, words.end()}};
    const auto known = Commands().find(command.verb);
    if (known == Commands().end()) throw ScriptError(line, "unknown command \"" + command.verb + "\"");
    const std::size_t n = command.args.size();
    if (n < known->second.least || n > known->second.most)
      throw ScriptError(
          line, "\"" + command.verb + "\" takes " + std::to_string(known->second.least) +
                    (known->second.least == known->second.most ? "" : " to " + std::to_string(known->second.most)) +
                    " words, not " + std::to_string(n));
    // The mode is left out: 5 words are two points, 6 are refused. The range check above keeps n -
    // 1 from wrapping.
    if (command.verb == "polygon" && (n - 1) % 2 != 0) throw ScriptError(line, "polygon points come in pairs");
    script.push_back(std::move(command));
  }
  return script;
}

}  // namespace gdiprint
