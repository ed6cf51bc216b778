// Browser mode: the page's address with the job's digest from standard input, opened in the
// ".html" program and never logged; the match key; the program as the driver starts it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/program_run.h"
#include "telesend/browser_mode.h"
#include "telesend/debug_log.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kUrl = u"http://127.0.0.1:8080/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=10.0.0.9";

void SetClassDefault(const std::u16string& key, const std::u16string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), 0);
  // A null name sets the key's default value. The size is in bytes and includes the closing zero
  // character, as REG_SZ data requires.
  RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(handle);
}

// The lookup takes two steps: the extension's default value names a class, and that class's open
// command names the program. The path is quoted because it may contain a space, and "%1" stands
// for the page.
void RegisterHtmlProgram(const fs::path& program) {
  SetClassDefault(u".html", u"Test.Page");
  SetClassDefault(u"Test.Page\\shell\\open\\command", u"\"" + platform::Utf8ToWide(program.string()) + u"\" \"%1\"");
}

// A file that doesn't exist yet reads as empty, so the waiting loops below can call this before
// the browser has written anything.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BrowserMode, TheDigestComesOnlyAsTheCommandLinesPageFollowedByIt) {
  // The line is taken only if it is the given address, then "&DIGEST=", then a value with no blank
  // and no further parameter. Anything else, such as an empty value or another host, opens the
  // address from the command line unchanged. std::nullopt means that no line came at all.
  const struct {
    std::optional<std::string> line;
    std::u16string opened;
  } cases[] = {
      {std::nullopt, kUrl},
      {platform::WideToUtf8(kUrl) + "&DIGEST=0123abcdef", kUrl + u"&DIGEST=0123abcdef"},
      {platform::WideToUtf8(kUrl), kUrl},
      {platform::WideToUtf8(kUrl) + "&DIGEST=", kUrl},
      {platform::WideToUtf8(kUrl) + "&DIGEST=ab&SENDERIP=6.6.6.6", kUrl},
      {platform::WideToUtf8(kUrl) + "&DIGEST=a b", kUrl},
      {platform::WideToUtf8(kUrl) + "&OTHER=1", kUrl},
      {"http://evil.example/&DIGEST=ab", kUrl},
  };
  for (const auto& c : cases) EXPECT_EQ(telesend::OpenedUrl(kUrl, c.line), c.opened) << c.line.value_or("(none)");
  // The mask is eight asterisks for a digest of ten characters, so the log doesn't show its length
  // either.
  EXPECT_EQ(telesend::LoggedUrl(kUrl + u"&DIGEST=0123abcdef"), platform::WideToUtf8(kUrl) + "&DIGEST=********");
}

TEST(BrowserMode, TheMatchKeyNamesThePage) {
  // The expected keys are the text before the last colon. With a port that is the scheme and host;
  // without one only "http" is left. No colon, or nothing before it, gives "/".
  const struct {
    const char16_t* url;
    const char16_t* key;
  } cases[] = {
      {u"http://127.0.0.1:8080/FAXLOGIN.HTM?SERVICENO=00000042", u"http://127.0.0.1"},
      {u"http://host/FAXLOGIN.HTM", u"http"},
      {u"no colon at all", u"/"},
      {u":8080/x", u"/"},
      {u"http://a:1", u"http://a"},
  };
  for (const auto& c : cases) EXPECT_EQ(telesend::MatchKey(c.url), c.key) << platform::WideToUtf8(c.url);
}

