#pragma once

// CLrcReader: a module's texts by id, from its localized string file where that holds them, else
// from the string tables of its resource chain (a language library set for it, then the module's
// own). All state is one open file per module, shared by every
// CLrcReader object of the module; the operations can be called without an object.
//
// The module opens its file at start-up (Open on its default path), looks texts up any number of
// times, and closes it at exit (Close; a file still open is closed when the module unloads).
// Lookups take no lock: the file is opened and closed while no other thread reads texts.
#include <string>

#include "platform/types.h"

class CLrcReader {
 public:
  virtual ~CLrcReader() = default;

  // Closes the open file, then opens `path`; true when a file is open now. A file that fails
  // leaves none open (the last error says why).
  static bool Open(LPCWSTR path);
  // The same on the module's default path.
  static bool Open(HMODULE module);
  static void Close();

  // Text `id`: from the file when it has it, else from the module's string table; false (and the
  // text left as it was) when neither has it. Without an open file the last error becomes
  // ERROR_INVALID_PARAMETER.
  static bool LoadStringTo(std::u16string& text, UINT id);
  // The same, empty when the text is missing.
  static std::u16string LoadString(UINT id);
  // Whether LoadString finds a text for `id` (the text is not kept).
  static bool HasString(UINT id);

  // A resource-only library (a program's language library) whose string table comes before the
  // module's own; nullptr: the module's alone. The caller keeps the library loaded while it is set.
  static void SetResourceModule(HMODULE module);

  // The version text of the open file ("-" without one, " !" appended once an id was missed);
  // false and an empty text only without memory.
  static bool GetVersionTo(std::u16string& text);
  static std::u16string GetVersion();

  // The module's folder with `name`'s base name and extension where it has them, else the module's
  // base name and ".lrc". Empty when the module's path cannot be had.
  static std::u16string GetDefaultPath(HMODULE module, LPCWSTR name = nullptr);
};
