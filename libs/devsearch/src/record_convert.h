#pragma once

// The A record from a W record: every text in the process ANSI code page, cut at a character
// boundary to fit its field; the ports copied.
#include "tavfhawk/tavfhawk.h"

tagFHAMFPADDRA ToAnsiRecord(const tagFHAMFPADDRW& wide);
