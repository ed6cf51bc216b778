// A fixture template printed through the recorder driver: the calls the driver gets are the
// golden trace under tests/golden (reviewed by eye when made; rewrite it with
// LEAFWRIGHT_WRITE_GOLDEN=1 after a deliberate change of the printing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "leafwright/draw_doc.h"
#include "leafwright/draw_obj.h"
#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/page_printing.h"
#include "platformgdi_testing/recorder_queue.h"
#include "platform_testing/qt_application.h"

namespace leafwright {
namespace {

class RecorderPrintTest : public platformgdi_testing::RecorderQueueTest {
 protected:
  void TearDown() override { Editor().SelectionList.clear(); }
};

TEST_F(RecorderPrintTest, AFixtureTemplatePrintsItsGoldenTrace) {
  CDrawDoc document;
  CDrawView view(document);
  view.OnInitialUpdate();
  // A filled box, an outlined ellipse and a line, inside a page with the grid on.
  auto box = std::make_unique<CDrawRect>(DocRect{-400, 400, -200, 200}, CDrawRect::kRectangle);
  box->brush.colour = 0;
  document.AddObject(std::move(box));
  auto ellipse = std::make_unique<CDrawRect>(DocRect{0, 300, 300, 100}, CDrawRect::kEllipse);
  document.AddObject(std::move(ellipse));
  auto line = std::make_unique<CDrawRect>(DocRect{-500, -200, 500, -400}, CDrawRect::kLine);
  document.AddObject(std::move(line));
  ASSERT_TRUE(view.GridShown());

  // One device pixel a logical unit: the trace's coordinates are the template's.
  Configure("page=1728x2332;dpi=218");
  ASSERT_TRUE(PrintPage(view, platformgdi_testing::kQueue, nullptr));
  const std::string trace = Take();
  const std::string path = std::string(LEAFWRIGHT_GOLDEN) + "/recorder_print.txt";
  if (std::getenv("LEAFWRIGHT_WRITE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << trace;
  std::ifstream in(path, std::ios::binary);
  const std::string golden{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(trace, golden);
}

}  // namespace
}  // namespace leafwright
