/*
 * Turns a run of HP-GL/2 bytes into listing lines, one for each instruction. A single loop reads a
 * two-letter mnemonic, checks it against the known ones and hands over to a parser for its
 * operands; all of them advance one shared position. Labels, terminator definitions, symbol mode
 * and encoded polylines have parsers of their own because their operands are raw bytes, which the
 * general parser would take for numbers or mnemonics. Malformed input throws a ReadError at the
 * offset where the faulty item begins.
 */
#include "hpgl2_reader.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "listing_text.h"
#include "pcl5_commands.h"
#include "pclread/read_error.h"

namespace pclread::hpgl2 {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDefaultTerminator = 0x03;  // ETX
// Seven digits of 6 bits make 42 bits, so neither the value nor the scale can overflow 64 bits.
constexpr int kLongestEncodedNumber = 7;

// Taking an unsigned byte matters: std::isalpha is undefined for the negative values a plain char
// can hold.
bool IsLetter(std::uint8_t b) { return std::isalpha(b) != 0; }

// Six significant digits without trailing zeros: 25 gives "25" and 2.5 gives "2.5".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Reads one stretch of instructions. It holds only a view of the bytes and a reference to the
// caller's lines, so both must outlive it. Lines listed before an error stay in the caller's
// vector.
class InstructionReader {
 public:
  InstructionReader(std::span<const std::uint8_t> bytes, std::size_t pos, std::vector<std::string>& lines)
      : bytes_(bytes), pos_(pos), lines_(lines) {}

  std::size_t Read() {
    // The escape is left unread, so the returned position points at it.
    while (pos_ < bytes_.size() && bytes_[pos_] != kEscape) {
      const std::uint8_t b = bytes_[pos_];
      if (!IsLetter(b)) {
        if (b == ';' || b == ',' || std::isspace(b)) {
          ++pos_;
          continue;
        }
        throw ReadError(pos_, "not an HP-GL/2 instruction");
      }
      const std::size_t start = pos_;
      if (pos_ + 1 >= bytes_.size() || !IsLetter(bytes_[pos_ + 1])) throw ReadError(start, "incomplete mnemonic");
      // Upper-cased because the table holds capitals and is matched exactly: "pa" is looked up and
      // listed as "PA".
      const std::string mnemonic{static_cast<char>(std::toupper(b)), static_cast<char>(std::toupper(bytes_[pos_ + 1]))};
      if (!pcl5::KnownInstruction(mnemonic)) throw ReadError(start, "unknown instruction " + mnemonic);
      pos_ += 2;
      if (mnemonic == "LB") {
        Label(start);
      } else if (mnemonic == "DT") {
        Terminator();
      } else if (mnemonic == "SM") {
        SymbolMode();
      } else if (mnemonic == "PE") {
        PolylineEncoded(start);
      } else {
        Parameters(mnemonic);
      }
    }
    return pos_;
  }

 private:
  void Label(std::size_t start) {
    // Everything up to the terminator is text, including semicolons and escapes; the terminator
    // itself is consumed but not listed.
    const std::size_t text = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != terminator_) ++pos_;
    if (pos_ >= bytes_.size()) throw ReadError(start, "unterminated label");
    lines_.push_back("LB " + Quoted(bytes_.subspan(text, pos_ - text)));
    ++pos_;
  }

  void Terminator() {
    std::string line = "DT";
    // The byte right after the mnemonic is the new terminator whatever it is, even a letter or a
    // space. With none given, the default returns. "DT*,1;" is listed as DT "*",1.
    if (pos_ < bytes_.size() && bytes_[pos_] != ';' && bytes_[pos_] != kEscape) {
      terminator_ = bytes_[pos_++];
      line += " " + Quoted(bytes_.subspan(pos_ - 1, 1));
      std::vector<std::string> mode = NumbersUntilEnd();
      for (const std::string& m : mode) line += "," + m;
    } else {
      terminator_ = kDefaultTerminator;
    }
    lines_.push_back(line);
  }

  void SymbolMode() {
    std::string line = "SM";
    // Exactly one raw byte is the symbol; a semicolon after it is left for the main loop to skip.
    if (pos_ < bytes_.size() && bytes_[pos_] != ';' && bytes_[pos_] != kEscape) {
      line += " " + Quoted(bytes_.subspan(pos_, 1));
      ++pos_;
    }
    lines_.push_back(line);
  }

  void Parameters(const std::string& mnemonic) {
    const std::vector<std::string> parameters = NumbersUntilEnd();
    std::string line = mnemonic;
    for (std::size_t i = 0; i < parameters.size(); ++i) line += (i ? "," : " ") + parameters[i];
    lines_.push_back(line);
  }

