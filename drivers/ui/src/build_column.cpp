/*
 * Keeps one constant row of names, sizes and limits per build and an atomic pointer to the chosen
 * row, so SelectBuild swaps all values at once; the printer row holds until a build is selected.
 */
#include "build_column.h"

#include <atomic>

namespace qx71xpui {

namespace {

constexpr BuildColumn kPrinter{UiBuild::Printer,           u"KVO QX7100/7150 GDI",           "qx71xprt.ini", 999,
                               driverrecord::kPrivateSize, sizeof(driverrecord::PrinterData)};
constexpr BuildColumn kFax{UiBuild::Fax, u"KVO QX7100/7150 Fax",        "qx71xfax.ini",
                           99,           driverrecord::kFaxPrivateSize, sizeof(driverrecord::fax::PrinterData)};

std::atomic<const BuildColumn*> selected{&kPrinter};

}  // namespace

const BuildColumn& Column() { return *selected.load(); }

void SelectBuild(UiBuild build) { selected.store(build == UiBuild::Fax ? &kFax : &kPrinter); }

}  // namespace qx71xpui
