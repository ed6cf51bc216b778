// The program's version resource and the About box that shows it.
#include "UI/AboutDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "System/SystemError.h"
#include "UI/FileVersionInfo.h"
#include "UI/SingletonWnd.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/version_resource.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"

namespace Watchpost::UI {
namespace {

std::u16string Program() { return platform::Utf8ToWide(platform::ModulePath(nullptr).string()); }

// The file version of the fixed information, an independent record of the same block.
std::u16string FixedFileVersion() {
  // The size is asked for first because the caller provides the buffer. VerQueryValueW then hands
  // back a pointer into that buffer, so block has to outlive every use of fixed.
  const DWORD size = GetFileVersionInfoSizeW(Program().c_str(), nullptr);
  std::vector<BYTE> block(size);
  void* value = nullptr;
  UINT length = 0;
  EXPECT_TRUE(GetFileVersionInfoW(Program().c_str(), 0, size, block.data()));
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
  // Each 32-bit half packs two parts, the high word first: 0x00010002 in dwFileVersionMS gives
  // "1.2" as the first two numbers.
  return platform::Utf8ToWide(
      platform::Format("%u.%u.%u.%u", unsigned{fixed.dwFileVersionMS >> 16}, unsigned{fixed.dwFileVersionMS & 0xFFFF},
                       unsigned{fixed.dwFileVersionLS >> 16}, unsigned{fixed.dwFileVersionLS & 0xFFFF}));
}

// Runs the call and turns a SystemError into its code. 0 means nothing was thrown, so a lookup
// that wrongly succeeds fails the comparison with the expected code. Other exception types pass
// through and fail the test.
int ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const SystemError& e) {
    return e.code().value();
  }
  return 0;
}

TEST(FileVersionInfo, ReadsTheProgramsBlockInUSEnglishAndUtf16) {
  const FileVersionInfo version(Program());
  EXPECT_EQ(version.GetFileVersion(), FixedFileVersion());
  EXPECT_FALSE(version.GetLegalCopyright().empty());
  EXPECT_EQ(version.GetStringFileInfo().GetValue(u"\\StringFileInfo\\040904B0\\FileVersion"), FixedFileVersion())
      << "names are compared without regard to case";
  // A string name absent from the block must throw; it does not come back as an empty value.
  EXPECT_EQ(ErrorOf([&] { version.GetStringFileInfo().GetValue(u"\\StringFileInfo\\040904b0\\Comments"); }),
            ERROR_RESOURCE_TYPE_NOT_FOUND);
  // Only the language half of the translation differs here, 0411 for 0409, so the lookup must not
  // fall back to the block that does exist.
  EXPECT_EQ(ErrorOf([&] { version.GetStringFileInfo().GetValue(u"\\StringFileInfo\\041104b0\\FileVersion"); }),
            ERROR_RESOURCE_TYPE_NOT_FOUND)
      << "another language";
  EXPECT_EQ(ErrorOf([] { FileVersionInfo(u"/nonexistent/Watchpost"); }), ERROR_RESOURCE_TYPE_NOT_FOUND)
      << "a file without a version resource";
}

TEST(AboutDlg, ShowsTheProgramsVersionAndTheStringFilesVersionAndGoesWithOk) {
  SingletonWnd<AboutDlg> about;
  AboutDlg* dialog = about.Open([] { return new AboutDlg; });
  ASSERT_NE(dialog, nullptr);
  // Labels are looked up by object name, and those names are the numeric control ids.
  const auto text = [&](const char* name) { return dialog->findChild<QLabel*>(name)->text().toStdU16String(); };
  EXPECT_EQ(dialog->windowTitle(), "About");
  EXPECT_EQ(text("1110"), u"KVO Watchpost");
  EXPECT_EQ(text("1111"), u"Version " + FixedFileVersion());
  EXPECT_EQ(text("1113"), u"Language -") << "no localized string file is open";
  EXPECT_EQ(text("1112"), FileVersionInfo(Program()).GetLegalCopyright());
  EXPECT_FALSE(dialog->findChild<QLabel*>("IDR_MAINFRAME")->pixmap().isNull());
  for (const std::string& fault : platform_testing::MnemonicFaults(*dialog)) ADD_FAILURE() << fault;
  for (const std::string& fault : platform_testing::CutTextFaults(*dialog)) ADD_FAILURE() << fault;
  platform_testing::SaveScreenshot(*dialog, "about");

  QTest::mouseClick(dialog->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
  // The box is deleted through a posted DeferredDelete event, and no event loop runs here to
  // deliver it. Sending it by hand performs the deletion now; without this step Get() would still
  // return the box. From here on, dialog dangles and must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(about.Get(), nullptr) << "OK destroys the box";
  AboutDlg* again = about.Open([] { return new AboutDlg; });
  ASSERT_NE(again, nullptr) << "the next About command makes it anew";
  // Escape takes a different route out of the dialog than the OK button, so the deletion is
  // checked for it separately.
  QTest::keyClick(again, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(about.Get(), nullptr) << "Escape destroys it too";
}

}  // namespace
}  // namespace Watchpost::UI
