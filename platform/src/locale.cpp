/*
 * Answers Windows locale queries for the country code and the measurement system, and finds
 * language IDs. Registry values come first where they apply, then the C library's locale as the
 * environment sets it. Both GetLocaleInfo calls run CheckBuffer, LocaleInfo and CopyValue in that
 * order and differ only in the character type they return. Language IDs come from the kLanguages
 * table, with US English when nothing matches.
 */
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/registry_key.h"
#include "platform/text.h"

namespace platform {
namespace {

// The C library's locale of one category, as the environment names it.
class EnvironmentLocale {
 public:
  explicit EnvironmentLocale(int mask) : locale_(::newlocale(mask, "", nullptr)) {}
  ~EnvironmentLocale() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  // The destructor frees locale_, so a copy would free the same locale twice.
  EnvironmentLocale(const EnvironmentLocale&) = delete;
  EnvironmentLocale& operator=(const EnvironmentLocale&) = delete;

  // The item's value, valid while this object lives; nullptr when the environment names no locale
  // the C library has.
  const char* Item(nl_item item) const { return locale_ != nullptr ? ::nl_langinfo_l(item, locale_) : nullptr; }

 private:
  locale_t locale_;
};

// Gives the environment's answer as decimal text. A missing locale or a prefix that does not start
// with a number leaves the code at 0, so the result is "0" rather than a failure; a prefix of "49"
// gives "49".
std::u16string LocaleValue(LCTYPE type) {
  if (type == LOCALE_ICOUNTRY) {
    const EnvironmentLocale telephone(LC_TELEPHONE_MASK);
    const char* prefix = telephone.Item(_NL_TELEPHONE_INT_PREFIX);
    int code = 0;
    if (prefix != nullptr) std::from_chars(prefix, prefix + std::strlen(prefix), code);
    return Utf8ToWide(std::to_string(code));
  }
  // LC_MEASUREMENT: 1 metric, 2 US; the item's first byte is the number.
  const EnvironmentLocale locale(LC_MEASUREMENT_MASK);
  const char* measurement = locale.Item(_NL_MEASUREMENT_MEASUREMENT);
  // Windows counts the other way round: "0" is metric and "1" is US. A missing locale therefore
  // counts as metric.
  return measurement != nullptr && measurement[0] == 2 ? u"1" : u"0";
}

// False when the key or the value cannot be read, which makes LocaleInfo fall back to the
// environment.
bool UserValue(LCTYPE type, std::u16string& value) {
  RegistryKey key;
  return key.Open(HKEY_CURRENT_USER, u"Control Panel\\International") == ERROR_SUCCESS &&
         key.ReadString(type == LOCALE_ICOUNTRY ? u"iCountry" : u"iMeasure", value) == ERROR_SUCCESS;
}

// The value, or false with the last error set.
bool LocaleInfo(LCID locale, LCTYPE type, std::u16string& value) {
  // The flag shares the word with the type, so it is taken out before the type is compared; left
  // in, it would make a valid type look unknown.
  const bool userOverride = (type & LOCALE_NOUSEROVERRIDE) == 0;
  type &= ~LOCALE_NOUSEROVERRIDE;
  if (type != LOCALE_ICOUNTRY && type != LOCALE_IMEASURE) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  // Locale 0 is handled like the user default. A specific language's locale is refused, because
  // the values come from this user or this environment only.
  if (locale != LOCALE_USER_DEFAULT && locale != 0 && locale != LOCALE_SYSTEM_DEFAULT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The user's registry value is read only when the caller allows overrides and does not ask for
  // the system default. In the other cases, or when that read fails, the environment decides.
  if (!(userOverride && locale != LOCALE_SYSTEM_DEFAULT && UserValue(type, value))) value = LocaleValue(type);
  return true;
}

struct LanguageName {
  const char* name;  // language, or language and territory; a language's first row is its main one
  LANGID id;
};

// Size 0 asks only for the needed length, so a null buffer is accepted with it; a negative size is
// refused.
bool CheckBuffer(const void* data, int size) {
  if (size >= 0 && (size == 0 || data != nullptr)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// GetLocaleInfo's copy: the value with its NUL, or with `size` 0 the characters it needs.
template <class Char>
int CopyValue(std::basic_string_view<Char> value, Char* data, int size) {
  // The count includes the NUL: "49" needs 3. With size 2 the call returns 0 and leaves the buffer
  // untouched.
  const int needed = static_cast<int>(value.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(value.begin(), value.end(), data);
  data[value.size()] = 0;
  return needed;
}

// Order matters, because LangIdOfLocaleName takes the first row that matches a language: "de"
// finds de_DE before de_CH. A new territory goes below its language's main row.
constexpr LanguageName kLanguages[] = {
    {"af_ZA", 0x0436}, {"ar_SA", 0x0401}, {"ar_EG", 0x0C01}, {"be_BY", 0x0423}, {"bg_BG", 0x0402}, {"bn_IN", 0x0445},
    {"ca_ES", 0x0403}, {"cs_CZ", 0x0405}, {"da_DK", 0x0406}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"el_GR", 0x0408}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09},
    {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en_SG", 0x4809},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CO", 0x240A}, {"es_CL", 0x340A}, {"es_US", 0x540A},
    {"et_EE", 0x0425}, {"eu_ES", 0x042D}, {"fa_IR", 0x0429}, {"fi_FI", 0x040B}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"gl_ES", 0x0456}, {"he_IL", 0x040D}, {"hi_IN", 0x0439},
    {"hr_HR", 0x041A}, {"hu_HU", 0x040E}, {"hy_AM", 0x042B}, {"id_ID", 0x0421}, {"is_IS", 0x040F}, {"it_IT", 0x0410},
    {"it_CH", 0x0810}, {"ja_JP", 0x0411}, {"ka_GE", 0x0437}, {"kk_KZ", 0x043F}, {"ko_KR", 0x0412}, {"lt_LT", 0x0427},
    {"lv_LV", 0x0426}, {"mk_MK", 0x042F}, {"ms_MY", 0x043E}, {"nb_NO", 0x0414}, {"nn_NO", 0x0814}, {"no_NO", 0x0414},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"pl_PL", 0x0415}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"ro_RO", 0x0418},
    {"ru_RU", 0x0419}, {"sk_SK", 0x041B}, {"sl_SI", 0x0424}, {"sq_AL", 0x041C}, {"sr_RS", 0x281A}, {"sv_SE", 0x041D},
    {"sv_FI", 0x081D}, {"sw_KE", 0x0441}, {"ta_IN", 0x0449}, {"th_TH", 0x041E}, {"tr_TR", 0x041F}, {"uk_UA", 0x0422},
    {"ur_PK", 0x0420}, {"vi_VN", 0x042A}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
    {"zh_MO", 0x1404},
};
constexpr LANGID kEnglishUs = 0x0409;

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  std::u16string value;
  if (!CheckBuffer(data, size) || !LocaleInfo(locale, type, value)) return 0;
  return CopyValue<WCHAR>(value, data, size);
}

