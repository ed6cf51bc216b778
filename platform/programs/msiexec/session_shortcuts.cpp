// The Shortcut table of a session: links written through the platform's shell link.
#include "condition.h"
#include "formatted_text.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "session.h"

namespace msiexec {

namespace fs = std::filesystem;

// Writes a .lnk file for each shortcut row whose component goes local, and returns false at the
// first row it must refuse. The name and target are checked before the link is built, its folder
// made and its bytes handed to the journal. A path reaches shortcuts_ only after its write
// succeeds, and links from earlier rows are not undone here.
bool Session::CreateShortcuts() {
  for (const Row& row : package_.shortcuts) {
    if (!ComponentGoesLocal(row[3])) continue;
    const std::string id = platform::WideToUtf8(row[0]);
    const auto folder = folders_.find(row[1]);
    if (folder == folders_.end()) return Fail("shortcut " + id + " has no directory");
    const std::u16string name = LongName(row[2]);
    if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"/\\") != std::u16string::npos)
      return Fail("shortcut " + id + " has a bad name");
    // A feature as the target makes an advertised shortcut: it points at its component's key file.
    std::u16string target;
    if (FindRow(package_.features, row[4])) {
      const Row* component = FindRow(package_.components, row[3]);
      // An unknown component leaves the target empty, which the check below refuses.
      target = component ? FilePath((*component)[3]) : std::u16string();
    } else {
      target = FormatText(row[4], *this);
    }
    if (target.empty()) return Fail("shortcut " + id + " has no target");
    platform::ShellLink link;
    link.SetPath(target);
    link.SetArguments(FormatText(row[5], *this));
    link.SetDescription(row[6]);
    if (!row[9].empty()) {
      // The column names a property, not a path. A value of /opt/Tervane/ becomes /opt/Tervane,
      // while the size test keeps a lone / whole.
      std::u16string workingFolder = Property(row[9]);
      while (workingFolder.size() > 1 && workingFolder.back() == u'/') workingFolder.pop_back();
      link.SetWorkingDirectory(workingFolder);
    }
    if (const std::optional<int> show = ParseInteger(row[8])) link.SetShowCmd(*show);
    const fs::path path = folder->second / (platform::WideToUtf8(name) + ".lnk");
    // Made only now, so a row refused above leaves no new folder.
    if (!MakeFolder(folder->second)) return false;
    if (!journal_.PutFile(path, platform::SerializeShellLink(link.Data()), 0644))
      return Fail("cannot write shortcut " + path.string());
    log_.Line("Shortcut: " + path.string());
    shortcuts_.push_back(path.string());
  }
  return true;
}

}  // namespace msiexec
