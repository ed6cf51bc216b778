// The manual list over a manual folder made by the test: description files, PDF metadata, links
// written through the platform's shell link writer, and what opening a manual starts.
#include "rollout/manual.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "platform/launcher.h"
#include "platform/shell_link.h"
#include "platform/text.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Writes the low byte of each code unit first, whatever the byte order of the host, and adds no
// byte order mark: 'A' becomes 41 00 in hex.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// An XMP packet item as a PDF carries it.
std::string Item(const std::string& tag, const std::string& value) {
  // The value goes in unescaped, so a character reference such as &#xA; reaches the handler for
  // decoding.
  return "<" + tag + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + value + "</rdf:li></rdf:Alt></" + tag + ">";
}

// Stands in for the launcher: it keeps the requests in call order and starts nothing. With succeed
// set to false it returns an empty Process, which the handlers take as a failed launch and answer
// with their next attempt.
class RecordingRunner : public platform::Runner {
 public:
  platform::Process Run(const platform::LaunchRequest& request) override {
    requests.push_back(request);
    return succeed ? platform::Process::Finished(0) : platform::Process();
  }
  std::vector<platform::LaunchRequest> requests;
  bool succeed = true;
};

class ManualTest : public rollout_testing::MediaTest {
 protected:
  CManualManager Manager() { return CManualManager(*device_, *language_, *os_, config_); }
  std::u16string Manual(const std::string& name) { return Media("Manual/EN/" + name); }
  // A link in the manual folder to `target` (made when missing) with `arguments`.
  void Link(const std::string& name, const fs::path& target, const std::u16string& arguments) {
    // A target that exists keeps its content; only a missing one gets a dummy file. A test that
    // needs a dead link therefore has to delete the target after this call.
    if (!fs::exists(target)) {
      fs::create_directories(target.parent_path());
      std::ofstream(target) << "x";
    }
    platform::ShellLink link;
    ASSERT_EQ(link.SetPath(platform::Utf8ToWide(target.string())), S_OK);
    ASSERT_EQ(link.SetArguments(arguments), S_OK);
    Folder("Manual/EN");
    ASSERT_EQ(link.Save(media_ / "Manual/EN" / name), S_OK);
  }
};

TEST_F(ManualTest, ListsKnownExtensionsInCodeUnitOrderWithProgress) {
  for (const char* name : {"b.pdf", "A.txt", "a.rtf", "notes.doc", "Guide.HTM"}) Put(std::string("Manual/EN/") + name);
  // The target exists, but neither it nor the arguments name a document, so the link gets no
  // handler. Build skips it and still returns 0.
  Link("broken.lnk", media_ / "tool", u"--not-a-document");
  // Build reads the starting position from here and reports each new one back, so the recorded
  // list shows the whole course of the bar.
  struct Progress : ManualBuildProgress {
    int GetPos() const override { return pos; }
    void SetPos(int position) override { positions.push_back(pos = position); }
    int pos = 10;
    std::vector<int> positions;
  } progress;
  CManualManager manager = Manager();
  EXPECT_EQ(manager.Build(&progress, 15), 0);
  std::vector<std::u16string> paths;
  for (const auto& handler : manager.Handlers()) paths.push_back(handler->path);
  // Sorting goes by code unit, so capitals come before small letters: A.txt and Guide.HTM stand
  // ahead of a.rtf. The unknown extension .doc is left out.
  EXPECT_EQ(paths,
            (std::vector<std::u16string>{Manual("A.txt"), Manual("Guide.HTM"), Manual("a.rtf"), Manual("b.pdf")}));
  EXPECT_NE(dynamic_cast<CPDFFileHandler*>(manager.Handlers()[3].get()), nullptr);
  // The handler class follows the extension without regard to case: .HTM gets the HTML handler.
  EXPECT_NE(dynamic_cast<CHTMLFileHandler*>(manager.Handlers()[1].get()), nullptr);
  // From 10 the bar takes four steps of 2, as many as there are handlers, and then jumps to 10 +
  // 15 = 25. The last step lands on the full share whatever the whole-number steps left over.
  EXPECT_EQ(progress.positions, (std::vector<int>{12, 14, 16, 18, 25}));
  // A null progress is allowed, and a second Build replaces the list: it still holds 4 handlers,
  // not 8.
  EXPECT_EQ(manager.Build(nullptr, 100), 0);
  EXPECT_EQ(manager.Handlers().size(), 4u);
}

