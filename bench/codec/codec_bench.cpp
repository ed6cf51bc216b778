// Throughput of the codec's escaping on 1 MiB (Base64 beside libcrypto's EVP_EncodeBlock), and
// scramble and RC4 calls per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "tavcodec/tavcodec.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

std::string RandomBytes(std::size_t n) {
  // The fixed seed gives the same bytes in each run, so results can be compared; the cast keeps
  // the low 8 bits of each number.
  std::mt19937 rng(42);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Text as element texts and query values look: mostly letters and digits, some blanks and
// markup characters.
std::string TypicalText(std::size_t n) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 ._-<&>\"/";
  std::mt19937 rng(7);
  std::string text(n, ' ');
  // The - 1 leaves out the string's closing NUL, so one of 55 characters is picked.
  for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
  return text;
}

// Works for the encoders that share QelBase64Encode's signature. The codec allocates each result,
// so allocating and freeing are part of the time measured.
void RunEncoder(benchmark::State& state, decltype(&QelBase64Encode) encode, const std::string& input) {
  for (auto _ : state) {
    char* out = nullptr;
    DWORD length = 0;
    encode(input.data(), static_cast<DWORD>(input.size()), &out, &length);
    benchmark::DoNotOptimize(out);
    QelCodecFree(out);
  }
  // Counts input bytes, not the longer output, so that encoders with different growth can be
  // compared.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_Base64Encode(benchmark::State& state) { RunEncoder(state, QelBase64Encode, RandomBytes(kMiB)); }

// libcrypto's encoder into a buffer of the same size, allocated per call as the codec does.
void BM_Base64Encode_EVP_EncodeBlock(benchmark::State& state) {
  const std::string input = RandomBytes(kMiB);
  for (auto _ : state) {
    // Four characters for every three bytes begun, and one for the NUL that EVP_EncodeBlock adds:
    // 1048576 bytes give 4 * 349526 + 1 = 1398105.
    std::vector<unsigned char> out(4 * ((input.size() + 2) / 3) + 1);
    EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_URLEncode_Text(benchmark::State& state) { RunEncoder(state, QelURLEncode, TypicalText(kMiB)); }
void BM_URLEncode_Binary(benchmark::State& state) { RunEncoder(state, QelURLEncode, RandomBytes(kMiB)); }
void BM_XMLEncode_Text(benchmark::State& state) { RunEncoder(state, QelXMLEncode, TypicalText(kMiB)); }
void BM_XMLEncode_Binary(benchmark::State& state) { RunEncoder(state, QelXMLEncode, RandomBytes(kMiB)); }

void BM_XMLDecode(benchmark::State& state) {
  const std::string plain = TypicalText(kMiB);
  char* encoded = nullptr;
  DWORD encodedLength = 0;
  // Encoded once outside the loop, so only decoding is timed; the text is shared by the iterations
  // and freed after the last.
  QelXMLEncode(plain.data(), static_cast<DWORD>(plain.size()), &encoded, &encodedLength);
  for (auto _ : state) {
    char* out = nullptr;
    DWORD length = 0;
    QelXMLDecode(encoded, encodedLength, &out, &length);
    benchmark::DoNotOptimize(out);
    QelCodecFree(out);
  }
  // The decoder's input is the encoded text, so its length is counted and not the 1 MiB of plain
  // text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encodedLength));
  QelCodecFree(encoded);
}

void BM_PasswordEncryptWithDateA(benchmark::State& state) {
  for (auto _ : state) {
    char* out = nullptr;
    DWORD length = 0;
    // The lengths count characters without the closing NUL, 8 for the password and 14 for the
    // date.
    QelPasswordEncryptWithDateA("Pa55word", 8, "30142025071559", 14, &out, &length);
    benchmark::DoNotOptimize(out);
    QelCodecFree(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PasswordDecryptWithStringW(benchmark::State& state) {
  WCHAR* scrambled = nullptr;
  DWORD scrambledLength = 0;
  // Must use the same key text as the decrypting call in the loop. The lengths here count WCHARs,
  // not bytes.
  QelPasswordEncryptWithStringW(u"Pa55word", 8, u"alice", 5, &scrambled, &scrambledLength);
  for (auto _ : state) {
    WCHAR* out = nullptr;
    DWORD length = 0;
    QelPasswordDecryptWithStringW(scrambled, scrambledLength, u"alice", 5, &out, &length);
    benchmark::DoNotOptimize(out);
    QelCodecFree(out);
  }
  state.SetItemsProcessed(state.iterations());
  QelCodecFree(scrambled);
}

// A stored password's size, then 1 MiB.
void BM_MD5Encrypt(benchmark::State& state) {
  const std::string input = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    BYTE* out = nullptr;
    DWORD length = 0;
    QelMD5Encrypt(input.data(), static_cast<DWORD>(input.size()), "0123456789", 10, &out, &length);
    benchmark::DoNotOptimize(out);
    QelCodecFree(out);
  }
  // Reports both rates: calls per second tell more for the 32-byte input, where the fixed cost of
  // a call weighs most, and bytes per second for 1 MiB.
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

}  // namespace

BENCHMARK(BM_Base64Encode);
BENCHMARK(BM_Base64Encode_EVP_EncodeBlock);
BENCHMARK(BM_URLEncode_Text);
BENCHMARK(BM_URLEncode_Binary);
BENCHMARK(BM_XMLEncode_Text);
BENCHMARK(BM_XMLEncode_Binary);
BENCHMARK(BM_XMLDecode);
BENCHMARK(BM_PasswordEncryptWithDateA);
BENCHMARK(BM_PasswordDecryptWithStringW);
// Each Arg arrives as state.range(0) and sets the input's size in bytes.
BENCHMARK(BM_MD5Encrypt)->Arg(32)->Arg(kMiB);
