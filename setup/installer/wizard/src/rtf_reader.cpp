/*
 * Reads the text of an RTF file into paragraphs made of runs with bold, italic and underline, and
 * leaves out everything else. Run walks the bytes once and keeps a stack of group states. Text
 * bytes collect in pendingBytes_ until FlushBytes decodes them and AppendText adds them to the
 * current run; \par and the end of input close a paragraph. Malformed or oversized input ends the
 * read with an error and no document.
 */
#include "rollout_ui/rtf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/text.h"

namespace rollout {
namespace {

// Destinations that hold no body text; "\*" marks any other the reader does not know.
constexpr std::string_view kSkippedDestinations[] = {"fonttbl",      "colortbl",   "stylesheet",
                                                     "info",         "pict",       "object",
                                                     "header",       "headerl",    "headerr",
                                                     "headerf",      "footer",     "footerl",
                                                     "footerr",      "footerf",    "footnote",
                                                     "fldinst",      "listtable",  "listoverridetable",
                                                     "rsidtbl",      "generator",  "xmlnstbl",
                                                     "themedata",    "filetbl",    "revtbl",
                                                     "bkmkstart",    "bkmkend",    "pntxta",
                                                     "pntxtb",       "nonshppict", "annotation",
                                                     "atnid",        "atnauthor",  "colorschememapping",
                                                     "latentstyles", "datastore"};

// Words that stand for one character.
struct SymbolWord {
  std::string_view word;
  char16_t character;
};
constexpr SymbolWord kSymbolWords[] = {{"tab", u'\t'},         {"line", u'\n'},          {"emdash", u'\u2014'},
                                       {"endash", u'\u2013'},  {"bullet", u'\u2022'},    {"lquote", u'\u2018'},
                                       {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
                                       {"emspace", u'\u2003'}, {"enspace", u'\u2002'}};

constexpr std::size_t kMaxWordLength = 32;
// Applies until \ansicpg names another code page, and serves again as fallback when decoding gives
// nothing.
constexpr UINT kDefaultCodePage = 1252;

// An opening brace copies the state and a closing brace drops the copy, so formatting set inside a
// group ends with it.
struct GroupState {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool skip = false;    // inside a destination without body text
  int unicodeSkip = 1;  // characters that stand in for a \uN (\ucN)
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  RtfReadResult Run() {
    RtfReadResult result;
    if (in_.size() > kMaxRtfBytes) return Refuse("the file is larger than " + std::to_string(kMaxRtfBytes) + " bytes");
    // This check also guarantees that the first byte opens a group. State() relies on that.
    if (in_.substr(0, 5) != "{\\rtf") return Refuse("the file does not start with {\\rtf");
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '{') {
        // Pending bytes belong to the state before the brace, so they must become text before the
        // stack changes.
        FlushBytes();
        // Limits the memory that nested braces can claim.
        if (groups_.size() >= kMaxRtfDepth)
          return Refuse("groups are nested deeper than " + std::to_string(kMaxRtfDepth));
        groups_.push_back(groups_.empty() ? GroupState{} : groups_.back());
        // Fallback characters are not counted across a brace, either here or at the closing one.
        pendingSkip_ = 0;
      } else if (c == '}') {
        FlushBytes();
        if (groups_.empty()) return Refuse("a group closes that was never opened");
        groups_.pop_back();
        pendingSkip_ = 0;
        // Whatever follows the outermost group is not read.
        if (groups_.empty()) break;  // the document's own group has ended
      } else if (c == '\\') {
        if (!ReadControl()) return Refuse(error_);
      } else if (c == '\r' || c == '\n') {
        // Line ends in the file are not text.
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        // Other control bytes carry nothing.
      } else {
        TextByte(c);
      }
    }
    if (!groups_.empty()) return Refuse("the file ends inside " + std::to_string(groups_.size()) + " open groups");
    // Keeps a last paragraph that has text but no closing \par.
    EndParagraph(false);
    result.ok = true;
    result.document = std::move(document_);
    return result;
  }

 private:
  RtfReadResult Refuse(std::string why) {
    RtfReadResult result;
    result.error = std::move(why);
    return result;
  }
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Needs an open group. Run ensures it: the input starts with a brace, and the loop ends when the
  // last group closes.
  GroupState& State() { return groups_.back(); }

  // One character of fallback text after \uN is swallowed instead of shown.
  bool Swallowed() {
    if (pendingSkip_ == 0) return false;
    --pendingSkip_;
    return true;
  }

  void TextByte(char c) {
    // The swallow test comes first, so fallback characters are counted down even where text is
    // skipped.
    if (Swallowed() || State().skip) return;
    // Bytes are collected rather than decoded singly, because a character in some code pages takes
    // two bytes, often written as two \' escapes.
    pendingBytes_.push_back(c);
  }

  // Bytes of the document's code page become text of the current run.
  void FlushBytes() {
    if (pendingBytes_.empty()) return;
    std::u16string text = platform::AnsiToWide(pendingBytes_, codePage_);
    // An empty result, for instance from a code page the system does not know, is tried again with
    // the default.
    if (text.empty()) text = platform::AnsiToWide(pendingBytes_, kDefaultCodePage);
    pendingBytes_.clear();
    AppendText(text);
  }

  void AppendText(std::u16string_view text) {
    if (text.empty() || groups_.empty() || State().skip) return;
    const GroupState& s = State();
    std::vector<RtfRun>& runs = paragraph_.runs;
    // A new run starts when the formatting differs from the last run. "a\b b\b0 c" gives three
    // runs, of which the middle one is bold.
    if (runs.empty() || runs.back().bold != s.bold || runs.back().italic != s.italic ||
        runs.back().underline != s.underline) {
      runs.push_back({.text = {}, .bold = s.bold, .italic = s.italic, .underline = s.underline});
    }
    runs.back().text.append(text);
  }

