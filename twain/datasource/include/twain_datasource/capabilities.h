#pragma once

// Capability negotiation: one process-wide table of capability records. The values live as long
// as the module: MSG_OPENDS switches the table on, MSG_CLOSEDS off, and only MSG_RESET restores a
// default, so values set during one open are still current at the next.
#include "platform/twain.h"

namespace tavds {

// MSG_OPENDS and MSG_CLOSEDS.
void BuildCapabilityTable();
void ClearCapabilityTable();

// DAT_CAPABILITY: `protocolMinor`/`protocolMajor` of the application decide whether a condition
// above TWCC_CAPUNSUPPORTED is reported as TWCC_BADCAP. Sets `condition`.
TW_UINT16 HandleCapabilityMessage(TW_UINT16 msg, TW_CAPABILITY* capability, const TW_IDENTITY& application,
                                  TW_UINT16& condition);

// The current values the rest of the source reads and writes.
TW_UINT16 CurrentPixelType();
void SetCurrentPixelType(TW_UINT16 pixelType);
float CurrentXResolution();
float CurrentYResolution();
void SetCurrentResolution(float x, float y);
bool IsAllowedXResolution(float dpi);
bool IsAllowedYResolution(float dpi);
float CurrentPhysicalWidth();
float CurrentPhysicalHeight();
bool FeederEnabled();
void SetFeederEnabled(bool enabled);
bool XResolutionSetByApplication();
bool YResolutionSetByApplication();

// Whether pages remain in the transfer queue, for CAP_FEEDERLOADED; set by the transfer engine.
void SetPagesRemainQuery(bool (*pagesRemain)());

}  // namespace tavds
