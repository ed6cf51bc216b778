// The rules between the installed-option check boxes of the Device Options page.
#include "qx71xpui/setting_rules.h"
#include "setting_rules_groups.h"

namespace qx71xpui {

using namespace rules;

namespace {

// Copies the record's groups before running the body and compares them afterwards, so the result
// is 1 only for a net change. Writing a value that is already there returns 0, as does a null
// record, for which the body never runs.
template <class Body>
INT OptionsChanged(RuleRecord record, Body&& body) {
  if (!record) return 0;
  const GroupCopy before(record);
  body(record.Options());
  return GroupCopy(record) == before ? 0 : 1;
}

}  // namespace

// Reads Cassette3 from the record, so the new state has to be stored before the call, as
// ApplyOptionClick does. Switching it off leaves Cassette2 alone, because only the cassettes above
// it depend on it.
INT OnThirdCassetteChanged(RuleRecord record) {
  return OptionsChanged(record, [](driverrecord::DeviceOptions& options) {
    if (options.Cassette3 != 0) {
      options.Cassette2 = 1;
      options.LargeCapacityCabinet = 0;
    } else {
      options.Cassette4 = options.Cassette5 = 0;
    }
  });
}

INT OnFourthCassetteChanged(RuleRecord record) {
  return OptionsChanged(record, [](driverrecord::DeviceOptions& options) {
    if (options.Cassette4 != 0) {
      options.Cassette2 = options.Cassette3 = 1;
      options.LargeCapacityCabinet = 0;
    } else {
      options.Cassette5 = 0;
    }
  });
}

// Switching the fifth cassette off affects nothing else, since no other option here builds on it.
// Switching it on pulls in 2, 3 and 4.
INT OnFifthCassetteChanged(RuleRecord record) {
  return OptionsChanged(record, [](driverrecord::DeviceOptions& options) {
    if (options.Cassette5 == 0) return;
    options.Cassette2 = options.Cassette3 = options.Cassette4 = 1;
    options.LargeCapacityCabinet = 0;
  });
}

void ApplyOptionClick(INT control, bool checked, RuleRecord record) {
  if (!record) return;
  auto& options = record.Options();
  const INT state = checked ? 1 : 0;
  switch (control) {
    case kOptionCassette2:
      options.Cassette2 = state;
      if (!checked) options.Cassette3 = options.Cassette4 = options.Cassette5 = 0;
      break;
    case kOptionCassette3:
      options.Cassette3 = state;
      OnThirdCassetteChanged(record);
      break;
    case kOptionCassette4:
      options.Cassette4 = state;
      OnFourthCassetteChanged(record);
      break;
    case kOptionCassette5:
      options.Cassette5 = state;
      OnFifthCassetteChanged(record);
      break;
    // The two cabinet controls write the same field and differ in what they displace: this one
    // clears cassettes 3 to 5, the Box2 one keeps Cassette3.
    case kOptionLargeCapacityCabinet:
      options.LargeCapacityCabinet = state;
      if (checked) options.Cassette3 = options.Cassette4 = options.Cassette5 = 0;
      break;
    case kOptionLargeCapacityCabinetBox2:
      options.LargeCapacityCabinet = state;
      if (checked) options.Cassette4 = options.Cassette5 = 0;
      break;
    case kOptionDuplexUnit:
      options.DuplexUnit = state;
      break;
    case kOptionTwoBinTray:
      options.TwoBinTray = state;
      if (checked) options.Finisher = options.PunchUnit = 0;
      break;
    case kOptionFinisher:
      options.Finisher = state;
      if (checked) {
        options.TwoBinTray = 0;
      } else {
        options.PunchUnit = 0;
      }
      break;
    // Punching needs the finisher, so checking it brings the finisher in, and removing the
    // finisher above drops the punch unit.
    case kOptionPunchUnit:
      options.PunchUnit = state;
      if (checked) {
        options.TwoBinTray = 0;
        options.Finisher = 1;
      }
      break;
    default:
      break;
  }
}

// Treats a cassette the model doesn't offer, but whose next one up is offered, as fitted. With
// only Cassette3 offered, Cassette2 becomes 1, Cassette3 keeps its value and Cassette4 becomes 0.
INT ApplyModelOptions(const OfferedOptions& offered, RuleRecord record) {
  return OptionsChanged(record, [&](driverrecord::DeviceOptions& options) {
    if (!offered.Cassette2 && !offered.Cassette3 && !offered.Cassette4) options.Cassette2 = 0;
    if (!offered.Cassette2 && offered.Cassette3) options.Cassette2 = 1;
    if (!offered.Cassette3 && offered.Cassette4) options.Cassette3 = 1;
    if (!offered.Cassette3 && !offered.Cassette4) options.Cassette3 = 0;
    if (!offered.Cassette4) options.Cassette4 = 0;
    if (!offered.LargeCapacityCabinet) options.LargeCapacityCabinet = 0;
  });
}

}  // namespace qx71xpui
