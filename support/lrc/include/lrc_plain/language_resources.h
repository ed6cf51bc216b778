#pragma once

// A data source's texts by id: from the localized string file beside the module, then from its
// resource library (the module's name with "r" appended), then from the module's string table.
// The open file and the library are process-wide state of the module that links this.
#include "lrc_plain/lrc_plain.h"
#include "platform/types.h"

namespace lrc_plain {

// Frees what is loaded, then opens "<folder>/<name>.lrc" and loads "<folder>/<name>r.dll" beside
// `module`; either may be missing, which is no error.
void LoadLanguageResources(HMODULE module);
void FreeLanguageResources();

// Text `id` in the ANSI code page, cut to `bufferSize` - 1 bytes and NUL-terminated; the first
// source that gives at least one character wins. Returns its length, 0 when no source has it
// (the string table of `module` is skipped when it is null).
int LoadLocalizedString(HMODULE module, UINT id, LPSTR buffer, int bufferSize);

// The loaded resources, null when missing: the open file (for its version text) and the library.
LrcFile* LanguageFile();
HMODULE LanguageResourceLibrary();

}  // namespace lrc_plain