  // Numbers and quoted strings separated by commas or spaces, up to a semicolon, the next
  // mnemonic or an escape.
  std::vector<std::string> NumbersUntilEnd() {
    std::vector<std::string> parameters;
    while (pos_ < bytes_.size()) {
      const std::uint8_t b = bytes_[pos_];
      if (b == ';') {
        ++pos_;
        break;
      }
      // Not consumed: a letter begins the next mnemonic, so a semicolon between instructions is
      // optional.
      if (b == kEscape || IsLetter(b)) break;
      if (b == ',' || std::isspace(b)) {
        ++pos_;
      } else if (b == '"') {
        const std::size_t start = pos_++;
        while (pos_ < bytes_.size() && bytes_[pos_] != '"') ++pos_;
        if (pos_ >= bytes_.size()) throw ReadError(start, "unterminated string");
        parameters.push_back(Quoted(bytes_.subspan(start + 1, pos_ - start - 1)));
        ++pos_;
      } else if (b == '+' || b == '-' || b == '.' || std::isdigit(b)) {
        // A sign is accepted only as the first character, so "10-5" splits into 10 and -5. The
        // text is kept as written and never converted.
        const std::size_t start = pos_++;
        while (pos_ < bytes_.size() && (std::isdigit(bytes_[pos_]) || bytes_[pos_] == '.')) ++pos_;
        const std::string text(bytes_.begin() + start, bytes_.begin() + pos_);
        if (text.find_first_of("0123456789") == std::string::npos || text.find('.') != text.rfind('.'))
          throw ReadError(start, "malformed number");
        parameters.push_back(text);
      } else {
        throw ReadError(pos_, "malformed parameter");
      }
    }
    return parameters;
  }

  // Polyline encoded: flags, then numbers of base-64 (base-32 in 7-bit mode) digits, low digit
  // first, the last one marked; the value's lowest bit is its sign.
  void PolylineEncoded(std::size_t start) {
    std::string line = "PE";
    bool sevenBit = false;
    int fractionalBits = 0;
    // What the next complete number means. A pen or fraction flag claims one number, after which
    // coordinates resume.
    enum class Next { kCoordinate, kPen, kFraction } next = Next::kCoordinate;
    std::size_t flagAt = 0;
    // Holds the first coordinate of a pair until the second arrives.
    std::optional<double> x;
    std::size_t xAt = 0;
    std::uint64_t value = 0;
    std::uint64_t scale = 1;
    int digits = 0;
    std::size_t numberAt = 0;
    for (;;) {
      if (pos_ >= bytes_.size() || bytes_[pos_] == kEscape) throw ReadError(start, "unterminated polyline");
      const std::uint8_t b = bytes_[pos_];
      const std::size_t at = pos_++;
      if (b == ';') break;
      // These characters all lie below 63, the lowest digit, so they can't be mistaken for one.
      // They count as flags only between numbers.
      if (digits == 0 && (b == ':' || b == '<' || b == '>' || b == '=' || b == '7')) {
        if (next != Next::kCoordinate) throw ReadError(flagAt, "polyline flag without its number");
        if (b == ':') next = Next::kPen;
        if (b == '>') next = Next::kFraction;
        if (b == '<') line += " up";
        if (b == '=') line += " abs";
        if (b == '7') sevenBit = true;
        flagAt = at;
        continue;
      }
      const int base = sevenBit ? 32 : 64;
      // The ranges are 63..126 and 191..254 in base 64, 63..94 and 95..126 in base 32. The upper
      // one marks the last digit of a number.
      const int terminalStart = sevenBit ? 95 : 191;
      bool terminal;
      int digit;
      if (b >= 63 && b < 63 + base) {
        terminal = false;
        digit = b - 63;
      } else if (b >= terminalStart && b < terminalStart + base) {
        terminal = true;
        digit = b - terminalStart;
      } else {
        continue;  // outside the digit ranges: ignored
      }
      if (digits == 0) numberAt = at;
      if (++digits > kLongestEncodedNumber) throw ReadError(numberAt, "polyline number too long");
      // Bytes 71 and 194 are the digits 8 and 3: 8 + 3 * 64 = 200, whose lowest bit is clear, so
      // the number is 100. With 72 first the sum is 201 and the number -100.
      value += scale * static_cast<std::uint64_t>(digit);
      scale *= base;
      if (!terminal) continue;
      const std::int64_t folded =
          (value & 1) ? -static_cast<std::int64_t>(value >> 1) : static_cast<std::int64_t>(value >> 1);
      value = 0;
      scale = 1;
      digits = 0;
      if (next == Next::kPen) {
        line += " pen=" + std::to_string(folded);
      } else if (next == Next::kFraction) {
        // The upper bound also keeps the shift below within an int.
        if (folded < 0 || folded > 26) throw ReadError(numberAt, "fractional bits out of range");
        fractionalBits = static_cast<int>(folded);
        line += " frac=" + std::to_string(folded);
      } else {
        // With 2 fractional bits, 100 becomes 25.
        const double coordinate = static_cast<double>(folded) / static_cast<double>(1 << fractionalBits);
        if (!x) {
          x = coordinate;
          xAt = numberAt;
          continue;
        }
        line += " (" + Number(*x) + "," + Number(coordinate) + ")";
        x.reset();
      }
      next = Next::kCoordinate;
    }
    // A semicolon may end the instruction only between complete items; a half-read number, a flag
    // without its number or a lone coordinate is an error, and no line is listed.
    if (digits != 0) throw ReadError(numberAt, "polyline number cut short");
    if (next != Next::kCoordinate) throw ReadError(flagAt, "polyline flag without its number");
    if (x) throw ReadError(xAt, "polyline coordinate without its pair");
    lines_.push_back(line);
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  std::vector<std::string>& lines_;
  std::uint8_t terminator_ = kDefaultTerminator;
};

}  // namespace

std::size_t ReadInstructions(std::span<const std::uint8_t> bytes, std::size_t pos, std::vector<std::string>& lines) {
  return InstructionReader(bytes, pos, lines).Read();
}

}  // namespace pclread::hpgl2
