#pragma once

// A module's resources: blobs compiled into the module, found by type and id as FindResourceW,
// LoadResource, LockResource and SizeofResource find them. A module gets its resources from its
// source files through suite_resources() (cmake/SuiteResources.cmake), which generates the
// static table and its registration, as a string table is registered (platform/string_table.h):
//
//   const platform::ResourceEntry kResources[] = {{2, 111, kBitmap111, sizeof kBitmap111}};
//   const platform::ModuleResourceTable g_resources(kResources);
//
// A bitmap resource (RT_BITMAP) holds what the resource compiler keeps of a BMP file: the packed
// device-independent bitmap (information header, colours, pixels) without the file header; a
// bitmap made from a PNG file holds the PNG file. Every other type holds its file as it is.
// Types and ids are numbers; a name given as text is never found.
#include <span>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_RCDATA MAKEINTRESOURCEW(10)

namespace platform {

struct ResourceEntry {
  WORD type;
  WORD id;
  const BYTE* data;  // static data of the registering module
  DWORD size;
};

class PLATFORM_API ModuleResourceTable {
 public:
  // `entries` must be static data of the registering module.
  explicit ModuleResourceTable(std::span<const ResourceEntry> entries);
  ~ModuleResourceTable();
  ModuleResourceTable(const ModuleResourceTable&) = delete;
  ModuleResourceTable& operator=(const ModuleResourceTable&) = delete;

  HMODULE Module() const { return module_; }

 private:
  HMODULE module_;
};

// Below, a null module names the main program, as on Windows.

// The resource `name` of `type` in the module; nullptr with ERROR_RESOURCE_TYPE_NOT_FOUND when the
// module has no resource of the type, ERROR_RESOURCE_NAME_NOT_FOUND when it has the type but not
// the id, ERROR_RESOURCE_DATA_NOT_FOUND when it has no resources at all.
PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data, valid while the module stays loaded; nullptr (ERROR_INVALID_HANDLE) for a
// null handle.
PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PLATFORM_API LPVOID LockResource(HGLOBAL data);
// The resource's size in bytes; 0 (ERROR_INVALID_HANDLE) for a null handle.
PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);

// A resource chain: the first module of `chain` that has the resource (a language library before
// the program it translates), or nullptr with the last error of the last module's search.
PLATFORM_API HMODULE FindResourceModule(std::span<const HMODULE> chain, LPCWSTR name, LPCWSTR type);

// The bytes of a resource of the first module of the chain that has it; empty with the last error
// of FindResourceW when none has it.
PLATFORM_API std::span<const BYTE> ResourceBytes(std::span<const HMODULE> chain, LPCWSTR name, LPCWSTR type);

}  // namespace platform

using platform::FindResourceW;
using platform::LoadResource;
using platform::LockResource;
using platform::SizeofResource;
