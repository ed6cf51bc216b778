// The rules run after a page changes one document setting; see qx71xpui/setting_rules.h.
#include "qx71xpui/setting_rules.h"

#include "paper_list.h"
#include "setting_rules_groups.h"

namespace qx71xpui {

using namespace rules;

namespace {

// Runs `body` on the record and answers whether any group changed.
template <class Body>
INT Changed(RuleRecord record, Body&& body) {
  // An empty record makes every rule built on this a no-op that answers 0.
  if (!record) return 0;
  const GroupCopy before(record);
  body(record.Paper(), record.Layout(), record.Destination());
  // Comparing snapshots also catches what nested rules changed, so their own results can be
  // ignored; a change that is undone on the way counts as none.
  return GroupCopy(record) == before ? 0 : 1;
}

// The position goes back to the record's default together with the switch, so no earlier choice
// lingers while stapling is off.
void StapleOff(RuleRecord record) {
  record.Destination().Staple.On = 0;
  record.Destination().Staple.Position = DefaultStaplePosition(record);
}

void PunchOff(RuleRecord record) {
  record.Destination().Punch.On = 0;
  record.Destination().Punch.Position = DefaultPunchPosition(record);
}

// Runs the reset even when the function is already off, which brings a position that no longer
// fits back to the default.
void StapleAndPunchOffUnlessAllowed(RuleRecord record) {
  if (!StapleAllowed(record)) StapleOff(record);
  if (!PunchAllowed(record)) PunchOff(record);
}

// Without a cover sheet the cover source rests at the bypass tray, as OnCoverSheetChanged also
// leaves it.
void NoCoverSheet(driverrecord::PaperSettings& paper) {
  paper.CoverSheet = 0;
  paper.CoverSource = kSourceBypass;
}

void PageOrderByOrientation(RuleRecord record) {
  // An order that is still valid is kept; only an invalid one is replaced, by 0 for portrait and 1
  // otherwise.
  if (!PageOrderValid(record)) record.Layout().PageOrder = record.Paper().Orientation == kPortrait ? 0 : 1;
}

// A quarter turn of the binding, for a booklet whose binding no longer fits the orientation.
void TurnBinding(RuleRecord record) {
  // The positions swap in pairs, left with upper and right with lower, so a second turn would
  // restore the first position.
  if (BookletBindingValid(record)) return;
  auto& layout = record.Layout();
  switch (layout.BindingPosition) {
    case kPositionLeft:
      layout.BindingPosition = kPositionUpper;
      break;
    case kPositionRight:
      layout.BindingPosition = kPositionLower;
      break;
    case kPositionLower:
      layout.BindingPosition = kPositionRight;
      break;
    case kPositionUpper:
      layout.BindingPosition = kPositionLeft;
      break;
    default:
      break;
  }
  // Side and position describe the same binding, so whichever is written, the other has to be
  // derived from it at once.
  layout.BindingSide = SideOfPosition(layout.BindingPosition);
}

// Writes `code` into the paper field; true when that changed it.
bool WritePaper(RuleRecord record, INT code) {
  INT& field = PaperField(record);
  if (field == code) return false;
  field = code;
  return true;
}

// The follow-up rules run only when the paper really changed. OnPaperChanged calls no other rule,
// so the cascade ends there.
void ResetPaper(RuleRecord record, INT code) {
  if (WritePaper(record, code)) OnPaperChanged(record);
}

// A cover sheet rules a booklet out, and the paper must be one of the listed booklet papers. A
// source other than Auto and bypass must also be able to duplex that paper.
bool BookletFits(RuleRecord record) {
  const auto& paper = record.Paper();
  if (paper.CoverSheet == 1) return false;
  const INT effective = EffectivePaper(record);
  if (!IsBookletPaper(effective)) return false;
  if (paper.PaperSource != kSourceAuto && paper.PaperSource != kSourceBypass)
    return CassetteDuplexAllowed(effective) == 1;
  return true;
}

bool SourceInstalled(INT source, const driverrecord::DeviceOptions& options) {
  switch (source) {
    case 2:
      return options.Cassette2 != 0;
    case 3:
      return options.Cassette3 != 0;
    case 4:
      return options.Cassette4 != 0;
    case 5:
      return options.Cassette5 != 0;
    case 7:
      return options.LargeCapacityCabinet != 0;
    // Sources 0, 1 and 6 depend on no option and count as installed.
    default:
      return true;
  }
}

}  // namespace

// Takes back settings that need a device option the record does not have. Unavailable paper
// sources fall back to Auto, cover sources to the bypass tray.
INT ApplyInstalledOptions(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto& destination) {
    const auto& options = record.Options();
    if (!SourceInstalled(paper.PaperSource, options)) paper.PaperSource = kSourceAuto;
    if (!SourceInstalled(paper.CoverSource, options)) paper.CoverSource = kSourceBypass;
    // A booklet is printed on both sides, so it goes together with duplex.
    if (options.DuplexUnit == 0) layout.Duplex = layout.Booklet = 0;
    if (options.Finisher == 0 && options.TwoBinTray == 0) paper.OutputTray = 0;
    // CrissCross is available only without a finisher, Shift and stapling only with one.
    if (options.Finisher != 0) {
      paper.CrissCross = 0;
    } else {
      paper.Shift = 0;
      destination.Staple.On = 0;
    }
    if (options.PunchUnit == 0) PunchOff(record);
  });
}

