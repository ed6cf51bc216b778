// Starting the search agent and reading its exit code, with agents that behave and agents that
// do not.
#include "search_agent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "findhawk_testing/findhawk_testing.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform_testing/fresh_root.h"
#include "tavfhawk/tavfhawk.h"

namespace fs = std::filesystem;
using namespace findhawk_testing;

namespace {

// A file that cannot be opened gives an empty text, so an agent that never wrote its record fails
// the comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(SearchAgentCommandLine, IsByteExact) {
  // The quotes open after /F, so a path with spaces remains one argument together with its switch.
  EXPECT_EQ(FindhawkAgentCommandLine("/opt/suite bin/tavfhawk", "/var/data/Pellan/Findhawk/Findhawk.ini", 61000, 4),
            "\"/opt/suite bin/tavfhawk\" /F\"/var/data/Pellan/Findhawk/Findhawk.ini\" /P61000 /T4");
  // Split by the Windows rules, it gives the agent its arguments without the quotes.
  EXPECT_EQ(platform::SplitCommandLine(*FindhawkAgentCommandLine("/a b/tavfhawk", "/c d/Findhawk.ini", 5000, 60)),
            (std::vector<std::string>{"/a b/tavfhawk", "/F/c d/Findhawk.ini", "/P5000", "/T60"}));
  // A quote inside the path would end the quoted part early, so no command line is given at all.
  EXPECT_FALSE(FindhawkAgentCommandLine("/a/tavfhawk", "/odd\"name/Findhawk.ini", 1, 1));
}

TEST(SearchAgentPath, IsBesideTheLibraryOnly) {
  const fs::path library = LibraryWithScriptAgent("exit 0");
  EXPECT_EQ(SearchAgentPath(library), library.parent_path() / "tavfhawk");
  // Without an agent file in the library's folder the answer is an empty path.
  EXPECT_EQ(SearchAgentPath(LibraryWithoutAgent()), fs::path());
}

TEST(RunSearchAgent, PassesTheCommandLineAndAnswersTheExitCode) {
  const fs::path record = platform_testing::CurrentRoot() / "arguments";
  // The script ends each argument with a bar, so a path split at its space would show as two
  // entries.
  const fs::path library = LibraryWithScriptAgent("printf '%s|' \"$@\" > '" + record.string() + "'\nexit 0");
  EXPECT_EQ(RunSearchAgent(library, "/x y/Findhawk.ini", 5000, 7, platform::SystemClock()), 0);
  EXPECT_EQ(ReadFile(record), "/F/x y/Findhawk.ini|/P5000|/T7|");
}

TEST(RunSearchAgent, ExitCodesAndFailuresBecomeErrors) {
  // Codes are passed on unchanged, even one without a name such as 17. The error for a missing
  // agent, checked after the loop, comes from the library itself.
  const struct {
    const char* script;
    int error;
  } cases[] = {
      {"exit 1", FHA_ERROR_CANCELLED},      {"exit 2", FHA_ERROR_COMMUNICATION},
      {"exit 4", FHA_ERROR_MEMORY_OR_FILE}, {"exit 17", 17},
      {"kill -SEGV $$", 128 + 11},  // a crash is passed on as its exit code
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunSearchAgent(LibraryWithScriptAgent(c.script), "/f.ini", 1, 1, platform::SystemClock()), c.error)
        << c.script;
  EXPECT_EQ(RunSearchAgent(LibraryWithoutAgent(), "/f.ini", 1, 1, platform::SystemClock()), FHA_ERROR_PROCESS);
}

TEST(RunSearchAgent, AHungAgentIsEndedAfterItsTimeOutAndGrace) {
  platform::ManualClock clock;
  const auto start = clock.Now();
  // With exec, sleep takes the place of the shell, so ending the agent's process ends the sleep
  // too and leaves no child behind.
  const fs::path library = LibraryWithScriptAgent("exec sleep 600");
  EXPECT_EQ(RunSearchAgent(library, "/f.ini", 1, 2, clock), FHA_ERROR_PROCESS);
  // The test never advances the clock itself; the time that passed on it is what the run spent
  // waiting.
  EXPECT_GE(clock.Now() - start, std::chrono::seconds(2) + kAgentGrace);
}

TEST(RunSearchAgent, AnAgentThatIsNoProgramCannotRun) {
  const fs::path folder = platform_testing::CurrentRoot() / "broken";
  fs::create_directories(folder);
  // The literal is split because E is a hex digit and would otherwise be read as part of \x7f.
  std::ofstream(folder / "tavfhawk") << "\x7f"
                                        "ELF garbage";
  // The file must be executable, so that the start fails on its content and not on its
  // permissions.
  fs::permissions(folder / "tavfhawk", fs::perms::owner_all);
  // No library file exists here; its path only tells in which folder to look for the agent.
  const int error = RunSearchAgent(folder / "tavfhawk.so", "/f.ini", 1, 1, platform::SystemClock());
  EXPECT_NE(error, FHA_ERROR_NONE);
}

}  // namespace
