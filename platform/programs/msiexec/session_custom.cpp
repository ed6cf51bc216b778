// The custom actions a session runs: programs (an installed file, a command line in a folder, a
// program named by a property) and properties set from formatted text. Programs start with an
// argument vector through the platform's launcher, never a shell; a non-zero exit fails the
// action unless its type asks to go on.
#include "condition.h"
#include "formatted_text.h"
#include "platform/command_line.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "session.h"

namespace msiexec {
namespace {

namespace fs = std::filesystem;

constexpr int kSourceAndTypeMask = 0x3F;
constexpr int kRunInstalledFile = 18;
constexpr int kRunInFolder = 34;
constexpr int kRunFromProperty = 50;
constexpr int kSetProperty = 51;
constexpr int kContinueOnFailure = 0x40;

std::vector<std::string> Narrow(const std::vector<std::u16string>& words) {
  std::vector<std::string> narrow;
  for (const std::u16string& word : words) narrow.push_back(platform::WideToUtf8(word));
  return narrow;
}

fs::path FolderOf(const std::u16string& path) { return fs::path(platform::WideToUtf8(path)).parent_path(); }

}  // namespace

bool Session::RunProgram(const fs::path& program, std::vector<std::string> arguments, const fs::path& folder,
                         int type) {
  const bool goOn = (type & kContinueOnFailure) != 0;
  platform::Process process = platform::StartProgram(program, std::move(arguments), {.workingFolder = folder});
  if (!process || !process.Wait()) {
    log_.Line("Cannot start " + program.string());
    return goOn;
  }
  const int code = process.ExitCode().value_or(-1);
  log_.Line(program.filename().string() + " returned " + std::to_string(code));
  return code == 0 || goOn;
}

bool Session::RunCustomAction(const Row& action) {
  const std::string name = platform::WideToUtf8(action[0]);
  const std::optional<int> parsed = ParseInteger(action[1]);
  if (!parsed) return Fail("custom action " + name + " has no type");
  const int type = *parsed;
  const std::u16string& source = action[2];
  const std::u16string& target = action[3];
  switch (type & kSourceAndTypeMask) {
    case kSetProperty:
      properties_[source] = FormatText(target, *this);
      return true;
    case kRunInstalledFile: {
      if (!Cost()) return false;
      const std::u16string path = FilePath(source);
      if (path.empty()) return Fail("custom action " + name + " names no installed file");
      return RunProgram(platform::WideToUtf8(path), Narrow(platform::SplitArguments(FormatText(target, *this))),
                        FolderOf(path), type) ||
             Fail("custom action " + name + " failed");
    }
    case kRunInFolder: {
      if (!Cost()) return false;
      const auto folder = folders_.find(source);
      if (folder == folders_.end()) return Fail("custom action " + name + " names no directory");
      std::vector<std::string> words = Narrow(platform::SplitCommandLine(FormatText(target, *this)));
      if (words.empty()) return Fail("custom action " + name + " has no command line");
      fs::path program = words[0];
      // A relative path with a folder in it is below the action's folder; a bare name is searched.
      if (program.is_relative() && program.has_parent_path()) program = folder->second / program;
      words.erase(words.begin());
      return RunProgram(program, std::move(words), folder->second, type) || Fail("custom action " + name + " failed");
    }
    case kRunFromProperty: {
      const std::u16string program = Property(source);
      if (program.empty()) return Fail("custom action " + name + " names an empty property");
      return RunProgram(platform::WideToUtf8(program), Narrow(platform::SplitArguments(FormatText(target, *this))),
                        FolderOf(program), type) ||
             Fail("custom action " + name + " failed");
    }
    default:
      return Fail("custom action " + name + " is of type " + std::to_string(type) + ", which is not run here");
  }
}

}  // namespace msiexec
