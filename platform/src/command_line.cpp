/*
 * Splits Windows command lines into words and builds lines that split back into the same words.
 * The work is done in templates shared by the UTF-16 and byte versions. The program name has
 * simpler rules than the arguments after it, so splitting and building each treat it apart. The
 * quoting here depends on how ReadArgument counts backslashes and quotes, so the two must change
 * together.
 */
#include "platform/command_line.h"

namespace platform {
namespace {

template <typename Char>
bool IsBlank(Char c) {
  return c == Char(' ') || c == Char('\t');
}

template <typename Char>
void SkipBlanks(std::basic_string_view<Char> line, std::size_t& i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
}

// One word by the argument rules, starting at a non-blank character.
template <typename Char>
std::basic_string<Char> ReadArgument(std::basic_string_view<Char> line, std::size_t& i) {
  std::basic_string<Char> word;
  bool quoted = false;
  // Backslashes are held back until the next character shows whether they stand before a quote,
  // where they have a special meaning.
  std::size_t backslashes = 0;
  while (i < line.size()) {
    const Char c = line[i];
    if (IsBlank(c) && !quoted) break;
    ++i;
    if (c == Char('\\')) {
      ++backslashes;
      continue;
    }
    if (c != Char('"')) {
      word.append(backslashes, Char('\\'));
      backslashes = 0;
      word.push_back(c);
      continue;
    }
    // Before a quote, each pair gives one backslash and an odd one makes the quote literal: three
    // backslashes and a quote give one backslash and a quote character.
    word.append(backslashes / 2, Char('\\'));
    const bool escaped = backslashes % 2 == 1;
    backslashes = 0;
    if (escaped) {
      word.push_back(Char('"'));
      continue;
    }
    // A run of quotes: counting from the open state, every third quote is a literal one; the
    // part is open after the run when the count rests at 1.
    int count = (quoted ? 1 : 0) + 1;
    // For example, in "a""b" the pair after a starts from the open state: the count goes 2, then
    // 3, which adds a quote and leaves the part closed. The word is a"b.
    while (i < line.size() && line[i] == Char('"')) {
      ++i;
      if (++count == 3) {
        word.push_back(Char('"'));
        count = 0;
      }
    }
    quoted = count == 1;
  }
  // Backslashes at the end of a word precede no quote and stay as they are.
  word.append(backslashes, Char('\\'));
  return word;
}

template <typename Char>
void ReadArguments(std::basic_string_view<Char> line, std::size_t i, std::vector<std::basic_string<Char>>& words) {
  for (;;) {
    SkipBlanks(line, i);
    // The loop ends because ReadArgument starts on a non-blank character and consumes at least
    // that one. An empty quoted pair still adds an empty word.
    if (i == line.size()) return;
    words.push_back(ReadArgument(line, i));
  }
}

template <typename Char>
std::vector<std::basic_string<Char>> SplitLine(std::basic_string_view<Char> line) {
  std::vector<std::basic_string<Char>> words;
  // Only an empty line gives no words. A line that starts with a blank gives an empty program name
  // first.
  if (line.empty()) return words;
  // The program name takes no escapes: it ends at the closing quote or at the first blank.
  std::size_t i = 0;
  std::basic_string<Char> program;
  if (line[0] == Char('"')) {
    for (i = 1; i < line.size() && line[i] != Char('"'); ++i) program.push_back(line[i]);
    // Steps over the closing quote. Without one, the name has taken the rest of the line. Text
    // directly after the quote starts a new argument: "a"b gives a and b.
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !IsBlank(line[i]); ++i) program.push_back(line[i]);
  }
  words.push_back(std::move(program));
  ReadArguments(line, i, words);
  return words;
}

// Here there is no program name, so the first word follows the argument rules too.
template <typename Char>
std::vector<std::basic_string<Char>> SplitArgs(std::basic_string_view<Char> arguments) {
  std::vector<std::basic_string<Char>> words;
  ReadArguments(arguments, 0, words);
  return words;
}

template <typename Char>
bool NeedsQuotes(std::basic_string_view<Char> argument) {
  // An empty argument written bare would vanish between the blanks.
  if (argument.empty()) return true;
  for (Char c : argument)
    if (IsBlank(c) || c == Char('"')) return true;
  return false;
}

template <typename Char>
std::basic_string<Char> Quote(std::basic_string_view<Char> argument) {
  if (!NeedsQuotes(argument)) return std::basic_string<Char>(argument);
  std::basic_string<Char> out(1, Char('"'));
  // Each pass takes a run of backslashes and the one character after it.
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    for (; i < argument.size() && argument[i] == Char('\\'); ++i) ++backslashes;
    if (i == argument.size()) {
      // Doubled, so that the closing quote stays a quote.
      out.append(backslashes * 2, Char('\\'));
      break;
    }
    if (argument[i] == Char('"')) {
      // Doubled plus one to escape the quote: one backslash before a quote becomes three, which
      // ReadArgument turns back into one backslash and a literal quote.
      out.append(backslashes * 2 + 1, Char('\\'));
    } else {
      out.append(backslashes, Char('\\'));
    }
    out.push_back(argument[i]);
  }
  out.push_back(Char('"'));
  return out;
}

template <typename Char>
std::basic_string<Char> Join(const std::vector<std::basic_string<Char>>& arguments) {
  std::basic_string<Char> line;
  for (const auto& argument : arguments) {
    // An empty line means the first argument, since Quote returns at least a pair of quotes.
    if (!line.empty()) line.push_back(Char(' '));
    line += Quote(std::basic_string_view<Char>(argument));
  }
  return line;
}

// Gives none when there is no program name or when SplitLine could not read the name back, as with
// one holding both a quote and a blank.
template <typename Char>
std::optional<std::basic_string<Char>> Build(const std::vector<std::basic_string<Char>>& argv) {
  if (argv.empty()) return std::nullopt;
  const std::basic_string<Char>& program = argv[0];
  bool blank = false;
  for (Char c : program) blank = blank || IsBlank(c);
  std::basic_string<Char> line;
  if (program.find(Char('"')) != std::basic_string<Char>::npos) {
    // A quote only survives in a bare name that does not start with one.
    if (blank || program[0] == Char('"')) return std::nullopt;
    line = program;
  } else if (blank || program.empty()) {
    // Nothing is escaped inside, because the program name is read without escapes; a backslash
    // before the closing quote must not be doubled.
    line = Char('"') + program + Char('"');
  } else {
    line = program;
  }
  for (std::size_t i = 1; i < argv.size(); ++i) {
    line.push_back(Char(' '));
    line += Quote(std::basic_string_view<Char>(argv[i]));
  }
  return line;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) { return SplitLine(commandLine); }
std::vector<std::string> SplitCommandLine(std::string_view commandLine) { return SplitLine(commandLine); }

std::vector<std::u16string> SplitArguments(std::u16string_view arguments) { return SplitArgs(arguments); }
std::vector<std::string> SplitArguments(std::string_view arguments) { return SplitArgs(arguments); }

std::u16string QuoteArgument(std::u16string_view argument) { return Quote(argument); }
std::string QuoteArgument(std::string_view argument) { return Quote(argument); }

std::u16string JoinArguments(const std::vector<std::u16string>& arguments) { return Join(arguments); }
std::string JoinArguments(const std::vector<std::string>& arguments) { return Join(arguments); }

std::optional<std::u16string> BuildCommandLine(const std::vector<std::u16string>& argv) { return Build(argv); }
std::optional<std::string> BuildCommandLine(const std::vector<std::string>& argv) { return Build(argv); }

}  // namespace platform
