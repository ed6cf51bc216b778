/*
 * Decides which PCL escapes and HP-GL/2 mnemonics the readers accept, by exact lookup in fixed
 * tables. A parameterized escape is looked up by its characters without the number, so "&l26A" has
 * the key "&lA". The answer also tells whether a data block belongs to the command.
 */
#include "pcl5_commands.h"

#include <algorithm>
#include <array>

namespace pclread::pcl5 {
namespace {

// The size is written out and must grow with the list: too small doesn't compile, too large leaves
// empty entries that would match an empty key.
constexpr std::array<std::string_view, 97> kCommands = {
    // job control and page control
    "%X",  "%A",  "%B",  "&lX", "&lS", "&lG", "&lT", "&lU", "&lZ", "&lH", "&lA", "&lM", "&lO", "&lP",
    "&lE", "&lF", "&lL", "&lC", "&lD", "&aP", "&aG", "&aL", "&aM", "&uD", "&kH", "&kS", "&kG", "&sC",
    "&aR", "&aC", "&aH", "&aV", "*pX", "*pY", "*pR", "&fS", "&dD", "&d@", "&rF", "&tP", "&fY", "&fX",
    "*tR", "*rA", "*rB", "*rC", "*rS", "*rT", "*rF", "*bM", "*bY", "*cA", "*cB", "*cH", "*cV", "*cP",
    "*cG", "*vT", "*vN", "*vO", "*cQ", "*lO", "*lR", "*cK", "*cL", "*cT", "*cX", "*cY", "(sP", "(sH",
    "(sV", "(sS", "(sB", "(sT", "(X",  "(@",  "(U",  "(K",  ")sP", ")sH", ")sV", ")sS", ")sB", ")sT",
    ")X",  ")@",  "*cD", "*cE", "*cF", "*cR", "*rU", "*vA", "*vB", "*vC", "*vI", "*vS", "*tJ"};

// monochrome print mode
constexpr std::array<std::string_view, 1> kColourCommands = {"&bM"};

constexpr std::array<std::string_view, 13> kDataCommands = {"*bW", "*bV", "(sW", ")sW", "*cW", "&pX", "*vW",
                                                            "*mW", "*lW", "&nW", "(fW", "*oW", "*gW"};

// pen width unit
constexpr std::array<std::string_view, 1> kPenInstructions = {"WU"};

constexpr std::array<std::string_view, 84> kInstructions = {
    "AA", "AC", "AD", "AR", "AT", "BP", "BR", "BZ", "CF", "CI", "CO", "CP", "CR", "CT", "DF", "DI", "DL",
    "DR", "DT", "DV", "EA", "EC", "EP", "ER", "ES", "EW", "FI", "FN", "FP", "FR", "FT", "IN", "IP", "IR",
    "IW", "LA", "LB", "LM", "LO", "LT", "MC", "MG", "MT", "NP", "NR", "OE", "OH", "OI", "OP", "OS", "PA",
    "PC", "PD", "PE", "PG", "PM", "PP", "PR", "PS", "PU", "PW", "QL", "RA", "RF", "RO", "RP", "RR", "RT",
    "SA", "SB", "SC", "SD", "SI", "SL", "SM", "SP", "SR", "SS", "ST", "SV", "TD", "TR", "UL", "WG"};

// A linear search, so the order of a table doesn't matter; case does.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& table, std::string_view key) {
  return std::find(table.begin(), table.end(), key) != table.end();
}

}  // namespace

// Keys such as ")U" are in no table and pass by the letter rule, while "(@" and ")@" need their
// entries because '@' lies outside A to Z.
Kind ParameterizedKind(std::string_view key) {
  if (Contains(kDataCommands, key)) return Kind::kData;
  if (Contains(kCommands, key) || Contains(kColourCommands, key)) return Kind::kCommand;
  // ESC (#U, ESC )#U: a symbol set by its value and terminator.
  if (key.size() == 2 && (key[0] == '(' || key[0] == ')') && key[1] >= 'A' && key[1] <= 'Z') return Kind::kCommand;
  return Kind::kUnknown;
}

// Case counts here too: 'Z' and 'z' are both known, 'y' is not.
bool KnownTwoCharacter(char c) { return c == 'E' || c == '9' || c == '=' || c == 'Y' || c == 'Z' || c == 'z'; }

// Expects capitals. A mnemonic added to these tables is read with the general number parser unless
// the instruction reader gets a branch for it.
bool KnownInstruction(std::string_view mnemonic) {
  return Contains(kInstructions, mnemonic) || Contains(kPenInstructions, mnemonic);
}

}  // namespace pclread::pcl5
