// The installed products and components of the platform's store, as Windows Installer answers them.
#include <filesystem>
#include <string>
#include <vector>

#include "answer.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/installed_products.h"
#include "platform/msi.h"
#include "platform/text.h"

namespace {

// A product or component code with its NUL fits 39 characters.
constexpr std::size_t kCodeChars = 39;

// The functions that answer a UINT hand this to GuardExport; MsiGetComponentPathW needs
// FailedState instead, because its result is an INSTALLSTATE.
UINT Failed() noexcept { return 1627; }  // ERROR_FUNCTION_FAILED
INSTALLSTATE FailedState() noexcept { return INSTALLSTATE_UNKNOWN; }

// A null code matches nothing; it is tested first because a string view must not be built from a
// null pointer.
bool SameCode(std::u16string_view a, LPCWSTR b) { return b && platform::CompareNoCase(a, b) == 0; }

// The first match in store order wins. The result points into the caller's vector, so the vector
// must outlive it unchanged; callers therefore keep the store in a named local and don't pass a
// temporary.
const platform::InstalledProduct* FindProduct(const std::vector<platform::InstalledProduct>& products, LPCWSTR code) {
  for (const auto& product : products) {
    if (SameCode(product.productCode, code)) return &product;
  }
  return nullptr;
}

// Every component code once, in the order of the products and their components.
std::vector<std::u16string> AllComponents(const std::vector<platform::InstalledProduct>& products) {
  std::vector<std::u16string> codes;
  for (const auto& product : products) {
    for (const auto& component : product.components) {
      bool listed = false;
      // Codes that differ only in case count as one, and the first spelling met is kept. Products
      // {P1} with {C1} and {C2}, and {P2} with {C1}, give {C1}, {C2}.
      for (const auto& code : codes) listed = listed || platform::CompareNoCase(code, component.code) == 0;
      if (!listed) codes.push_back(component.code);
    }
  }
  return codes;
}

// A code into a buffer of 39 characters.
UINT AnswerCode(const std::u16string& code, LPWSTR buffer) {
  // 38 characters and the NUL just fill the buffer, the length of a GUID in braces. A longer code
  // is refused here, because these callers give no length and could not act on a request for more
  // room.
  if (code.size() >= kCodeChars) return ERROR_INVALID_DATA;
  DWORD length = kCodeChars;
  return msi::Answer(code, buffer, &length);
}

}  // namespace

SUITE_EXPORT UINT MsiEnumProductsW(DWORD index, LPWSTR productCode) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!productCode) return ERROR_INVALID_PARAMETER;
        // The store is read anew at each call, so an index is a place in the list as it stands
        // now. With two products, 0 and 1 answer and 2 ends the enumeration; a removal between
        // calls moves the later ones down.
        const auto products = platform::ReadInstalledProducts();
        if (index >= products.size()) return ERROR_NO_MORE_ITEMS;
        return AnswerCode(products[index].productCode, productCode);
      },
      Failed);
}

SUITE_EXPORT UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, DWORD* length) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!product || !*product || !property) return ERROR_INVALID_PARAMETER;
        const auto products = platform::ReadInstalledProducts();
        const platform::InstalledProduct* found = FindProduct(products, product);
        if (!found) return ERROR_UNKNOWN_PRODUCT;
        // The values are references into products, which lives until the lambda returns, so no
        // text is copied to build the table.
        const struct {
          const char16_t* name;
          const std::u16string& value;
        } properties[] = {{u"Language", found->language},    {u"VersionString", found->version},
                          {u"LocalPackage", found->package}, {u"InstalledProductName", found->name},
                          {u"Publisher", found->publisher},  {u"InstallLocation", found->installLocation}};
        for (const auto& known : properties) {
          // Property names must match exactly, case included, unlike product codes.
          if (std::u16string_view(property) == known.name) return msi::Answer(known.value, value, length);
        }
        return ERROR_UNKNOWN_PROPERTY;
      },
      Failed);
}

SUITE_EXPORT UINT MsiEnumComponentsW(DWORD index, LPWSTR componentCode) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!componentCode) return ERROR_INVALID_PARAMETER;
        // The list holds copies of the codes, so the vector of products may be a temporary here.
        const auto codes = AllComponents(platform::ReadInstalledProducts());
        if (index >= codes.size()) return ERROR_NO_MORE_ITEMS;
        return AnswerCode(codes[index], componentCode);
      },
      Failed);
}

SUITE_EXPORT UINT MsiGetProductCodeW(LPCWSTR component, LPWSTR productCode) {
  return platform::GuardExport(
      [&]() -> UINT {
        if (!component || !*component || !productCode) return ERROR_INVALID_PARAMETER;
        // The range keeps the returned vector alive for the whole loop. A component that several
        // products share answers with the first of them in store order.
        for (const auto& product : platform::ReadInstalledProducts()) {
          for (const auto& listed : product.components) {
            if (SameCode(listed.code, component)) return AnswerCode(product.productCode, productCode);
          }
        }
        return ERROR_UNKNOWN_COMPONENT;
      },
      Failed);
}

SUITE_EXPORT INSTALLSTATE MsiGetComponentPathW(LPCWSTR product, LPCWSTR component, LPWSTR path, DWORD* length) {
  return platform::GuardExport(
      [&]() -> INSTALLSTATE {
        // A path buffer needs its length, but a null path is let through, so a caller can ask for
        // the state and the length alone.
        if (!product || !component || (path && !length)) return INSTALLSTATE_INVALIDARG;
        const auto products = platform::ReadInstalledProducts();
        const platform::InstalledProduct* found = FindProduct(products, product);
        if (!found) return INSTALLSTATE_UNKNOWN;
        for (const auto& listed : found->components) {
          // Only the named product's components are searched; one that only another product lists
          // ends as INSTALLSTATE_UNKNOWN.
          if (!SameCode(listed.code, component)) continue;
          // A short buffer is reported before the disk is looked at, so whether the file is there
          // shows only once the path fits.
          if (msi::Answer(listed.keyPath, path, length) == ERROR_MORE_DATA) return INSTALLSTATE_MOREDATA;
          std::error_code error;
          // With an error code, exists does not throw on a file system error but answers false, so
          // a path that cannot be examined counts as absent.
          return std::filesystem::exists(platform::WideToUtf8(listed.keyPath), error) ? INSTALLSTATE_LOCAL
                                                                                      : INSTALLSTATE_ABSENT;
        }
        return INSTALLSTATE_UNKNOWN;
      },
      FailedState);
}
