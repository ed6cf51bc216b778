#include "rollout_ui/first_page_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

// The top menu's and the licence page's layout strings and texts, in English.
const platform::StringTableEntry kStrings[] = {
    // The top menu: the menu buttons, Exit, the opening animation in the description area, the
    // language and model lists with their labels and separators.
    {8022, u"40,100,200,54"},
    {8023, u"40,164,200,54"},
    {8024, u"40,228,200,54"},
    {8025, u"630,540,140,30"},
    {8032, u"387,95,366,410"},
    {8220, u"387,95,366,410"},
    {8026, u"40,392,200,20"},
    {8027, u"40,456,200,20"},
    {8028, u"40,380,200,2"},
    {8029, u"40,520,200,2"},
    {8030, u"40,414,200,26"},
    {8031, u"40,478,200,26"},
    // The licence page.
    {8033, u"20,540,140,30"},
    {8034, u"475,540,140,30"},
    {8035, u"630,540,140,30"},
    {8036, u"330,540,140,30"},
    {8037, u"30,31,32,32"},
    {8038, u"20,64,760,4"},
    {8039, u"20,528,760,4"},
    {8040, u"20,70,760,450"},
    {8041, u"30,80,740,430"},
    {8042, u"72,31,700,32"},
    {40013, u"Exit"},
    {40015, u"I agree"},
    {40016, u"I disagree"},
    {40017, u"Readme"},
    {40035, u"Install Drivers"},
    {40036, u"Machine Settings\r\n(for Administrator)"},
    {40037, u"Manual"},
    {40038, u"Select Language"},
    {40039, u"Select Model"},
    {40040, u"Installs the drivers and utilities of the selected machine on this computer."},
    {40041, u"Opens the settings of the machine in your web browser. For the machine's administrator."},
    {40042, u"Shows the manuals of the selected machine."},
    {40043, u"Please read the following license agreement carefully."},
    {40169,
     u"Your system is currently set to a screen resolution of 800x600 or less. \r\nBetter display results can "
     u"be achieved if you set your screen resolution to 1024x768 or higher."},
    {40172, u"Setup Already Running"},
    {40173, u"Can't launch setup program."},
};

}  // namespace

void RegisterFirstPageStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
