#pragma once

// The page writer's process-wide state and last error text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fax_codes.h"
#include "leafwright/fax_page_writer.h"

namespace leafwright::fax {

struct WriterState {
  bool active = false;
  int mode = kFaxCodingMmr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t rowsDone = 0;
  std::uint8_t whiteByte = 0;
  std::size_t lineBytes = 0;
  std::uint64_t entriesStart = 0;
  FaxFile* file = nullptr;
  std::optional<BitWriter> bits;
  std::vector<std::uint8_t> reference;  // the row above, 1 = black
  std::vector<std::uint8_t> line;       // the row being coded
  std::vector<std::uint8_t> jbigPage;   // the whole page, top row first
  bool jbigFailed = false;
};

WriterState& State();
void ClearState();

void SetLastError(std::string text);
// Sets the last error text and answers false.
inline bool Fail(const char* text) {
  SetLastError(text);
  return false;
}

}  // namespace leafwright::fax