TEST(BrowserMode, TheHtmlProgramGetsThePageAndTheLogNeverTheDigest) {
  const fs::path program = platform::Root() / "driver" / "QX71xFax";
  fs::create_directories(program.parent_path() / "QLOG");
  telesend::InitLog(program);
  // The runner records the launches instead of carrying them out, so the browsers named below need
  // not exist.
  platform::ScriptedRunner runner;
  platform::ScopedRunner scoped(runner);
  const std::u16string withDigest = kUrl + u"&DIGEST=0123abcdef";

  // A page left by a program that ended before removing it goes once it is old.
  const fs::path folder = platform::KnownFolder(platform::Folder::Temp) / "telesend";
  fs::create_directories(folder);
  const fs::path stale = folder / "login-Stale1.html", recent = folder / "login-Fresh1.html";
  std::ofstream(stale) << "old";
  std::ofstream(recent) << "new";
  // The time is set back after the writing, since writing would set it to now again. The test
  // fixes only that ten minutes is old and a moment ago is not.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(10));

  // The space in the path shows that the quoted program is read as a whole; the request must hold
  // it without its quotes.
  RegisterHtmlProgram("/opt/browsers/web browser");
  telesend::RunBrowserMode(withDigest);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(recent));
  fs::remove(recent);
  // No ".html" program: the platform's opener gets the page.
  SetClassDefault(u"Test.Page\\shell\\open\\command", u"");
  // With the command empty there is no program to start, so this launch must be of kind Open, with
  // the page as its target instead of an argument.
  telesend::RunBrowserMode(withDigest);
  // A path naming "iexplore.exe": started with the page as an argument of its own.
  RegisterHtmlProgram("/opt/ie/IEXPLORE.EXE");
  telesend::RunBrowserMode(withDigest);

  // Each got a page of its own that forwards to the address; the digest is in no argument.
  const std::vector<platform::LaunchRequest> requests = runner.Requests();
  // One request for each of the three runs, in their order. The count is asserted because the
  // lines below index into the list.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].kind, platform::LaunchRequest::Kind::Start);
  EXPECT_EQ(requests[0].program, "/opt/browsers/web browser");
  EXPECT_EQ(requests[1].kind, platform::LaunchRequest::Kind::Open);
  EXPECT_EQ(requests[2].program, "/opt/ie/IEXPLORE.EXE");
  ASSERT_EQ(requests[0].arguments.size(), 1u);
  ASSERT_EQ(requests[2].arguments.size(), 1u);  // version 0
  // Inside the attribute each "&" must be written as "&amp;". The address is therefore cut before
  // its first "&" and the two remaining parameters are added in escaped form.
  const std::string forwarded =
      "<meta http-equiv=\"refresh\" content=\"0;url=" + platform::WideToUtf8(kUrl.substr(0, kUrl.find(u'&'))) +
      "&amp;SENDERIP=10.0.0.9&amp;DIGEST=0123abcdef\">";
  std::set<fs::path> pages;
  // A started program gets the page's path as its argument, while the opener gets it as its
  // target. The file's name must not contain the digest, but its contents must.
  for (const std::string& page : {requests[0].arguments[0], requests[1].target, requests[2].arguments[0]}) {
    EXPECT_EQ(fs::path(page).parent_path(), folder) << page;
    EXPECT_EQ(page.find("0123abcdef"), std::string::npos) << page;
    EXPECT_NE(FileText(page).find(forwarded), std::string::npos) << FileText(page);
    EXPECT_EQ(fs::status(page).permissions(), fs::perms::owner_read | fs::perms::owner_write) << page;
    pages.insert(page);
  }
  // A set keeps equal paths once, so three entries mean that no run used another's page.
  EXPECT_EQ(pages.size(), 3u);
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

  const fs::path log = telesend::LogFile();
  // The log is ended before its file is read, and its path is fetched while it is still open.
  telesend::EndLog();
  std::string bytes = FileText(log);
  std::string text;
  // The log has two bytes for each character, low byte first. Keeping every other byte is enough
  // to search for ASCII text, and the loop's bound leaves out an odd byte at the end.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i];
  EXPECT_NE(text.find("Default Browser=/opt/browsers/web browser"), std::string::npos) << text;
  EXPECT_NE(text.find("Temp/telesend/login-"), std::string::npos) << text;
  // The two checks before this one show that the log was written and decoded; without them an
  // empty text would pass here.
  EXPECT_EQ(text.find("0123abcdef"), std::string::npos) << text;
}

TEST(BrowserMode, FromVersion8TheBrowserIsStartedWithoutFrameMerging) {
  platform::ScriptedRunner runner;
  platform::ScopedRunner scoped(runner);
  // The major version is in the second byte, so 0x800 is version 8, the first to get the extra
  // argument. The address has no digest here, so it is passed as it is, with no page file in
  // between.
  const struct {
    const char* program;
    int version;
    std::vector<std::string> arguments;
  } cases[] = {
      {"qx71xfax_test_ie7", 0x700, {platform::WideToUtf8(kUrl)}},
      {"qx71xfax_test_ie8", 0x800, {"-noframemerging", platform::WideToUtf8(kUrl)}},
      {"qx71xfax_test_browser", 0, {platform::WideToUtf8(kUrl)}},  // no version: 0
  };
  for (const auto& c : cases) {
    // Installed under the name the mode looks for.
    const fs::path folder = platform::Root() / c.program;
    // Every program is copied under the same name, so each needs a folder of its own.
    fs::create_directories(folder);
    fs::copy_file(platform_testing::BinaryFolder() / c.program, folder / "iexplore.exe");
    const std::u16string path = platform::Utf8ToWide((folder / "iexplore.exe").string());
    EXPECT_EQ(telesend::BrowserVersionNumber(path), c.version) << c.program;
    RegisterHtmlProgram(folder / "iexplore.exe");
    telesend::RunBrowserMode(kUrl);
    ASSERT_FALSE(runner.Requests().empty());
    // The runner is shared by all cases and keeps the earlier requests, so the newest is at the
    // back.
    EXPECT_EQ(runner.Requests().back().program, folder / "iexplore.exe") << c.program;
    EXPECT_EQ(runner.Requests().back().arguments, c.arguments) << c.program;
  }
}

// The command lines and environments of every process that runs (NUL-separated, as /proc has them).
std::string EveryProcessesStart() {
  std::string seen;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only the folders with all-digit names in /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that has ended since the listing, or whose files may not be read, adds nothing but
    // line breaks.
    seen += FileText(entry.path() / "cmdline") + '\n' + FileText(entry.path() / "environ") + '\n';
  }
  return seen;
}

