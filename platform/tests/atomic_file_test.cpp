/*
 * Exercises whole-file replacement: new content is gathered in a temporary sibling and takes the
 * place of the target once complete, so a reader finds the old content or the new, not a mixture.
 * Several tests count the entries of the root folder to show that no sibling stays behind. The
 * functions return an error code that is false on success, hence the many FALSE macros around
 * calls that should work. The last test kills a writing process again and again to check the same
 * promise under interruption.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <thread>

#include "platform/paths.h"

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFileAndKeepsItsMode) {
  const fs::path file = platform::Root() / "settings.ini";
  // The second write names no mode; the check below expects the one set here to survive the
  // replacement.
  ASSERT_FALSE(platform::WriteFileAtomically(file, "old", {.mode = 0600}));
  ASSERT_FALSE(platform::WriteFileAtomically(file, "new content"));
  std::string read;
  ASSERT_FALSE(platform::ReadWholeFile(file, read));
  EXPECT_EQ(read, "new content");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary sibling is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(platform::Root()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailedWriteLeavesTheOldFile) {
  const fs::path file = platform::Root() / "data.dat";
  ASSERT_FALSE(platform::WriteFileAtomically(file, "kept"));
  // A file size limit makes the write fail half way, even for root.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit goes down, because an unprivileged process could not raise the hard limit
  // again. The 4096 bytes written next are far beyond 16.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto error = platform::WriteFileAtomically(file, std::string(4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  // Limit and signal handler are back in place before the first check, since a failed ASSERT would
  // return early and leave them changed for later tests.
  EXPECT_TRUE(error);
  std::string read;
  ASSERT_FALSE(platform::ReadWholeFile(file, read));
  EXPECT_EQ(read, "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(platform::Root()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, ReadRefusesOversizedAndMissingFiles) {
  const fs::path file = platform::Root() / "big";
  ASSERT_FALSE(platform::WriteFileAtomically(file, std::string(100, 'x')));
  std::string read = "untouched";
  // The file has 100 bytes, one more than allowed, and the refusal must leave the output string
  // alone.
  EXPECT_EQ(platform::ReadWholeFile(file, read, 99), std::errc::file_too_large);
  EXPECT_EQ(read, "untouched");
  EXPECT_EQ(platform::ReadWholeFile(platform::Root() / "none", read), std::errc::no_such_file_or_directory);
}

TEST(AtomicFile, AWriterInPiecesReplacesTheFileOnlyWhenCommitted) {
  const fs::path file = platform::Root() / "job.prn";
  const auto entries = [] { return std::distance(fs::directory_iterator(platform::Root()), fs::directory_iterator()); };
  const auto content = [&file] {
    std::string read;
    EXPECT_FALSE(platform::ReadWholeFile(file, read));
    return read;
  };
  ASSERT_FALSE(platform::WriteFileAtomically(file, "old"));
  {
    // This scope ends without a Commit, so destroying the writer has to remove the sibling and
    // leave the target as it was.
    platform::AtomicFileWriter abandoned(file);
    EXPECT_FALSE(abandoned.Write("never "));
    EXPECT_FALSE(abandoned.Write("seen"));
    EXPECT_EQ(entries(), 2);  // the sibling beside the old file
  }
  EXPECT_EQ(content(), "old");
  EXPECT_EQ(entries(), 1);

  platform::AtomicFileWriter writer(file);
  EXPECT_FALSE(writer.Write("first "));
  // An empty piece is no error and adds nothing.
  EXPECT_FALSE(writer.Write(""));
  EXPECT_FALSE(writer.Write("second"));
  EXPECT_EQ(content(), "old");
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(content(), "first second");
  EXPECT_EQ(entries(), 1);
  EXPECT_TRUE(writer.Write("late"));  // after the commit nothing more goes in
  EXPECT_EQ(content(), "first second");

  // A writer that cannot make its sibling says so at every step.
  platform::AtomicFileWriter nowhere(platform::Root() / "missing" / "file");
  EXPECT_EQ(nowhere.Write("x"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(nowhere.Commit(), std::errc::no_such_file_or_directory);
}

// The content of the writer's n-th write: its number first, then a length that changes.
std::string Generation(std::uint64_t n) {
  // Length and letter follow from n, so the number in the first line is enough to rebuild the
  // content and notice a torn or mixed file. For n = 8 the length is 4096 * 2 and the letter is i.
  return std::to_string(n) + "\n" + std::string(4096 * (1 + n % 7), static_cast<char>('a' + n % 26));
}

TEST(AtomicFile, AWriterKilledAtRandomMomentsLosesNoAcknowledgedWriteAndLeavesNoTemporaries) {
  const fs::path file = platform::Root() / "store.dat";
  const auto entries = [] { return std::distance(fs::directory_iterator(platform::Root()), fs::directory_iterator()); };
  // The seed differs on each run and is printed with failures, so that the same pauses can be
  // tried again.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause(0, 20000);
  std::uint64_t acknowledged = 0;
  for (int round = 0; round < 30; ++round) {
    // The writer sends a number through this pipe only after its file write has reported success.
    // Data in the pipe survives the killed writer, so the parent can read it afterwards.
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::close(acks[0]);
      // Numbering continues after the last acknowledged write, so acknowledged does not fall from
      // one round to the next.
      for (std::uint64_t n = acknowledged + 1;; ++n)
        if (!platform::WriteFileAtomically(file, Generation(n)) && ::write(acks[1], &n, sizeof n) != sizeof n)
          ::_exit(1);
    }
    ::close(acks[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // The loop ends at end of file, which comes only because the parent has closed its own write
    // end and the child is dead; otherwise read would block. Writes this small are atomic on a
    // pipe, so no number arrives in part.
    for (std::uint64_t n = 0; ::read(acks[0], &n, sizeof n) == sizeof n;) acknowledged = n;
    ::close(acks[0]);

    // The file holds a whole write, the last acknowledged one or one after it.
    std::string content;
    // A writer killed before its first replacement leaves no file, which is acceptable only while
    // nothing has been acknowledged.
    if (acknowledged == 0 && !fs::exists(file)) continue;
    ASSERT_FALSE(platform::ReadWholeFile(file, content)) << "seed " << seed;
    const std::uint64_t found = std::stoull(content.substr(0, content.find('\n')));
    // A kill between the file write and its acknowledgement leaves a newer number than the last
    // one received, so equality would be too strict.
    EXPECT_GE(found, acknowledged) << "seed " << seed;
    EXPECT_EQ(content, Generation(found)) << "seed " << seed;
  }
  // The next write clears what the killed writers left beside the file.
  ASSERT_FALSE(platform::WriteFileAtomically(file, "after"));
  EXPECT_EQ(entries(), 1) << "seed " << seed;
}
