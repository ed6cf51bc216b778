// DrvDeviceCapabilities of the PCL queues: their papers (the drivers' paper codes with their sizes
// in tenths of a millimetre), resolutions and copies.
#include <cstring>

#include "platformgdi/driver_entries.h"
#include "platformgdi/printer_gdi.h"

namespace {

struct Paper {
  WORD code;
  LONG widthMm, lengthMm;
};

// The PCL drivers' paper codes in their order.
constexpr Paper kPapers[] = {
    {1, 216, 280},   {6, 140, 216},  {5, 216, 356},  {4, 280, 432},  {8, 298, 420},  {9, 210, 297},
    {11, 148, 210},  {70, 105, 148}, {12, 257, 364}, {13, 182, 257}, {60, 210, 330}, {7, 185, 267},
    {43, 100, 148},  {69, 148, 200}, {27, 110, 220}, {20, 105, 242}, {37, 98, 191},  {259, 270, 390},
    {260, 195, 270}, {74, 90, 205},  {71, 240, 332}, {14, 216, 330},
};
constexpr DWORD kPaperCount = sizeof kPapers / sizeof kPapers[0];

// Dots per inch, the better one first.
constexpr LONG kResolutions[][2] = {{600, 600}, {300, 300}};

constexpr WORD kMaxCopies = 999;

}  // namespace

SUITE_EXPORT DWORD DrvDeviceCapabilities(HANDLE, LPWSTR, WORD capability, PVOID output, DEVMODEW*) {
  switch (capability) {
    case DC_PAPERS:
      if (output != nullptr)
        for (DWORD i = 0; i < kPaperCount; ++i) static_cast<WORD*>(output)[i] = kPapers[i].code;
      return kPaperCount;
    case DC_PAPERSIZE:
      if (output != nullptr)
        for (DWORD i = 0; i < kPaperCount; ++i) {
          static_cast<POINTL*>(output)[i] = {kPapers[i].widthMm * 10, kPapers[i].lengthMm * 10};
        }
      return kPaperCount;
    case DC_ENUMRESOLUTIONS:
      if (output != nullptr) std::memcpy(output, kResolutions, sizeof kResolutions);
      return sizeof kResolutions / sizeof kResolutions[0];
    case DC_COPIES:
      return kMaxCopies;
    default:
      return GDI_ERROR;
  }
}
