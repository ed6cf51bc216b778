// The one QApplication of the user-interface tests.
#include "platform_testing/qt_application.h"

namespace {
[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();
}