TEST_F(ManualTest, HandlersAcceptTheirOwnFilesOnly) {
  Put("Manual/EN/x.txt");
  CPDFFileHandler pdf;
  CHTMLFileHandler html;
  CManualFileHandler plain;
  EXPECT_EQ(plain.SetFile(u""), E_INVALIDARG);
  EXPECT_EQ(plain.SetFile(Manual("missing.txt")), E_FAIL);
  EXPECT_EQ(pdf.SetFile(Manual("x.txt")), E_FAIL);
  // A refused file leaves no path behind, so the handler does not look as if it had a document.
  EXPECT_EQ(pdf.path, u"");
  EXPECT_EQ(html.SetFile(Manual("x.txt")), E_FAIL);
  EXPECT_EQ(plain.SetFile(Manual("x.txt")), 0);
  EXPECT_EQ(plain.extension, u".txt");
  EXPECT_EQ(plain.ReadDescription(), E_FAIL);  // no description file
}

// The result is 0 when title, contents and font size were all found, 1 when something is missing,
// and E_FAIL when the size is not a number. What was read stays in the fields even then, like the
// title "T" beside Size=big.
TEST_F(ManualTest, DescriptionFileSections) {
  const struct {
    const char* name;
    std::string bytes;
    HRESULT result;
    std::u16string title, contents;
    // -1 means that no size was read. In the texts, line ends at the close of a section are cut
    // off, while a leading blank and inner line breaks remain. A repeated header is plain text of
    // the section it stands in, and a zero character ends the file.
    int fontSize;
  } cases[] = {
      {"contents only", Utf16Le(u"[Contents]\r\n Two\r\nlines\r\n\r\n"), 1, u"", u" Two\r\nlines", -1},
      {"all three", Utf16Le(u"[Font]\r\nSize = 12 ; points\r\n[Title]\r\nGuide\r\n[Contents]\r\nAbout\r\n"), 0,
       u"Guide", u"About", 12},
      {"size no number", Utf16Le(u"[Title]\r\nT\r\n[Font]\r\nSize=big\r\n"), E_FAIL, u"T", u"", -1},
      {"font without size", Utf16Le(u"[Font]\r\nFace=Arial\r\n"), 1, u"", u"", -1},
      {"only the first header counts", Utf16Le(u"[Title]\r\nA\r\n[Title]\r\nB\r\n"), 1, u"A\r\n[Title]\r\nB", u"", -1},
      {"8-bit text", "[Title]\r\nGuide\r\n[Font]\r\nSize=9\r\n", 1, u"", u"", -1},
      {"ends at a zero", Utf16Le(u"[Title]\r\nA") + std::string(2, '\0') + Utf16Le(u"B[Font]\r\nSize=3"), 1, u"A", u"",
       -1},
  };
  Put("Manual/EN/Guide.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The description file is named after the whole document name, extension included. Each case
    // overwrites it and takes a new handler, so no field carries over from the case before.
    Put("Manual/EN/Guide.txt.ini", c.bytes);
    CManualFileHandler handler;
    ASSERT_EQ(handler.SetFile(Manual("Guide.txt")), 0);
    EXPECT_EQ(handler.ReadDescription(), c.result);
    EXPECT_EQ(handler.title, c.title);
    EXPECT_EQ(handler.contents, c.contents);
    EXPECT_EQ(handler.fontSize, c.fontSize);
  }
}

