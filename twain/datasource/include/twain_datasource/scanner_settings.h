#pragma once

// The network source's Scanner Settings dialog (10011): the device address and HTTP port, typed
// or found with the device search.
#include "platform/types.h"

class QWidget;

namespace tavds {

// The dialog showing the stored address and port; the Search button only with `searchButton`.
QWidget* CreateScannerSettingsDialog(QWidget* parent, bool searchButton);

// What OK stores: the whole address field and the port field's number (through SetHttpPort).
void StoreScannerSettings(QWidget& dialog);

// The dialog, modal over `owner` (none: a window of its own), the Search button as TWAIN/Search
// says; true when OK stored the fields, false on Cancel or without a QApplication.
bool AskScannerSettings(HWND owner);

}  // namespace tavds