// Brings the other settings in line with a new paper. The order matters: the source is settled
// before the cover, duplex and booklet checks, and staples and punches are judged last, on the
// final layout.
INT OnPaperChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    paper.UseOutputPaper = paper.OutputPaper != kNoPaper || layout.Booklet != 0 ? 1 : 0;
    // Three cases: fitting computes the zoom from the two papers, an output paper without fitting
    // forces full size, and with neither the user's zoom stays.
    if (paper.FitToPaper == 1) {
      paper.Zoom = FitZoom(paper.PaperCode, paper.OutputPaper);
    } else if (paper.OutputPaper != kNoPaper) {
      paper.Zoom = kFullZoom;
    }
    if (!SourceAcceptsPaper(record)) paper.PaperSource = kSourceAuto;
    if (paper.CoverSheet == 1 && (!SourceAcceptsPaper(record) || !CoverSourceAcceptsPaper(record))) NoCoverSheet(paper);
    const bool noOutput = paper.OutputPaper == kNoPaper;
    // Combined pages and booklets are dropped for a custom original without output paper, for a
    // custom output paper, and for an output paper without fitting. A custom original fitted to a
    // fixed output paper keeps them.
    if ((IsCustomPaper(paper.PaperCode) && noOutput) || IsCustomPaper(paper.OutputPaper) ||
        (!noOutput && paper.FitToPaper != 1))
      layout.NupLayout = layout.SeparatorLine = layout.Booklet = 0;
    if (!DuplexAllowed(record)) layout.Duplex = 0;
    if (!BookletFits(record)) {
      layout.Booklet = 0;
      // Recomputed because the first step may have set the flag only for the booklet that is now
      // dropped.
      paper.UseOutputPaper = paper.OutputPaper != kNoPaper ? 1 : 0;
    } else if (layout.Booklet != 0) {
      // The index follows the paper: effective paper 4 gives booklet index 3.
      layout.Booklet = PaperToBookletIndex(EffectivePaper(record));
    }
    // Each row of both capability tables has 1 in column 7, so only a paper without a row loses
    // the tray, such as a custom paper in the fax build.
    if (GetPaperCapability(EffectivePaper(record), 7) != 1) paper.OutputTray = 0;
    if (!CrissCrossAllowed(record)) paper.CrissCross = 0;
    if (!ShiftAllowed(record)) paper.Shift = 0;
    StapleAndPunchOffUnlessAllowed(record);
  });
}

INT OnOrientationChanged(RuleRecord record) {
  return Changed(record, [&](auto&, auto&, auto&) {
    // The binding is turned first so that the staple and punch checks see its final position.
    TurnBinding(record);
    PageOrderByOrientation(record);
    StapleAndPunchOffUnlessAllowed(record);
  });
}

