#pragma once

// The engine's font catalog made Qt's: each catalog file registered with Qt's font database, and
// each catalog face name (such as "Arial") a substitute for the family its files call themselves,
// so that a QFont of a catalog face draws with the file the engine draws that face with.
namespace platform::gdi::qt {

// Registers the files of the catalog not registered yet (after the application object exists);
// returns how many of the catalog's faces Qt knows by their catalog names afterwards.
int RegisterCatalogFonts();

}  // namespace platform::gdi::qt
