#include "xml_escape_codec.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "output_buffer.h"

namespace qelcodec {

namespace {

constexpr std::size_t kStep = 512;

struct Entity {
  char character;
  std::string_view reference;
};
constexpr Entity kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

// What each byte becomes when encoded; an empty replacement means the byte stays.
struct Replacement {
  char text[7];
  std::uint8_t length;
};

constexpr std::array<Replacement, 256> MakeReplacements() {
  std::array<Replacement, 256> table{};
  constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned c = 0; c < 256; ++c) {
    Replacement& r = table[c];
    if ((c >= 0x01 && c <= 0x20) || c == 0x7F) {
      // "&#x%X;": upper-case digits without leading zeros.
      std::uint8_t n = 0;
      r.text[n++] = '&';
      r.text[n++] = '#';
      r.text[n++] = 'x';
      if (c >= 0x10) r.text[n++] = hex[c >> 4];
      r.text[n++] = hex[c & 0xF];
      r.text[n++] = ';';
      r.length = n;
    }
  }
  for (const Entity& e : kEntities) {
    Replacement& r = table[static_cast<unsigned char>(e.character)];
    for (std::size_t i = 0; i < e.reference.size(); ++i) r.text[i] = e.reference[i];
    r.length = static_cast<std::uint8_t>(e.reference.size());
  }
  return table;
}
constexpr std::array<Replacement, 256> kReplacements = MakeReplacements();

// Reads the whole of `digits` as an unsigned number of `base` (10 or 16) that fits in 32 bits.
std::optional<std::uint32_t> ReadNumber(std::string_view digits, unsigned base) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The bytes a closed reference ("&" to ";" inclusive) stands for; nothing when it is to be kept
// as it is.
struct Resolved {
  char bytes[4];
  std::size_t length;
};

std::optional<Resolved> Resolve(std::string_view reference) {
  Resolved r{};
  if (reference.size() >= 4 && reference.substr(0, 2) == "&#") {
    const std::string_view body = reference.substr(2, reference.size() - 3);
    const std::optional<std::uint32_t> value =
        body.front() == 'x' ? ReadNumber(body.substr(1), 16) : ReadNumber(body, 10);
    if (!value) return std::nullopt;
    for (int shift = 24; shift >= 0; shift -= 8) {
      const char byte = static_cast<char>((*value >> shift) & 0xFF);
      if (r.length != 0 || byte != 0 || shift == 0) r.bytes[r.length++] = byte;
    }
    return r;
  }
  for (const Entity& e : kEntities) {
    if (reference == e.reference) {
      r.bytes[r.length++] = e.character;
      return r;
    }
  }
  return std::nullopt;
}

}  // namespace

void XMLEscapeCodec::Encode(const BYTE* input, std::size_t length, char** output, DWORD* outputLength) {
  OutputBuffer out(kStep);
  out.Reserve(length + 1);
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const Replacement& r = kReplacements[input[i]];
    if (r.length == 0) continue;
    out.Append(reinterpret_cast<const char*>(input + runStart), i - runStart);
    out.Append(r.text, r.length);
    runStart = i + 1;
  }
  out.Append(reinterpret_cast<const char*>(input + runStart), length - runStart);
  out.HandOverText(output, outputLength);
}

void XMLEscapeCodec::Decode(const char* input, std::size_t length, char** output, DWORD* outputLength) {
  // A reference never decodes longer than itself, so the output fits in the input's length.
  OutputBuffer out(kStep);
  out.Reserve(length + 1);
  const std::string_view text(input, length);
  std::size_t copied = 0;  // input before this position is in the output
  std::size_t candidate = std::string_view::npos;
  for (std::size_t i = text.find('&'); i < length;) {
    if (text[i] == '&') {
      candidate = i;  // a second "&" abandons the first; its bytes stay in the plain run
    } else {          // the ";" that closes the candidate
      if (const auto resolved = Resolve(text.substr(candidate, i + 1 - candidate))) {
        out.Append(input + copied, candidate - copied);
        out.Append(resolved->bytes, resolved->length);
        copied = i + 1;
      }
      candidate = std::string_view::npos;
    }
    i = text.find_first_of(candidate == std::string_view::npos ? "&" : "&;", i + 1);
  }
  out.Append(input + copied, length - copied);
  out.HandOverText(output, outputLength);
}

}  // namespace qelcodec
