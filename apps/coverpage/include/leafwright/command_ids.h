/*
 * Fixes one integer for each command, so that code raising a command and code handling it can
 * agree by name. The values are compile-time constants, usable as case labels, and no two are
 * equal; a duplicate would make two commands indistinguishable.
 */
#pragma once

// The editor's command ids (menus, toolbars, accelerators) and context menu ids.
namespace leafwright::commands {

inline constexpr int kGrid = 32774;
inline constexpr int kZoomIn = 32778;
inline constexpr int kZoomOut = 32779;
inline constexpr int kPositionPane = 32823;
inline constexpr int kSizePane = 32824;

// Drawing tools.
inline constexpr int kMoveTool = 32798;
// The six tool ids fill 32797 to 32802 without a gap, but are not listed in numeric order: this
// one is the lowest.
inline constexpr int kTextTool = 32797;
inline constexpr int kLineTool = 32800;
inline constexpr int kRectangleTool = 32801;
inline constexpr int kEllipseTool = 32802;
inline constexpr int kFreehandTool = 32799;

// Editing.
inline constexpr int kUndo = 57643;
inline constexpr int kDelete = 57632;
inline constexpr int kCut = 57635;
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
inline constexpr int kSelectAll = 57642;
inline constexpr int kBringToFront = 32810;
inline constexpr int kSendToBack = 32811;
inline constexpr int kBringForward = 32808;
inline constexpr int kSendBackward = 32809;
inline constexpr int kAlignLeft = 32812;
inline constexpr int kAlignRight = 32813;
inline constexpr int kAlignTop = 32814;
inline constexpr int kAlignBottom = 32815;
// These values run right, centre, left (32804 to 32806), so an offset from the lowest id counts
// from the right.
inline constexpr int kTextRight = 32804;
inline constexpr int kTextCentre = 32805;
inline constexpr int kTextLeft = 32806;
inline constexpr int kBold = 32816;
inline constexpr int kItalic = 32817;
inline constexpr int kUnderline = 32818;
inline constexpr int kConfigObject = 32807;
inline constexpr int kFont = 32803;

// Insertion.
inline constexpr int kPicture = 32796;
inline constexpr int kQuickPicture = 32941;

// Context menus.
inline constexpr int kObjectMenu = 147;
inline constexpr int kPageMenu = 148;
inline constexpr int kTextBoxMenu = 170;

}  // namespace leafwright::commands
