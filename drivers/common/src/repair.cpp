/*
 * Brings finishing and layout settings into range, field by field, with a fallback for each. The
 * order matters, because later checks rely on fields already repaired.
 */
#include "driverrecord/repair.h"

namespace driverrecord {

void RepairFinishing(FinishingBlock& block, INT lastPosition, INT measure) {
  Repair(block.On, Flag(block.On), 0);
  if (block.On == 0) return;
  Repair(block.Position, In(block.Position, 0, lastPosition), 1);
  Repair(block.UnitInches, Flag(block.UnitInches), measure);
  Repair(block.OffsetInches, Flag(block.OffsetInches), measure);
  // The limit follows the unit just repaired: 300 tenths of a millimetre are 118 hundredths of an
  // inch.
  const INT limit = block.OffsetInches == 1 ? 118 : 300;
  Repair(block.FirstOffset, In(block.FirstOffset, 0, limit), 0);
  Repair(block.SecondOffset, In(block.SecondOffset, 0, limit), 0);
}

void RepairLayout(LayoutSettings& layout, const PaperSettings& paper) {
  Repair(layout.NupLayout, In(layout.NupLayout, 0, 17), 0);
  if (layout.NupLayout != 0) {
    Repair(layout.PageOrder, In(layout.PageOrder, 0, 3), 0);
    Repair(layout.SeparatorLine, Flag(layout.SeparatorLine), 0);
  }
  Repair(layout.Duplex, Flag(layout.Duplex), 0);
  // A booklet needs the layout, duplex and both paper flags at 1, so NupLayout and Duplex must be
  // repaired first.
  Repair(layout.Booklet,
         In(layout.Booklet, 0, 17) && (layout.Booklet == 0 || (layout.NupLayout == 1 && layout.Duplex == 1 &&
                                                               paper.FitToPaper == 1 && paper.UseOutputPaper == 1)),
         0);
  Repair(layout.BindingPosition, In(layout.BindingPosition, 0, 3), 0);
}

}  // namespace driverrecord
