// The password scramble exports. The W forms convert their texts to UTF-8, do the work of the A
// forms and convert the result back to UTF-16.
#include <cstring>

#include "code_page.h"
#include "export_guard.h"
#include "heap_block.h"
#include "password_codec.h"
#include "platform/text.h"
#include "scramble_settings.h"
#include "tavcodec/tavcodec.h"

namespace {

using namespace qelcodec;

// Asks for the current settings on every call, so the key follows them and is not kept here. A
// ScrambleSettingsFailure matches none of the specific handlers in ResultOfFailure and ends as
// QELCODEC_ERROR.
ScrambleKey KeyOf(ScrambleForm form, std::string_view keyText) {
  return DeriveScrambleKey(CurrentScrambleSettings(), form, keyText);
}

// Copies size() + 1 bytes, so the terminator behind c_str() comes along and zero bytes inside the
// text survive. An empty text still gets a one-byte block, with length 0.
HeapText<char> ToHeapText(const std::string& text) {
  HeapText<char> heap;
  heap.block = AllocateBlock<char>(text.size() + 1);
  std::memcpy(heap.block.get(), text.c_str(), text.size() + 1);
  heap.length = text.size();
  return heap;
}

// The password is judged before the key is built: an invalid one is refused whatever the key.
HeapText<char> Scramble(ScrambleForm form, std::string_view password, std::string_view keyText) {
  RequireValidPassword(password);
  return ToHeapText(ScramblePassword(password, KeyOf(form, keyText)));
}

// Here the key comes first, so a failure to derive it is reported before the scrambled text is
// looked at.
HeapText<char> Unscramble(ScrambleForm form, std::string_view scrambled, std::string_view keyText) {
  const ScrambleKey key = KeyOf(form, keyText);
  return ToHeapText(UnscramblePassword(scrambled, key));
}

using Work = HeapText<char> (*)(ScrambleForm, std::string_view, std::string_view);

// Common body of the A exports: `work` picks the direction and `form` the way the key is derived.
// Texts are passed as pointer and length, so they need no terminator.
int RunA(Work work, ScrambleForm form, const char* text, DWORD textLength, const char* key, DWORD keyLength,
         char** output, DWORD* outputLength) {
  // Done ahead of the guard so that a failing call also leaves length 0. The null test is needed
  // because the arguments have not been checked yet.
  if (outputLength != nullptr) *outputLength = 0;
  return RunGuarded([&] {
    CheckArguments(text, textLength, output, outputLength);
    CheckArguments(key, keyLength, output, outputLength);
    HeapText<char> result = work(form, {text, textLength}, {key, keyLength});
    // Handing over is the last step, so a throw from the work leaves *output untouched. Moving the
    // block does not disturb result.length, a separate member.
    HandOver(std::move(result.block), result.length, output, outputLength);
    return QELCODEC_SUCCESS;
  });
}

// Lengths change unit on the way: UTF-16 units in, bytes around the work, UTF-16 units out. One
// U+00E9 is 1 unit but 2 bytes, so each step uses the length of its own HeapText.
int RunW(Work work, ScrambleForm form, const WCHAR* text, DWORD textLength, const WCHAR* key, DWORD keyLength,
         WCHAR** output, DWORD* outputLength) {
  if (outputLength != nullptr) *outputLength = 0;
  return RunGuarded([&] {
    CheckArguments(text, textLength, output, outputLength);
    CheckArguments(key, keyLength, output, outputLength);
    // A UTF-16 password is valid exactly when its UTF-8 form is, so the A work judges it.
    const HeapText<char> utf8Text = WideToMultiByte(CP_UTF8, 0, {text, textLength});
    // The work sees the key as UTF-8 bytes, while RunA passes the caller's bytes unchanged. For
    // U+00E9 that is C3 A9 here, but E9 from an A caller using code page 1252; the two forms see
    // the same bytes for ASCII keys.
    const HeapText<char> utf8Key = WideToMultiByte(CP_UTF8, 0, {key, keyLength});
    const HeapText<char> result = work(form, utf8Text.view(), utf8Key.view());
    // An empty password too comes back as a text: one zero unit.
    HeapText<WCHAR> wide = MultiByteToWide(CP_UTF8, 0, result.view());
    HandOver(std::move(wide.block), wide.length, output, outputLength);
    return QELCODEC_SUCCESS;
  });
}

// Returns the verdict of CheckPassword itself as the result code. The units are judged as they
// come, without the UTF-8 conversion of RunW.
template <class Unit>
int CheckGuarded(const Unit* password, DWORD length) {
  return RunGuarded([&] {
    // A null pointer with length 0 counts as an empty password. Otherwise the exception falls to
    // the last handler of ResultOfFailure and gives QELCODEC_ERROR, distinct from the password
    // verdicts 31 and 32.
    if (password == nullptr && length != 0) throw std::invalid_argument("null password");
    return CheckPassword(std::basic_string_view<Unit>(password, length));
  });
}

}  // namespace

