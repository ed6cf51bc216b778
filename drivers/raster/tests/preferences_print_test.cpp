// End to end: the printing preferences chosen in the interface DLL's document sheet (printui /e)
// become the queue's default DEVMODE, which a job without a DEVMODE of its own prints with.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "gui_testing/gui_testing.h"
#include "platform/spooler_test_page.h"
#include "raster_testing/raster_queue.h"

namespace {

using gui_testing::Child;

constexpr const char* kBoxPage = "page\nfillrect 0 0 200 200\nendpage\n";

class PreferencesPrint : public raster_testing::RasterQueueTest {};

TEST_F(PreferencesPrint, TwoUpAndDuplexChosenInThePreferencesPrintThreePagesOnTwoSheets) {
  auto record = raster_testing::DefaultRecord();
  record->DeviceOptions.DuplexUnit = 1;
  Store(*record, 9);
  gui_testing::OnModal("PropertySheet", [](QWidget* sheet) {
    auto* tabs = Child<QTabWidget>(sheet, "Tabs");
    tabs->setCurrentIndex(1);
    QWidget* layout = tabs->currentWidget();
    ASSERT_EQ(layout->objectName(), "PageLayoutPage");
    auto* combine = Child<QComboBox>(layout, "1154");
    combine->setCurrentIndex(combine->findData(1));
    Q_EMIT combine->activated(combine->currentIndex());
    QTest::mouseClick(Child<QRadioButton>(layout, "1161"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  ASSERT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Raster Queue"}), 0);
  Print(std::string("brush solid 000000\ndocument preferences\n") + kBoxPage + kBoxPage + kBoxPage + "enddoc\n");
  const auto job = Job();
  EXPECT_EQ(job.pages.size(), 2u) << "three pages two-up make two sheets";
  EXPECT_EQ(job.job.Setting("DUPLEX"), "ON");
}

}  // namespace
