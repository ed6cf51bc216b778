/*
 * Supplies the English names and descriptions of the installable modules as a string table keyed
 * by ID. RegisterModuleStrings sets the table up; other code then refers to a text by its number,
 * in the way the choice page takes name and description IDs from the module list.
 */
#include "rollout_ui/module_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

// From 40098 to 40175 a name has an even ID and its description the odd one after it, as with
// 40104 for the scanner driver and 40105 for its text. The IDs have gaps, and the confirmation
// pages use 40156 to 40162 inside one of them, so a new entry must not take those. Long texts are
// written as several literals that the compiler joins as they stand, so the blank that ends a
// piece is part of the text.
const platform::StringTableEntry kStrings[] = {
    {40021, u"<Recommended>"},
    {40022, u"<Optional>"},
    {40098, u"GDI Printer Driver"},
    {40099, u"Windows standard printer driver."},
    {40100, u"PCL 6 Printer Driver"},
    {40101, u"This is a printer driver for PCL6 emulation."},
    {40102, u"PCL5e Printer Driver"},
    {40103, u"This is a printer driver for PCL5e emulation."},
    {40104, u"Scanner Driver"},
    {40105, u"The driver software imports scanned documents with the TWAIN application."},
    {40106, u"Fax Driver"},
    {40107, u"The driver software sends the documents made in the  Windows application from a computer to fax/e-mail."},
    {40108, u"Utilities"},
    {40109, u" "},
    {40110, u"Watchpost"},
    {40111,
     u"When receiving new document(s) or the sending job is completed, it displays a message(s). You can print or "
     u"save the documents via Watch Post."},
    {40112, u"Copy Relay"},
    {40113, u"Scanned color image can be printed via network color printer."},
    {40114, u"GDI Printer / Scanner Driver"},
    {40115, u"GDI Printer Driver and TWAIN scanner driver will be installed."},
    {40116, u"PCL5e Printer / Scanner Driver"},
    {40117, u"PCL 5e Printer Driver and TWAIN scanner driver will be installed."},
    {40118, u"PCL6 Printer / Scanner Driver"},
    {40119, u"PCL 6 Printer Driver and TWAIN scanner driver will be installed."},
    {40120, u"XPS Direct Print Application"},
    {40121, u"XPS file can be printed without using any application."},
    {40122, u"PDF Direct Print Application"},
    {40123, u"PDF file can be printed without using any application."},
    {40124, u"Leafwright"},
    {40125, u"This program is used to customize cover pages for fax and Internet fax transmissions."},
    {40126, u"Sheetcast"},
    {40127,
     u"Document(s) made in a Windows application(s) can be saved as TIFF file(s).  This data can be attached to the "
     u"internet fax mail."},
    {40146, u"PS Printer Driver"},
    {40147, u"This is a printer driver for PostScript 3 emulation."},
    {40148, u"XPS Printer Driver"},
    {40149,
     u"This is a printer driver for printing by the application software developed for Windows Vista or later "
     u"version."},
    {40150, u"PS Printer / Scanner Driver"},
    {40151, u"PS3 Printer Driver and TWAIN scanner driver will be installed."},
    {40152, u"XPS Printer / Scanner Driver"},
    {40153, u"XPS Printer Driver and TWAIN scanner driver will be installed."},
    {40174, u"Page Mill"},
    {40175,
     u"Scanned images can be stored on a computer file format that you specify. (To be used with a local "
     u"connection, you must install the scanner driver.)"},
    {40176, u"More"},
};

}  // namespace

// The static table is built on the first call and later calls do nothing, so several callers may
// each ask for it. It then lives until the program ends.
void RegisterModuleStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
