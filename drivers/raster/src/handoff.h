#pragma once

// Document and sheet hand-off to the PJL job library.
#include <vector>

#include "pdev.h"

namespace qx71xpgd {

// Hands the PDEV's current sheet on (the page-pending flag already cleared); FALSE when the
// sheet could not be built or written.
bool SendPageImage(Pdev& pdev, SURFOBJ* surface);
// Gives back the memory of the sheets built so far (kept for the next sheet), as a surface goes.
void ReleaseSheetBuffer();
// Appends the rows of the physical page built from the surface (the printable area at its top
// left): margins, the side's binding shifts and mirror, and the page borders.
bool AppendPageRows(Pdev& pdev, std::vector<BYTE>& buffer, const BYTE* source, LONG sourceDelta);
// The spool callback of the library's job: writes to the printer handle given as PrtDev and
// records a failed or empty write in the job.
void SpoolWriteCallback(LONG_PTR PrtDev, const void* lpData, DWORD dwSize);
// The preamble written before the library's job when the driver INI asks for it.
bool WritePreamble(Pdev& pdev);

}  // namespace qx71xpgd
