#include "rollout_ui/install_page_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

// A local page takes its network twin's positions.
const platform::StringTableEntry kStrings[] = {
    // The frame and its rules on the pages with a step panel.
    {8121, u"300,70,480,450"},
    {8122, u"300,60,480,4"},
    {8123, u"300,530,480,4"},
    // Headings: a short one over controls, a tall one alone.
    {8114, u"320,80,440,40"},
    {8126, u"320,100,440,120"},
    // The device address page.
    {8115, u"320,125,440,60"},
    {8116, u"320,220,200,26"},
    {8117, u"520,220,16,26"},
    {8118, u"536,220,80,26"},
    {8119, u"640,218,90,30"},
    {8120, u"320,270,440,24"},
    {8124, u"320,200,440,2"},
    {8125, u"320,310,440,2"},
    // The installation folder pages.
    {8127, u"320,150,440,24"},
    {8128, u"320,180,310,26"},
    {8129, u"640,178,90,30"},
    // The program folder pages.
    {8130, u"320,130,440,24"},
    {8131, u"320,155,440,26"},
    {8132, u"320,195,440,24"},
    {8133, u"320,220,440,280"},
    // The driver and utility lists: their title and its icon.
    {8134, u"340,78,420,40"},
    {8135, u"300,72,32,32"},
    // The machine settings page.
    {8186, u"60,180,680,2"},
    {8187, u"60,330,680,2"},
    {8188, u"100,220,200,26"},
    {8189, u"440,218,90,30"},
    {8190, u"580,218,90,30"},
    {8191, u"60,80,680,40"},
    {8192, u"60,125,680,50"},
    {8193, u"40,60,720,4"},
    {8194, u"60,270,680,40"},
    {8195, u"40,530,720,4"},
    {8218, u"316,220,80,26"},
    {8219, u"300,220,16,26"},
    {40008, u"Please select the item you want to install."},
    {40012, u"Finish"},
    {40018, u"Search"},
    {40019, u"Browse"},
    {40020, u"Display"},
    {40055, u"Enter the IP address and HTTP port number."},
    {40056,
     u"If you don't know the IP address and HTTP port number, press [Search] to search machines connected to the "
     u"network."},
    {40057, u"Create the shortcut to Deskharbor"},
    {40075, u"Specify the location to perform the installation."},
    {40076, u"Installation Folder"},
    {40077, u"Select the program folder."},
    {40078, u"Program Folder"},
    {40079, u"Existing Folders"},
    {40092, u"Specify the location to perform the installation."},
    {40093, u"Installation Folder"},
    {40094, u"Enter the IP address and HTTP port number of the machine."},
    {40095, u"Press [Display] to open the machine's settings in your web browser."},
    {40154, u"Installation Complete."},
    {40157, u"The latest version software is already installed."},
    {40166, u"The Address is not valid.  Please enter a valid address and try again."},
    {40177, u"Select the program folder."},
    {40178, u"Program Folder"},
    {40179, u"Existing Folders"},
    {40183, u"Back to Top"},
};

}  // namespace

void RegisterInstallPageStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