// Fitting on only recomputes the zoom. Fitting off returns to full size and drops the booklet,
// which relies on fitting; combined pages survive only when no output paper is set.
INT OnFitToPaperChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    if (paper.FitToPaper == 1) {
      paper.Zoom = FitZoom(paper.PaperCode, paper.OutputPaper);
      return;
    }
    paper.Zoom = kFullZoom;
    if (paper.OutputPaper != kNoPaper) layout.NupLayout = layout.SeparatorLine = 0;
    layout.Booklet = 0;
  });
}

// The new source has priority here: first the paper, then the paper type gives way to it.
INT OnPaperSourceChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto&, auto&) {
    if (!SourceAcceptsPaper(record)) ResetPaper(record, DefaultPaper(record));
    // Type 1 with source 2 looks at media column 3, which is 0, and falls back to type 0; with
    // source 6 it looks at column 1 and stays.
    if (GetMediaCapability(paper.PaperType, SourceColumn(paper.PaperSource)) != 1) paper.PaperType = 0;
    if (paper.PaperSource != kSourceAuto) paper.CrissCross = 0;
  });
}

INT OnPaperTypeChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    // The reverse of OnPaperSourceChanged: the type was just chosen, so the source gives way.
    if (GetMediaCapability(paper.PaperType, SourceColumn(paper.PaperSource)) != 1) paper.PaperSource = kSourceAuto;
    if (paper.PaperType != 0) NoCoverSheet(paper);
    // Column 5 is 0 for types 1 to 3, so these lose duplex and booklet.
    if (GetMediaCapability(paper.PaperType, 5) != 1) layout.Duplex = layout.Booklet = 0;
    if (record.Options().TwoBinTray != 0 && GetMediaCapability(paper.PaperType, 7) != 1) paper.OutputTray = 0;
    // Column 8 is 1 for types 0 to 3, so Shift is lost only with another type, such as type 4 of
    // the fax list.
    if (GetMediaCapability(paper.PaperType, 8) != 1) paper.Shift = 0;
    if (paper.PaperType != 0) {
      StapleOff(record);
      PunchOff(record);
      paper.CrissCross = 0;
    }
  });
}

// Answers 1 for any non-empty record, changed or not, because it does not go through Changed. The
// paper is written without running OnPaperChanged.
INT OnCoverSheetChanged(RuleRecord record) {
  if (!record) return 0;
  auto& paper = record.Paper();
  auto& layout = record.Layout();
  if (paper.CoverSheet != 0) {
    layout.Booklet = 0;
    paper.CrissCross = 0;
    layout.NupLayout = layout.SeparatorLine = 0;
    paper.PaperType = 0;
    if (!CoverSourceAcceptsPaper(record)) WritePaper(record, DefaultPaper(record));
  } else {
    paper.CoverSource = kSourceBypass;
  }
  return 1;
}

INT OnCombineChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    PageOrderByOrientation(record);
    if (layout.NupLayout != 0) {
      // Both papers are remembered so that OnPaperChanged runs once, after all replacements, and
      // only if one of them differs.
      const INT code = paper.PaperCode, output = paper.OutputPaper;
      // This step and the two custom paper replacements below remove the cases in which
      // OnPaperChanged would clear the layout just chosen.
      if (paper.FitToPaper != 1) {
        paper.Zoom = kFullZoom;
        paper.OutputPaper = kNoPaper;
      }
      NoCoverSheet(paper);
      if (IsCustomPaper(paper.PaperCode) && paper.OutputPaper == kNoPaper) paper.PaperCode = DefaultPaper(record);
      if (IsCustomPaper(paper.OutputPaper)) paper.OutputPaper = DefaultPaper(record);
      if (paper.PaperCode != code || paper.OutputPaper != output) OnPaperChanged(record);
    } else {
      layout.SeparatorLine = 0;
    }
    // A booklet is laid out two-up, so any other layout ends it.
    if (layout.NupLayout != kTwoUp) layout.Booklet = 0;
    StapleAndPunchOffUnlessAllowed(record);
  });
}