TEST(BrowserMode, TheProgramAsTheDriverStartsItOpensThePageWithTheDigestOnNoCommandLine) {
  const fs::path browser = platform_testing::BinaryFolder() / "qx71xfax_test_browser";
  // The browser writes what it opened to the record. It shows that it is running with a ".pid"
  // file beside the hold file, and the test creates the hold file to let it go on. Both paths
  // reach it through the environment, which it inherits by way of the program.
  const fs::path record = platform::Root() / "browser.log", hold = platform::Root() / "hold";
  RegisterHtmlProgram(browser);
  ::setenv("TELESEND_TEST_BROWSER_LOG", record.c_str(), 1);
  ::setenv("TELESEND_TEST_BROWSER_HOLD", hold.c_str(), 1);
  const std::string digest = "0123abcdef0123abcdef";
  const struct {
    std::optional<std::string> standardInput;
    std::string opened;
  } cases[] = {
      {platform::WideToUtf8(kUrl) + "&DIGEST=" + digest + "\n", platform::WideToUtf8(kUrl) + "&DIGEST=" + digest},
      {"", platform::WideToUtf8(kUrl)},
  };
  for (const auto& c : cases) {
    // Files left by the case before would satisfy the waits below at once, before this case's
    // browser had started.
    fs::remove(record);
    fs::remove(hold);
    fs::remove(hold.string() + ".pid");
    platform::StartOptions options;
    options.standardInput = c.standardInput;
    // The digest goes in through standard input only; the arguments hold the bare address. The
    // record must come from the registered browser, although "/ierun=" names a different one.
    platform::Process process =
        platform::StartProgram(platform_testing::BinaryFolder() / "QX71xFax",
                               {"/ierun=/usr/bin/any-browser", "/url=" + platform::WideToUtf8(kUrl)}, options);
    ASSERT_TRUE(process);
    // While the browser runs, no process has the digest on its command line or in its environment.
    for (int i = 0; i < 1000 && FileText(hold.string() + ".pid").find('\n') == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop gives up after 1000 waits of 10 ms, about ten seconds, so the result is checked
    // again here. Waiting for the line break makes sure the file was written to its end.
    ASSERT_NE(FileText(hold.string() + ".pid").find('\n'), std::string::npos);
    // This must come before the hold file is made, while the browser is still there to be looked
    // at.
    EXPECT_EQ(EveryProcessesStart().find(digest), std::string::npos);
    std::ofstream(hold).put('x');
    ASSERT_TRUE(process.Wait());
    EXPECT_EQ(process.ExitCode(), 0);
    // The browser was started, not waited for.
    for (int i = 0; i < 500 && FileText(record).find("--\n") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The program may end before the browser has written its record, hence the wait of up to about
    // five seconds for the closing "--".
    EXPECT_EQ(FileText(record), c.opened + "\n--\n");
  }
  ::unsetenv("TELESEND_TEST_BROWSER_LOG");
  ::unsetenv("TELESEND_TEST_BROWSER_HOLD");
}

// Under a root others may write in, or with a link or a file where the user's folder belongs below
// it, the program says why in one line and fails; it never aborts.
TEST(BrowserMode, UnderARefusedRootOrHomeTheProgramSaysWhyAndFails) {
  const fs::path open = platform::Root() / "open";
  fs::create_directory(open);
  // The mode is set by chmod because the umask could take away the group's write permission, which
  // is what this case needs.
  ASSERT_EQ(::chmod(open.c_str(), 0775), 0);
  fs::create_directory(platform::Root() / "elsewhere");
  const fs::path linked = platform::Root() / "linked";
  const fs::path filed = platform::Root() / "filed";
  // These two roots are private and so acceptable themselves, which leaves the "home" entry as the
  // only reason to refuse.
  for (const fs::path& root : {linked, filed}) {
    fs::create_directory(root);
    ASSERT_EQ(::chmod(root.c_str(), 0700), 0);
  }
  fs::create_directory_symlink(platform::Root() / "elsewhere", linked / "home");
  std::ofstream(filed / "home") << "x";
  const struct {
    fs::path root;
    std::vector<std::string> arguments;
    fs::path named;  // the place the line names
  } cases[] = {
      {open, {"/ierun=/usr/bin/any-browser", "/url=" + platform::WideToUtf8(kUrl)}, open},
      {linked, {}, linked / "home"},
      {filed, {}, filed / "home"},
  };
  for (const auto& c : cases) {
    // The two cases without arguments show that the folder is checked even when there is no
    // address to open.
    const platform_testing::ProgramRun run = platform_testing::RunProgram("QX71xFax", c.arguments, c.root);
    EXPECT_EQ(run.status, 5) << run.said;  // ERROR_ACCESS_DENIED
    const std::vector<std::string> lines = run.LinesOf("QX71xFax");
    // Exactly one line, so a second message, such as one from an abort, would fail the test.
    ASSERT_EQ(lines.size(), 1u) << run.said;
    EXPECT_NE(lines[0].find(c.named.string()), std::string::npos) << lines[0];
  }
  // Nothing may have been created through the link before the program gave up.
  EXPECT_TRUE(fs::is_empty(platform::Root() / "elsewhere"));
}

}  // namespace