  void EndParagraph(bool always) {
    FlushBytes();
    // With always set, an empty paragraph is kept too, so two \par in a row leave a blank line.
    if (always || !paragraph_.runs.empty()) document_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool ReadControl() {
    if (pos_ >= in_.size()) return Fail("the file ends after a backslash");
    const char c = in_[pos_];
    // The letter is not consumed yet, because ReadWord starts at it. Symbols are consumed below.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return ReadWord();
    ++pos_;
    switch (c) {
      case '\'': {
        if (pos_ + 2 > in_.size()) return Fail("the file ends inside a \\' escape");
        const int high = HexValue(in_[pos_]), low = HexValue(in_[pos_ + 1]);
        if (high < 0 || low < 0) return Fail("a \\' escape without two hex digits at byte " + std::to_string(pos_));
        pos_ += 2;
        // For \'e9 this is 14 * 16 + 9 = 233, a byte that is decoded later with the document's
        // code page.
        TextByte(static_cast<char>(high * 16 + low));
        return true;
      }
      case '*':
        // Text before the mark is still shown; the rest of the group is skipped, whatever
        // destination word follows.
        FlushBytes();
        State().skip = true;
        return true;
      case '\\':
      case '{':
      case '}':
        TextByte(c);
        return true;
      case '~':
        Symbol(u'\u00A0');
        return true;
      case '_':
        Symbol(u'\u2011');
        return true;
      case '\r':
      case '\n':
        if (Swallowed()) return true;
        EndParagraph(true);
        return true;
      default:
        // \- (optional hyphen) and unknown symbols show nothing.
        Swallowed();
        return true;
    }
  }

  void Symbol(char16_t character) {
    if (Swallowed()) return;
    // Earlier bytes must be appended first, or the symbol would land in front of them.
    FlushBytes();
    AppendText(std::u16string_view(&character, 1));
  }

  bool ReadWord() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && ((in_[pos_] >= 'a' && in_[pos_] <= 'z') || (in_[pos_] >= 'A' && in_[pos_] <= 'Z'))) {
      // 32 letters pass, and a 33rd is refused.
      if (pos_ - start >= kMaxWordLength)
        return Fail("a control word longer than 32 letters at byte " + std::to_string(start));
      ++pos_;
    }
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParameter = false;
    long parameter = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    std::size_t digits = 0;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
      if (++digits > 10) return Fail("a control word's number longer than 10 digits at byte " + std::to_string(start));
      parameter = parameter * 10 + (in_[pos_++] - '0');
      hasParameter = true;
    }
    if (negative && !hasParameter) return Fail("a minus sign without a number at byte " + std::to_string(start));
    if (negative) parameter = -parameter;
    // One space belongs to the word. A second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the word's delimiter
    Word(word, hasParameter, parameter);
    return true;
  }

  void Word(std::string_view word, bool hasParameter, long parameter) {
    if (word == "u") {
      // A Unicode character as a signed 16-bit number, then its fallback characters.
      if (Swallowed()) return;
      // Units above 32767 are written as negative numbers: -3913 becomes 65536 - 3913 = 61623, or
      // U+F0B7. Characters outside the 16-bit range arrive as two such words, whose units meet
      // again in the run.
      const auto unit = static_cast<char16_t>(static_cast<std::uint16_t>(parameter));
      FlushBytes();
      AppendText(std::u16string_view(&unit, 1));
      pendingSkip_ = static_cast<std::size_t>(State().unicodeSkip);
      return;
    }
    // Inside fallback text a whole control word counts as one character and has no effect.
    if (Swallowed()) return;
    // Pending bytes must be decoded with the old formatting and code page before the word changes
    // either.
    FlushBytes();
    GroupState& s = State();
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParameter || parameter != 0;
    if (std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
        std::end(kSkippedDestinations)) {
      // Stays set until the group closes, and groups opened inside inherit it.
      s.skip = true;
    } else if (word == "b") {
      s.bold = on;
    } else if (word == "i") {
      s.italic = on;
    } else if (word == "ul") {
      s.underline = on;
    } else if (word == "ulnone") {
      s.underline = false;
    } else if (word == "plain") {
      s.bold = s.italic = s.underline = false;
    } else if (word == "uc") {
      s.unicodeSkip = static_cast<int>(std::clamp(parameter, 0L, 8L));
    } else if (word == "par") {
      if (!s.skip) EndParagraph(true);
    } else if (word == "ansicpg") {
      codePage_ = parameter > 0 && parameter <= 65535 ? static_cast<UINT>(parameter) : kDefaultCodePage;
    } else {
      for (const SymbolWord& symbol : kSymbolWords) {
        // A word found in no list changes nothing, and the text after it is still shown.
        if (word == symbol.word) AppendText(std::u16string_view(&symbol.character, 1));
      }
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<GroupState> groups_;
  std::string pendingBytes_;
  std::size_t pendingSkip_ = 0;
  UINT codePage_ = kDefaultCodePage;
  RtfParagraph paragraph_;
  RtfDocument document_;
  std::string error_;
};

}  // namespace

// A Reader serves for one input. It views the bytes without copying them, while the result holds
// its own text.
RtfReadResult ReadRtf(std::string_view bytes) { return Reader(bytes).Run(); }

}  // namespace rollout