SUITE_EXPORT int QelPasswordEncryptWithDateA(const char* password, DWORD passwordLength, const char* dateText,
                                             DWORD dateLength, char** output, DWORD* outputLength) {
  return RunA(Scramble, ScrambleForm::Date, password, passwordLength, dateText, dateLength, output, outputLength);
}

SUITE_EXPORT int QelPasswordEncryptWithDateW(const WCHAR* password, DWORD passwordLength, const WCHAR* dateText,
                                             DWORD dateLength, WCHAR** output, DWORD* outputLength) {
  return RunW(Scramble, ScrambleForm::Date, password, passwordLength, dateText, dateLength, output, outputLength);
}

// Differs from the date export only in the form, which enters the key derivation together with the
// key text.
SUITE_EXPORT int QelPasswordEncryptWithStringA(const char* password, DWORD passwordLength, const char* keyText,
                                               DWORD keyLength, char** output, DWORD* outputLength) {
  return RunA(Scramble, ScrambleForm::String, password, passwordLength, keyText, keyLength, output, outputLength);
}

SUITE_EXPORT int QelPasswordEncryptWithStringW(const WCHAR* password, DWORD passwordLength, const WCHAR* keyText,
                                               DWORD keyLength, WCHAR** output, DWORD* outputLength) {
  return RunW(Scramble, ScrambleForm::String, password, passwordLength, keyText, keyLength, output, outputLength);
}

// Has to be given the form and key text used for scrambling, since both go into the key.
SUITE_EXPORT int QelPasswordDecryptWithDateA(const char* scrambled, DWORD scrambledLength, const char* dateText,
                                             DWORD dateLength, char** output, DWORD* outputLength) {
  return RunA(Unscramble, ScrambleForm::Date, scrambled, scrambledLength, dateText, dateLength, output, outputLength);
}

SUITE_EXPORT int QelPasswordDecryptWithDateW(const WCHAR* scrambled, DWORD scrambledLength, const WCHAR* dateText,
                                             DWORD dateLength, WCHAR** output, DWORD* outputLength) {
  return RunW(Unscramble, ScrambleForm::Date, scrambled, scrambledLength, dateText, dateLength, output, outputLength);
}

SUITE_EXPORT int QelPasswordDecryptWithStringA(const char* scrambled, DWORD scrambledLength, const char* keyText,
                                               DWORD keyLength, char** output, DWORD* outputLength) {
  return RunA(Unscramble, ScrambleForm::String, scrambled, scrambledLength, keyText, keyLength, output, outputLength);
}

SUITE_EXPORT int QelPasswordDecryptWithStringW(const WCHAR* scrambled, DWORD scrambledLength, const WCHAR* keyText,
                                               DWORD keyLength, WCHAR** output, DWORD* outputLength) {
  return RunW(Unscramble, ScrambleForm::String, scrambled, scrambledLength, keyText, keyLength, output, outputLength);
}

// Hands over no block, so the caller has nothing to free.
SUITE_EXPORT int QelIsValidPasswordA(const char* password, DWORD length) { return CheckGuarded(password, length); }

SUITE_EXPORT int QelIsValidPasswordW(const WCHAR* password, DWORD length) { return CheckGuarded(password, length); }
