#pragma once

// IgnoreCertificateErrors: the machine setting that turns the certificate checks of HTTPS requests
// off (for devices with self-signed certificates). Off unless the DWORD value
// HKLM\SOFTWARE\Pellan\tavxwire\IgnoreCertificateErrors is not 0. Read at every HTTPS send.
namespace xwire {

inline constexpr const char16_t* kSettingsKey = u"SOFTWARE\\Pellan\\tavxwire";
inline constexpr const char16_t* kIgnoreCertificateErrors = u"IgnoreCertificateErrors";

bool IgnoreCertificateErrors();

}  // namespace xwire