INT OnDuplexChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    if (layout.Duplex == 0) {
      layout.Booklet = 0;
      return;
    }
    // OnSortChanged drops duplex for several unsorted copies, so duplex with two or more copies
    // turns sorting on.
    if (paper.Copies >= 2) paper.Sort = 1;
    // Duplex was just chosen, so the paper and then the paper type give way to it.
    if (!DuplexAllowed(record)) ResetPaper(record, DefaultPaper(record));
    if (GetMediaCapability(paper.PaperType, 5) != 1) paper.PaperType = 0;
    if (!CrissCrossAllowed(record)) paper.CrissCross = 0;
  });
}

INT OnBookletChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    // Switching the booklet off leaves the settings it brought along, such as two-up and fitting,
    // as they are.
    if (layout.Booklet == 0) return;
    NoCoverSheet(paper);
    // Fitting and two-up must be set before OnPaperChanged runs: without fitting it would drop the
    // booklet again because of the output paper.
    paper.FitToPaper = 1;
    layout.NupLayout = kTwoUp;
    PageOrderByOrientation(record);
    TurnBinding(record);
    StapleOff(record);
    PunchOff(record);
    // Index 13 stands for paper 18, for example. OnPaperChanged may still drop the booklet, for
    // instance when the cassette cannot duplex that paper.
    const INT output = BookletIndexToPaper(layout.Booklet);
    if (output != paper.OutputPaper) {
      paper.OutputPaper = output;
      paper.UseOutputPaper = 1;
      OnPaperChanged(record);
    }
  });
}

INT OnBindingEdgeChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto& destination) {
    layout.BindingPosition = PositionOfSide(layout.BindingSide);
    // The edge was just chosen, so the orientation turns to suit it, whereas TurnBinding keeps the
    // orientation and moves the binding.
    if (!BookletBindingValid(record)) paper.Orientation = paper.Orientation == kPortrait ? kLandscape : kPortrait;
    PageOrderByOrientation(record);
    // The lower edge takes neither staples nor punches, so there is no position to derive.
    if (layout.BindingSide == kSideLower) {
      StapleOff(record);
      PunchOff(record);
      return;
    }
    // Collects both paper changes for a single OnPaperChanged. The punch paper is written last and
    // can replace the staple's choice; OnPaperChanged then switches off whatever still does not
    // fit.
    bool paperChanged = false;
    destination.Staple.Position = DefaultStaplePosition(record);
    if (destination.Staple.On != 0 && !StapleAllowed(record)) paperChanged |= WritePaper(record, DefaultPaper(record));
    destination.Punch.Position = DefaultPunchPosition(record);
    if (destination.Punch.On != 0 && !PunchAllowed(record)) paperChanged |= WritePaper(record, PunchPaper(record));
    if (paperChanged) OnPaperChanged(record);
  });
}

INT OnSortChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto&) {
    if (paper.Sort != 0) return;
    // A single unsorted copy keeps duplex; from two copies on, duplex and booklet go.
    if (paper.Copies > 1 && layout.Duplex != 0) layout.Duplex = layout.Booklet = 0;
    StapleOff(record);
  });
}

INT OnCrissCrossChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto&, auto&) {
    if (paper.CrissCross == 0) return;
    NoCoverSheet(paper);
    paper.Shift = 0;
    // CrissCross works only with the Auto source, and OnPaperSourceChanged clears it for any
    // other. The paper is checked last, once everything else is settled.
    paper.PaperSource = kSourceAuto;
    paper.PaperType = 0;
    if (!CrissCrossAllowed(record)) ResetPaper(record, DefaultPaper(record));
  });
}

INT OnShiftChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto&, auto&) {
    if (paper.Shift == 0) return;
    // Shift and CrissCross exclude each other; each rule clears the other, so the one chosen last
    // wins.
    paper.CrissCross = 0;
    StapleOff(record);
    if (GetMediaCapability(paper.PaperType, 8) != 1) paper.PaperType = 0;
    if (!ShiftAllowed(record)) ResetPaper(record, DefaultPaper(record));
  });
}