// The text is converted before it is measured, so the size and the result count bytes of the ANSI
// text and not UTF-16 units.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
  std::u16string value;
  if (!CheckBuffer(data, size) || !LocaleInfo(locale, type, value)) return 0;
  return CopyValue<char>(WideToAnsi(value), data, size);
}

// Returns 0 when there is no usable code. A result of 1 from GetLocaleInfoW means an empty value
// with just its NUL, so it is treated like a failure.
int UserCountryCode() {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 1) return 0;
  int code = 0;
  for (const WCHAR* c = text; *c != 0; ++c) {
    // The limit is tested before the next digit is added: 99999 may still grow to 999999, but a
    // digit after that gives 0. This keeps the multiplication far from overflowing an int.
    if (*c < u'0' || *c > u'9' || code > 99999) return 0;
    code = code * 10 + (*c - u'0');
  }
  return code;
}

// Drops the encoding and modifier, then tries the full name and after it the language alone.
// "de_CH.UTF-8" becomes "de_CH" and gives 0x0807; "de_XX" has no row, so "de" gives 0x0407. "C"
// matches nothing and gives US English, as does null.
LANGID LangIdOfLocaleName(const char* name) {
  if (name == nullptr) return kEnglishUs;
  std::string_view text(name);
  text = text.substr(0, text.find_first_of(".@"));
  const std::string_view language = text.substr(0, text.find('_'));
  const auto* row = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                 [text](const LanguageName& r) { return std::string_view(r.name) == text; });
  if (row == std::end(kLanguages))
    row = std::find_if(std::begin(kLanguages), std::end(kLanguages), [language](const LanguageName& r) {
      return std::string_view(r.name).substr(0, std::string_view(r.name).find('_')) == language;
    });
  return row != std::end(kLanguages) ? row->id : kEnglishUs;
}

// The registry holds the ID as hexadecimal text, so "0409" reads as 0x0409. Trailing characters,
// an empty text, zero or a number beyond 16 bits are rejected, and the name of the environment's
// message locale is used instead.
LANGID GetSystemDefaultLangID() {
  RegistryKey key;
  std::u16string value;
  if (key.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language") == ERROR_SUCCESS &&
      key.ReadString(u"Default", value) == ERROR_SUCCESS) {
    const std::string digits = WideToUtf8(value);
    LANGID id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && id != 0) return id;
  }
  const EnvironmentLocale messages(LC_MESSAGES_MASK);
  return LangIdOfLocaleName(messages.Item(_NL_LOCALE_NAME(LC_MESSAGES)));
}

}  // namespace platform
