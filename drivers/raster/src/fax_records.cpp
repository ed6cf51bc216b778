/*
 * Converts DEVMODEs and printer data between the fax layout and the longer printer layout, so that
 * shared code handles one form. ReadCallerDevmode brings a caller's structure in and
 * WriteCallerDevmode puts it back; outside the fax build both copy the bytes unchanged. The size
 * fields are rewritten with each DEVMODE conversion, because they tell which layout follows.
 */
#include "fax_records.h"

#include <cstring>
#include <memory>

#include "build_column.h"

namespace qx71xpgd {

namespace {

using driverrecord::kFaxPrivateSize;
using driverrecord::kPrivateSize;

// The user block is copied member by member because its layout differs between the forms. The
// callers zero the target first, so a member the source lacks stays 0.
template <class From, class To>
void CopyGroups(const From& from, To& to) {
  to.PaperSettings = from.PaperSettings;
  to.LayoutSettings = from.LayoutSettings;
  to.QualitySettings = from.QualitySettings;
  to.DeviceOptions = from.DeviceOptions;
  to.DestinationSettings = from.DestinationSettings;
  to.ExtendedSettings = from.ExtendedSettings;
  to.AuthUserInfo.User = from.AuthUserInfo.User;
  std::memcpy(to.AuthUserInfo.Password, from.AuthUserInfo.Password, sizeof to.AuthUserInfo.Password);
  to.AuthUserInfo.SecurePrint = from.AuthUserInfo.SecurePrint;
  to.AuthUserInfo.AppDuplex = from.AuthUserInfo.AppDuplex;
  to.CommSettings = from.CommSettings;
}

}  // namespace

void ToPrinterForm(const driverrecord::fax::DriverDevmode& from, driverrecord::DriverDevmode& to) {
  std::memset(&to, 0, sizeof to);
  to.Public = from.Public;
  to.Public.dmDriverExtra = static_cast<WORD>(kPrivateSize);
  to.Private.Header = from.Private.Header;
  // A private size that is not the fax size becomes 0, so a damaged header is not turned into a
  // valid one.
  to.Private.Header.PrivateSize = from.Private.Header.PrivateSize == kFaxPrivateSize ? kPrivateSize : 0;
  CopyGroups(from.Private, to.Private);
}

void ToPrinterForm(const driverrecord::fax::PrinterData& from, driverrecord::PrinterData& to) {
  std::memset(&to, 0, sizeof to);
  // Everything ahead of PaperSettings goes over as one block, which requires both forms to lay out
  // those members alike.
  std::memcpy(&to, &from, offsetof(driverrecord::PrinterData, PaperSettings));
  CopyGroups(from, to);
}

void ToFaxForm(const driverrecord::DriverDevmode& from, driverrecord::fax::DriverDevmode& to) {
  std::memset(&to, 0, sizeof to);
  to.Public = from.Public;
  to.Public.dmDriverExtra = static_cast<WORD>(kFaxPrivateSize);
  to.Private.Header = from.Private.Header;
  to.Private.Header.PrivateSize = kFaxPrivateSize;
  CopyGroups(from.Private, to.Private);
}

bool ReadCallerDevmode(const DEVMODEW& dm, driverrecord::DriverDevmode& devmode) {
  // Both lengths are checked before any copy, since the copies below read a whole structure from
  // the caller's memory.
  if (dm.dmSize < sizeof(DEVMODEW) || dm.dmDriverExtra < Column().privateSize) return false;
  if (!FaxBuild()) {
    std::memcpy(&devmode, &dm, sizeof devmode);
    return true;
  }
  auto fax = std::make_unique<driverrecord::fax::DriverDevmode>();
  // Works on a copy, so the size corrections below do not reach the caller's DEVMODE. Of a longer
  // private part only the fax layout's length is read.
  std::memcpy(fax.get(), &dm, sizeof *fax);
  // The printer form's longer private part is read in the fax layout.
  if (fax->Public.dmDriverExtra == kPrivateSize && fax->Private.Header.PrivateSize == kPrivateSize) {
    fax->Public.dmDriverExtra = static_cast<WORD>(kFaxPrivateSize);
    fax->Private.Header.PrivateSize = kFaxPrivateSize;
  }
  // Any other length fails the structure check of the settings.
  if (fax->Public.dmDriverExtra != kFaxPrivateSize) fax->Private.Header.PrivateSize = 0;
  ToPrinterForm(*fax, devmode);
  return true;
}

void WriteCallerDevmode(const driverrecord::DriverDevmode& devmode, DEVMODEW& dm) {
  if (!FaxBuild()) {
    std::memcpy(&dm, &devmode, sizeof devmode);
    return;
  }
  auto fax = std::make_unique<driverrecord::fax::DriverDevmode>();
  ToFaxForm(devmode, *fax);
  // Writes the fax form's length only: the rest of a longer caller buffer keeps its bytes, while
  // its dmDriverExtra now gives the fax size.
  std::memcpy(&dm, fax.get(), sizeof *fax);
}

}  // namespace qx71xpgd