INT OnOutputTrayChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto&, auto&) {
    // The tray was just chosen, so the paper type gives way, while in OnPaperTypeChanged the tray
    // does.
    if (record.Options().TwoBinTray != 0 && GetMediaCapability(paper.PaperType, 7) != 1) paper.PaperType = 0;
    if (GetPaperCapability(EffectivePaper(record), 7) != 1) ResetPaper(record, DefaultPaper(record));
  });
}

INT OnStapleChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto& destination) {
    if (destination.Staple.On == 0) return;
    paper.PaperType = 0;
    layout.Booklet = 0;
    // Staples need sorted output; OnSortChanged switches them off when sorting ends.
    paper.Sort = 1;
    paper.Shift = 0;
    const INT position = destination.Staple.Position, side = layout.BindingSide;
    bool fits = false;
    // Positions 1 and 2 each fit two binding sides, the others exactly one.
    switch (position) {
      case 1:
        fits = side == kSideLeft || side == kSideUpper;
        break;
      case 2:
        fits = side == kSideRight || side == kSideUpper;
        break;
      case 3:
        fits = side == kSideUpper;
        break;
      case 5:
        fits = side == kSideRight;
        break;
      default:
        fits = side == kSideLeft;
        break;
    }
    if (!fits) {
      // Positions 1 and 2 could move to either of their sides: from the lower edge they go to the
      // upper one, otherwise to left or right. Position 1 with a right binding thus becomes left.
      const bool wasLower = side == kSideLower;
      switch (position) {
        case 1:
          layout.BindingSide = wasLower ? kSideUpper : kSideLeft;
          break;
        case 2:
          layout.BindingSide = wasLower ? kSideUpper : kSideRight;
          break;
        case 3:
          layout.BindingSide = kSideUpper;
          break;
        case 5:
          layout.BindingSide = kSideRight;
          break;
        default:
          layout.BindingSide = kSideLeft;
          break;
      }
      layout.BindingPosition = PositionOfSide(layout.BindingSide);
      destination.Punch.Position = DefaultPunchPosition(record);
      if (!PunchAllowed(record)) {
        const INT punch = destination.Punch.Position;
        // A punch that is not allowed rests at the first position of its side: 5 becomes 2, 6
        // becomes 3, and 4 becomes 1.
        destination.Punch.Position = punch == 2 || punch == 5 ? 2 : punch == 3 || punch == 6 ? 3 : 1;
        destination.Punch.On = 0;
      }
    }
    // If the default paper is already set, nothing is written and the staple setting stays as it
    // is.
    if (!StapleAllowed(record) && WritePaper(record, DefaultPaper(record))) {
      destination.Punch.Position = DefaultPunchPosition(record);
      OnPaperChanged(record);
    }
  });
}

INT OnPunchChanged(RuleRecord record) {
  return Changed(record, [&](auto& paper, auto& layout, auto& destination) {
    if (destination.Punch.On == 0) return;
    paper.PaperType = 0;
    layout.Booklet = 0;
    const INT position = destination.Punch.Position;
    // Punch positions come in pairs for a side: 2 and 5 upper, 3 and 6 right, 1 and 4 left.
    const INT needed = position == 2 || position == 5   ? kSideUpper
                       : position == 3 || position == 6 ? kSideRight
                                                        : kSideLeft;
    if (layout.BindingSide != needed) {
      layout.BindingSide = needed;
      layout.BindingPosition = PositionOfSide(needed);
      // The binding moved, so the staple position is derived anew, and stapling ends if it is no
      // longer allowed there.
      destination.Staple.Position = DefaultStaplePosition(record);
      if (!StapleAllowed(record)) destination.Staple.On = 0;
    }
    if (!PunchAllowed(record)) ResetPaper(record, PunchPaper(record));
  });
}

}  // namespace qx71xpui
