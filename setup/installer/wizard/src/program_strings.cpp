#include "rollout_ui/program_strings.h"

#include "platform/string_table.h"

namespace rollout {
namespace {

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
    {40006, u"The installer could not start its components."},
    {40007, u"Are you sure you want to cancel the installation?"},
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

void RegisterProgramStrings() { static const platform::ModuleStringTable table(kStrings); }

}  // namespace rollout
