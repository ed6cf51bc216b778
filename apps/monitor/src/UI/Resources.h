#pragma once

// The device monitor's resource ids: texts of its string table (which Watchpost.lrc overrides),
// dialogs and icons.
#include "platform/types.h"

namespace Watchpost::resources {

inline constexpr UINT IDR_MAINFRAME = 128;      // the program's icon
inline constexpr UINT IDI_UNREAD_HEADER = 139;  // the unread column's header symbol
inline constexpr UINT IDI_UNREAD = 140;         // coloured: unread events
inline constexpr UINT IDI_ATTENTION = 141;      // the tray: unread events
inline constexpr UINT IDI_READ = 142;           // grey: nothing unread
inline constexpr UINT IDI_EVENTS_UNREAD = 208;  // event details: unread events of the entry
inline constexpr UINT IDI_EVENTS_READ = 209;    // event details: none
inline constexpr UINT IDS_COLUMN_WIDTHS_ENTRY_LIST = 106;
inline constexpr UINT IDS_COLUMN_WIDTHS_USER_LIST = 111;
inline constexpr UINT IDS_COLUMN_WIDTHS_WIZARD_USER_LIST = 112;
inline constexpr UINT IDS_COLUMN_WIDTHS_EVENT_LIST = 127;
inline constexpr UINT IDS_LOAD_SETTINGS_ERROR = 113;
inline constexpr UINT IDS_CONFIRM_EXECUTE = 115;
inline constexpr UINT IDS_SAVE_SETTINGS_ERROR = 116;
inline constexpr UINT IDS_NO_REGISTERED_USERS = 161;
inline constexpr UINT IDS_STARTUP_FAILURE = 175;
inline constexpr UINT IDS_SAVE_ERROR = 177;
inline constexpr UINT IDS_FILE_ACCESS_ERROR = 178;
inline constexpr UINT IDS_COMMUNICATION_ERROR = 180;
inline constexpr UINT IDS_ABOUT_TITLE = 184;
inline constexpr UINT IDS_CONFIRM_DELETE_DOCUMENT = 213;
inline constexpr UINT IDS_NO_DELETE_AUTHORITY = 214;
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
inline constexpr UINT AFX_IDP_NO_ERROR_AVAILABLE = 0xF020;  // 61472
inline constexpr UINT AFX_IDP_INVALID_OPERATION = 0xF021;   // 61473 "An unsupported operation was attempted."
inline constexpr UINT AFX_IDP_PARSE_INT = 0xF110;           // 61712 "Please enter an integer."

inline constexpr UINT IDR_TRAY_MENU = 136;
inline constexpr UINT IDS_LOGIN_MENU = 128;
inline constexpr UINT IDS_MENU_EXIT = 162;
inline constexpr UINT IDS_MENU_ABOUT = 181;
inline constexpr UINT IDS_MENU_EVENT_LOG = 183;
inline constexpr UINT IDS_MENU_SETTINGS = 185;
inline constexpr UINT ID_SETTINGS = 32793;
inline constexpr UINT ID_EVENT_LOG = 32794;
inline constexpr UINT ID_APP_EXIT = 32795;
inline constexpr UINT ID_APP_ABOUT = 32801;

inline constexpr UINT IDD_ABOUTBOX = 143;

}  // namespace Watchpost::resources
