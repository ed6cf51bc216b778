// The interface texts: the module's string table, the resource library beside the module, and the
// .lrc file beside it, which wins over both, with the table for ids it lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lrc_testing/lrc_writer.h"
#include "platform_testing/fresh_root.h"
#include "ui_text.h"

namespace fs = std::filesystem;
using qx71xpui::LoadUiText;

namespace {

struct Row {
  UINT id;
  const char16_t* text;
};
// Texts the design gives by id, and ids it leaves without a text.
constexpr Row kTableRows[] = {
    {10005, u"Device Options"},
    {10013, u"Fax Settings"},
    {11002, u"mm"},
    {11114, u"Custo&m Paper Settings ..."},
    {11757, u"Large Capacity Cabinet"},
    {13051, u"Setting Information"},
    {12004, u"2 Points(Right)"},
    {15022, u"16K (195 x 270 mm)"},
    {15223, u""},
    {2000, u""},
};

class UiTextTest : public testing::Test {
 protected:
  void TearDown() override { qx71xpui::CloseUiTextSources(); }
  // A module path in a folder of its own, where the test puts the sources beside it.
  fs::path Module() {
    const fs::path folder = platform_testing::CurrentRoot() / "driver";
    fs::create_directories(folder);
    return folder / "qx71xpui.so";
  }
};

TEST_F(UiTextTest, WithoutASourceTheTableAnswers) {
  qx71xpui::OpenUiTextSources(Module());
  EXPECT_FALSE(qx71xpui::UiTextSourceOpen());
  for (const Row& row : kTableRows) EXPECT_EQ(LoadUiText(row.id), row.text) << row.id;
  EXPECT_EQ(LoadUiText(qx71xpui::kLanguageTextId), u"Language -");
}

TEST_F(UiTextTest, TheResourceLibraryHoldsTheSameTexts) {
  const fs::path module = Module();
  fs::create_symlink(platform_testing::BinaryFolder() / "qx71xprc.so", module.parent_path() / "qx71xprc.so");
  qx71xpui::OpenUiTextSources(module);
  ASSERT_TRUE(qx71xpui::UiTextSourceOpen());
  for (const Row& row : kTableRows) EXPECT_EQ(LoadUiText(row.id), row.text) << row.id;
}

TEST_F(UiTextTest, TheLrcFileWinsAndTheTableFillsItsGaps) {
  const fs::path module = Module();
  std::ofstream(fs::path(module).replace_extension("lrc"), std::ios::binary)
      << lrc_testing::SimpleFile({{.id = 11114, .text = u"Eigenes Papier ..."}}, {2, 1, 0, 3});
  qx71xpui::OpenUiTextSources(module);
  ASSERT_TRUE(qx71xpui::UiTextSourceOpen());
  EXPECT_EQ(LoadUiText(11114), u"Eigenes Papier ...");
  EXPECT_EQ(LoadUiText(13051), u"Setting Information");
  // A missed id leaves no mark on the language line.
  EXPECT_EQ(LoadUiText(qx71xpui::kLanguageTextId), u"Language 2.1.0.3");
}

}  // namespace
