/*
 * Holds one constant record per build and an atomic pointer to the one in force, which is the
 * printer's until SelectBuild is called.
 */
#include "build_column.h"

#include <atomic>

#include "driverrecord/records.h"

namespace qx71xpgd {

namespace {

constexpr BuildColumn kPrinter{DriverBuild::Printer,      17768, 208, u"KVO QX7100/7150 GDI", "qx71xprt.ini", 999,
                               driverrecord::kPrivateSize};
constexpr BuildColumn kFax{
    DriverBuild::Fax, 21032, 1, u"KVO QX7100/7150 Fax", "qx71xfax.ini", 99, driverrecord::kFaxPrivateSize};

std::atomic<const BuildColumn*> selected{&kPrinter};

}  // namespace

// The reference stays valid for good, but one kept across SelectBuild still shows the earlier
// build.
const BuildColumn& Column() { return *selected.load(); }

void SelectBuild(DriverBuild build) { selected.store(build == DriverBuild::Fax ? &kFax : &kPrinter); }

}  // namespace qx71xpgd
