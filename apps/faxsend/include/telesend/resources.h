#pragma once

// The program's resource ids.
namespace telesend::resources {

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDM_ABOUTBOX = 100;  // the system menu's About item
inline constexpr int IDR_MAINFRAME = 111;
inline constexpr int IDC_STATIC_DESCRIPTION = 1083;
inline constexpr int IDC_STATIC_COPYRIGHT = 1084;
inline constexpr int IDC_STATIC_VERSION = 1085;
inline constexpr int IDC_STATIC_LANGUAGE = 1086;

}  // namespace telesend::resources
