#pragma once

// The PCL 5e and HP-GL/2 vocabularies.
#include <string_view>

namespace pclread::pcl5 {

enum class Kind { kUnknown, kCommand, kData };

// A parameterized escape by its characters: "&lA" for ESC &l#A ("(A" for one without a group
// character; a symbol set selection, ESC (#U, is any terminator that is not X or @).
Kind ParameterizedKind(std::string_view key);
// A two-character escape: ESC E, ESC 9, ...
bool KnownTwoCharacter(char c);
// An HP-GL/2 mnemonic in upper case.
bool KnownInstruction(std::string_view mnemonic);

}  // namespace pclread::pcl5
