/*
 * Holds the layout rectangles and English texts of the installing page and the post-install page,
 * and registers them with the string table on request. Each entry pairs a number with a string,
 * and one table serves both kinds: four comma-separated numbers place a control, anything else is
 * text to show. A number is the only link between an entry and the page that uses it, so changing
 * one here means changing its users as well.
 */
#include "rollout_ui/after_install_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

// The four numbers of a layout string are left, top, width and height. In 8083, "300,60,480,4",
// the last two cannot be a right and bottom edge, since 4 lies above 60: it is a rule 480 wide and
// 4 high.
const platform::StringTableEntry kStrings[] = {
    // The installing page: the text, tall enough to hold the list below it; frame and separators.
    {8081, u"340,78,420,420"},
    {8082, u"300,70,480,450"},
    {8083, u"300,60,480,4"},
    {8084, u"300,530,480,4"},
    // The post-install page: frame, heading, note, picture and rule, three actions with their
    // explanations, Close and Back to Top.
    {8102, u"44,95,709,410"},
    {8103, u"116,32,558,48"},
    {8104, u"116,450,558,50"},
    {8105, u"223,140,266,145"},
    {8106, u"429,244,210,2"},
    {8107, u"80,128,210,30"},
    {8108, u"429,128,210,30"},
    {8109, u"429,268,210,30"},
    {8110, u"80,168,210,70"},
    {8111, u"429,168,210,70"},
    {8112, u"429,308,210,70"},
    {8238, u"630,540,140,30"},
    {8240, u"475,540,140,30"},
    {40060, u"Installation in progress"},
    {40065,
     u"If you have installed the Printer Driver, Fax Driver, or Watch Post, you can specify the following "
     u"settings."},
    {40066, u"User Authentication"},
    {40067, u"\"Security Print\" test print"},
    {40068, u"Watchpost Settings"},
    {40069, u"Login to the machine"},
    {40070, u"Print the Security Print to confirm the printer or setting condition is OK."},
    {40071, u"Configure the Watchpost settings."},
    {40072,
     u"The security print test page data was sent.\nLog in at the machine and print the page from its "
     u"\"Security Print\" tab."},
    {40073,
     u"The security print test page could not be sent.\nThe computer may be short of resources, or the cable "
     u"may not be connected."},
    {40074, u"The watch post setting is completed."},
    {40183, u"Back to Top"},
    {kTextMsiEngineFailed,
     u"The Windows Installer engine could not be installed, so the software cannot be installed.\nInstall "
     u"Windows Installer and start the installation again."},
    {kTextMonitorFailed, u"The watch post setting failed (exit code %d)."},
    {50050, u"Machine Web Page"},
};

}  // namespace

// The function-local static is built on the first call and lives until the program ends, so
// repeated calls add nothing.
void RegisterAfterInstallStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