TEST_F(ManualTest, PdfMetadataInGrowingPasses) {
  // The reference decodes to a line feed, which the handler turns into the pair \r\n, hence
  // "A\r\nB" below.
  const std::string title = Item("dc:title", "A&#xA;B");
  const std::string description = Item("dc:description", "About");
  // The part of the file searched grows from pass to pass until both items are complete. The 20000
  // letters fit into 32768 bytes, the 40000 do not, so that title stays empty and the result is
  // E_FAIL, though the description is kept. A zero byte hides whatever follows it, and an inner
  // item counts only if it closes before the end tag of its outer one.
  const struct {
    const char* name;
    std::string bytes;
    HRESULT result;
    std::u16string title, contents;
  } cases[] = {
      {"both in the first pass", "%PDF-1.4\n" + title + description, 0, u"A\r\nB", u"About"},
      {"no description", "%PDF-1.4\n" + title + std::string(2000, ' '), E_FAIL, u"A\r\nB", u""},
      {"description after a zero byte", "%PDF-1.4\n" + title + std::string(1, '\0') + description, E_FAIL, u"A\r\nB",
       u""},
      {"title item ends in the 2048 pass", "%PDF-1.4\n" + description + Item("dc:title", std::string(1100, 'T')), 0,
       std::u16string(1100, u'T'), u"About"},
      {"found in the 32768 pass", "%PDF\n" + description + Item("dc:title", std::string(20000, 'L')), 0,
       std::u16string(20000, u'L'), u"About"},
      {"not within 32768 bytes", "%PDF\n" + description + Item("dc:title", std::string(40000, 'L')), E_FAIL, u"",
       u"About"},
      {"item closed after the end tag",
       "%PDF\n<dc:title><rdf:li xml:lang=\"x-default\">X</dc:title></rdf:li>" + description, E_FAIL, u"", u"About"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("Manual/EN/Doc.pdf", c.bytes);
    CPDFFileHandler handler;
    ASSERT_EQ(handler.SetFile(Manual("Doc.pdf")), 0);
    EXPECT_EQ(handler.ReadDescription(), c.result);
    EXPECT_EQ(handler.title, c.title);
    EXPECT_EQ(handler.contents, c.contents);
  }
  // A description file beside it stands; the document is not read.
  Put("Manual/EN/Doc.pdf.ini", Utf16Le(u"[Title]\r\nFrom file\r\n"));
  CPDFFileHandler handler;
  ASSERT_EQ(handler.SetFile(Manual("Doc.pdf")), 0);
  EXPECT_EQ(handler.ReadDescription(), 1);
  EXPECT_EQ(handler.title, u"From file");
  // Doc.pdf still holds the last case, whose description reads "About". Empty contents thus prove
  // that the description file alone was used.
  EXPECT_EQ(handler.contents, u"");
}

TEST_F(ManualTest, LinksResolveToTheDocumentTheyStandFor) {
  const fs::path runner = media_ / "bin/rundll32";
  Put("Manual/Docs/moved.pdf");
  // Lies outside the media folder but ends in the same Manual/Docs/moved.pdf. Link creates it, so
  // the stored target exists, and the handler still has to choose the copy on the media.
  const fs::path elsewhere = platform_testing::CurrentRoot() / "old/Manual/Docs/moved.pdf";
  // A quoted path after ShellExec_RunDLL is taken relative to the folder of the link:
  // ../Docs/x.pdf from Manual/EN gives Manual/Docs/x.pdf. Other arguments are ignored when the
  // stored target is itself a document, as in rerooted.lnk, but cannot make a document of
  // rundll32.
  const struct {
    const char* name;
    fs::path stored;
    std::u16string arguments;
    HRESULT result;
    std::u16string target;
  } cases[] = {
      {"rundll.lnk", runner, u"shell32.dll,ShellExec_RunDLL \"../Docs/x.pdf\"", 0, Media("Manual/Docs/x.pdf")},
      {"plain.lnk", media_ / "Manual/EN/direct.pdf", u"", 0, Media("Manual/EN/direct.pdf")},
      {"rerooted.lnk", elsewhere, u"--page 3", 0, Media("Manual/Docs/moved.pdf")},
      {"arguments.lnk", runner, u"--page 3", E_FAIL, u""},
      {"empty.lnk", runner, u"ShellExec_RunDLL \"\"", E_FAIL, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Link(c.name, c.stored, c.arguments);
    CLinkFileHandler handler;
    EXPECT_EQ(handler.SetFile(Manual(c.name)), c.result);
    EXPECT_EQ(handler.target, c.target);
    // On success the path names the link file and target the document behind it; on failure both
    // are empty.
    EXPECT_EQ(handler.path, c.result == 0 ? Manual(c.name) : u"");
  }
  // A link whose stored target is gone fails its resolution.
  Link("gone.lnk", media_ / "gone.pdf", u"");
  // The file is removed only now because Link would have created it. The check accepts any failure
  // code, since this one comes from resolving the link.
  fs::remove(media_ / "gone.pdf");
  CLinkFileHandler handler;
  EXPECT_TRUE(FAILED(handler.SetFile(Manual("gone.lnk"))));
}

// Each ../ takes one folder off the end: two steps from /m/Manual leave nothing, giving /x.pdf,
// and a third fails with an empty target. A leading ./ starts at the top and drops the folder
// altogether, so ./Docs/x.pdf becomes /Docs/x.pdf. A bare name is appended to the folder.
TEST(ApplyRelativePathTest, StepsUpAndFromTheTop) {
  const struct {
    const char16_t* relative;
    const char16_t* folder;
    HRESULT result;
    const char16_t* target;
  } cases[] = {
      {u"../Docs/x.pdf", u"/m/Manual/EN", 0, u"/m/Manual/Docs/x.pdf"},
      {u"../../x.pdf", u"/m/Manual", 0, u"/x.pdf"},
      {u"../../../x.pdf", u"/m/Manual", E_FAIL, u""},
      {u"./Docs/x.pdf", u"/m/Manual/EN", 0, u"/Docs/x.pdf"},
      {u"Docs/x.pdf", u"/m", 0, u"/m/Docs/x.pdf"},
  };
  for (const auto& c : cases) {
    std::u16string target;
    EXPECT_EQ(ApplyRelativePath(c.relative, c.folder, target), c.result) << platform::WideToUtf8(c.relative);
    EXPECT_EQ(target, c.target);
  }
}

TEST_F(ManualTest, OpeningStartsNoShell) {
  Put("Manual/EN/a.txt");
  Link("l.lnk", media_ / "Manual/EN/a.txt", u"");
  RecordingRunner runner;
  platform::ScopedRunner scoped(runner);
  CLinkFileHandler link;
  ASSERT_EQ(link.SetFile(Manual("l.lnk")), 0);
  EXPECT_EQ(link.Open(), 0);
  // The runner was in place before SetFile, so the single request shows that resolving the link
  // launched nothing.
  ASSERT_EQ(runner.requests.size(), 1u);
  EXPECT_EQ(runner.requests[0].kind, platform::LaunchRequest::Kind::Open);
  // The resolved document is opened, not the link file.
  EXPECT_EQ(runner.requests[0].target, (media_ / "Manual/EN/a.txt").string());

  // Emptied so that the indexes below count the attempts of the second Open from zero.
  runner.requests.clear();
  runner.succeed = false;
  EXPECT_EQ(link.Open(), E_FAIL);
  // Every refused launch leads to the next attempt: open the document, start explorer.exe with it,
  // then turn to the link file. E_FAIL comes back only after the fourth refusal.
  ASSERT_EQ(runner.requests.size(), 4u);
  EXPECT_EQ(runner.requests[1].kind, platform::LaunchRequest::Kind::Start);
  EXPECT_EQ(runner.requests[1].program, "explorer.exe");
  // The path is one element of the argument list, so it needs no quoting even if the root folder
  // contains blanks.
  EXPECT_EQ(runner.requests[1].arguments, std::vector<std::string>{(media_ / "Manual/EN/a.txt").string()});
  EXPECT_EQ(runner.requests[2].target, (media_ / "Manual/EN/l.lnk").string());

  CManualFileHandler none;
  EXPECT_EQ(none.Open(), E_FAIL);
}

}  // namespace
}  // namespace rollout
