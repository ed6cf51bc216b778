#pragma once

// The source dialog's scan box page (10004): the folder tree and document list of the device's
// scan box, the page field with its preview or image information, the download choices (page
// range, resolution, pixel type, fixed size, delete after download) stored as "SB Mode", rename
// and delete, and the download. The page works on the process-wide box browser, which the
// transfer queue reads.
class QWidget;

namespace tavds {

// The page with its controls and the stored choices; nothing is asked of the device yet.
QWidget* CreateScanBoxPage(QWidget* parent);

// Lists the scan box into the page (asking for the device while the network source cannot list
// it); false when the root cannot be listed or holds no folder, and the source must close.
bool StartScanBoxPage(QWidget* page);

// Whether a folder or document name is being edited (Exit then leaves the source open).
bool ScanBoxPageEditing(QWidget* page);

}  // namespace tavds
