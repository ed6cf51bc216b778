/*
 * Holds the program's built-in string table, in which layout rectangles and English texts share
 * one range of ids. Rectangles are stored as text so that they can be looked up like any other
 * string and parsed by the code that places the controls. RegisterProgramStrings makes the table
 * available, and it must run before the first lookup that depends on it; the CRolloutApp
 * constructor does this.
 */
#include "rollout_ui/program_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

// A layout string gives left, top, width and height. Back at "330,540,140,30" thus ends at 470,
// five units before Next at 475. Blanks after a comma are allowed, and TopKey skips them. Ids need
// not be in order, as 8239 among the connection page's entries shows, but each must be unique.
// Pages refer to these ids from their control tables, so changing one here means changing those
// tables too.
const platform::StringTableEntry kStrings[] = {
    {8001, u"0,0, 800,600"},
    // The step panel: caption, six steps, five connectors.
    {8009, u"61,75,225,25"},
    {8010, u"61,105,210,38"},
    {8011, u"61,174,210,44"},
    {8012, u"61,243,210,42"},
    {8013, u"61,314,210,39"},
    {8014, u"61,383,210,38"},
    {8015, u"61,450,210,38"},
    {8016, u"166,158,16,12"},
    {8017, u"166,227,16,12"},
    {8018, u"166,296,16,12"},
    {8019, u"166,365,16,12"},
    {8020, u"166,435,16,12"},
    {8021, u"387, 95, 366, 410"},
    // The Back, Next and Cancel buttons of the pages.
    {8002, u"330,540,140,30"},
    {8003, u"475,540,140,30"},
    {8004, u"630,540,140,30"},
    // The connection page.
    {8043, u"300,70,480,450"},
    {8044, u"300,60,480,4"},
    {8045, u"300,530,480,4"},
    {8046, u"340,150,400,24"},
    {8047, u"340,300,400,24"},
    {8048, u"300,72,32,32"},
    {8049, u"600,380,160,120"},
    {8050, u"365,180,400,60"},
    {8051, u"365,330,400,60"},
    {8052, u"340,78,420,40"},
    {8239, u"365,400,220,24"},
    // The installation type page.
    {8053, u"300,70,480,450"},
    {8054, u"340,150,400,24"},
    {8055, u"340,300,400,24"},
    {8056, u"300,60,480,4"},
    {8057, u"300,530,480,4"},
    {8058, u"600,380,160,120"},
    {8059, u"365,180,400,60"},
    {8060, u"365,330,400,60"},
    {8061, u"300,72,32,32"},
    {8062, u"340,78,420,40"},
    {40006, u"The installer could not start its components."},
    {40007, u"Are you sure you want to cancel the installation?"},
    {40009, u"< Back"},
    {40010, u"Next >"},
    {40011, u"Cancel"},
    {40044, u"Select how the machine is connected to this computer."},
    {40045, u"Local (connected via USB)"},
    {40046, u"Network (connected via LAN cable)"},
    {40047, u"The machine is connected to this computer with a USB cable."},
    {40048, u"The machine is connected to the network with a LAN cable."},
    {40049, u"This system cannot use a machine connected via USB."},
    {40050, u"Select the type of installation."},
    {40051, u"Typical Installation (Recommended)"},
    {40052, u"Custom Installation"},
    {40053, u"Installs the software most users need."},
    {40054, u"Lets you choose the software to install."},
    {40024, u"Installation Status"},
    {40025, u"Driver Selection"},
    {40026, u"Setup"},
    {40027, u"Confirmation"},
    {40028, u"Progress Status"},
    {40029, u"Connection"},
    {40030, u"Installation Complete"},
    {40167, u"File names cannot be empty"},
    {40168, u"A name cannot contain any of the following characters: \\ / : * ? \" < > |"},
    {50000, u"Installer"},
};

}  // namespace

// The static local registers the table on the first call and keeps it until the program ends.
// Further calls do nothing.
void RegisterProgramStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
