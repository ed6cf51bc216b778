/*
 * Checks how modules are named, found, loaded, queried and released when callers use Windows names
 * on Linux. Most tests copy one probe library under new names into folders of the test root, load
 * it with a .dll name and compare the path of the module they got, which tells which search step
 * found it. The search goes from the caller's folder to the system folder and then to the dynamic
 * linker's own path, and leaves out the working directory. Loads are counted, so tests that load
 * by raw handle free each handle once, while the Library wrapper does so by ownership.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "helpers/probe_module.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using platform_testing::BinaryFolder;
using platform_testing::CurrentRoot;

namespace {

const fs::path kProbe = "PlatformProbe.so";

// A folder under the test root holding copies of the probe module under the given names.
fs::path FolderWithProbes(const std::string& folderName, std::initializer_list<std::string> names) {
  // Each copy is a file of its own, so the linker loads it as a separate module with its own
  // handle, although the code is the same. copy_file throws if the target exists, so a name can be
  // used once per folder.
  const fs::path folder = CurrentRoot() / folderName;
  fs::create_directories(folder);
  for (const std::string& name : names) fs::copy_file(BinaryFolder() / kProbe, folder / name);
  return folder;
}

// Fn appears only in the return type, so callers must name it. The cast does not check the
// signature: a wrong PFN type compiles and fails only when called.
template <typename Fn>
Fn Proc(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

TEST(MapModuleFileName, MapsWindowsNamesOntoTheBuiltFiles) {
  // Only the last path component is mapped: "folder.dll/plain" stays as it is, and so does ".dll",
  // which has no stem. The extension is matched without case, .dll becoming .so and .exe
  // vanishing, while the case of the stem is kept because file names here are case-sensitive.
  const struct {
    const char* windows;
    const char* mapped;
  } cases[] = {
      {"tavcodec.dll", "tavcodec.so"},
      {"TAVPJLKIT.DLL", "TAVPJLKIT.so"},
      {"Watchpost.exe", "Watchpost"},
      {"QX71xFax.EXE", "QX71xFax"},
      {"C:\\Drivers\\qx71xpgd.dll", "C:/Drivers/qx71xpgd.so"},
      {"/opt/suite/tavxwire.dll", "/opt/suite/tavxwire.so"},
      {"folder.dll/plain", "folder.dll/plain"},
      {"tavcodec.so", "tavcodec.so"},
      {"notes.txt", "notes.txt"},
      {".dll", ".dll"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::MapModuleFileName(c.windows), c.mapped) << c.windows;
}

TEST(CurrentModule, EachModuleGetsItsOwnAnswer) {
  // The test program itself is the main program.
  EXPECT_EQ(platform::CurrentModule(), ::dlopen(nullptr, RTLD_LAZY));
  EXPECT_EQ(platform::CurrentModulePath(), fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(platform::ModulePath(nullptr), fs::read_symlink("/proc/self/exe"));

  HMODULE probe = platform::LoadLibraryFrom(BinaryFolder(), "PlatformProbe.dll");
  ASSERT_NE(probe, nullptr);
  // The call runs inside the probe, so the answer must be the probe's handle and not that of the
  // test program.
  EXPECT_EQ(Proc<PFN_ProbeCurrentModule>(probe, "ProbeCurrentModule")(), probe);
  EXPECT_EQ(platform::ModulePath(probe), BinaryFolder() / kProbe);

  WCHAR buffer[MAX_PATH];
  const DWORD length = Proc<PFN_ProbeModuleFileName>(probe, "ProbeModuleFileName")(buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer, length), (BinaryFolder() / kProbe).u16string());
  EXPECT_TRUE(FreeLibrary(probe));
}

TEST(GetModuleFileName, CutsToTheBufferAsWindowsDoes) {
  const std::u16string path = (BinaryFolder() / kProbe).u16string();
  HMODULE probe = platform::LoadLibraryFrom(BinaryFolder(), "PlatformProbe.dll");
  ASSERT_NE(probe, nullptr);

  // Room for the path and its NUL. The '#' filling reveals which units the call wrote.
  std::u16string buffer(path.size() + 1, u'#');
  EXPECT_EQ(GetModuleFileNameW(probe, buffer.data(), static_cast<DWORD>(buffer.size())), path.size());
  EXPECT_EQ(buffer, path + u'\0');

  // One short: cut, still NUL-terminated, the result is the size.
  SetLastError(0);
  buffer.assign(path.size() + 1, u'#');
  // For a path of n characters and a size of n, n - 1 characters and a NUL are written and n is
  // returned. The full path also returns n, so only the last error tells a cut from a fit. The
  // unit at index n lies beyond the stated size and must still be '#'.
  EXPECT_EQ(GetModuleFileNameW(probe, buffer.data(), static_cast<DWORD>(path.size())), path.size());
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer.substr(0, path.size()), path.substr(0, path.size() - 1) + u'\0');
  EXPECT_EQ(buffer[path.size()], u'#');

  EXPECT_EQ(GetModuleFileNameW(probe, buffer.data(), 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  char narrow[MAX_PATH];
  // The narrow length equals the UTF-16 length only while the build path is plain ASCII.
  EXPECT_EQ(GetModuleFileNameA(probe, narrow, MAX_PATH), path.size());
  EXPECT_EQ(fs::path(narrow), BinaryFolder() / kProbe);
  FreeLibrary(probe);
}

TEST(LoadLibrary, SearchesTheCallersFolderThenTheLinkerPath) {
  const fs::path folder = FolderWithProbes("caller", {"Beside.so"});
  fs::create_directories(folder / "sub");
  fs::copy_file(BinaryFolder() / kProbe, folder / "sub" / "Nested.so");

  HMODULE beside = platform::LoadLibraryFrom(folder, "Beside.dll");
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(platform::ModulePath(beside), folder / "Beside.so");
  EXPECT_EQ(Proc<PFN_ProbeAnswer>(beside, "ProbeAnswer")(), 42);

  // Not beside the caller: the standard linker path finds a system library.
  HMODULE fromLinkerPath = platform::LoadLibraryFrom(folder, "libm.so.6");
  // "libm.so.6" does not end in .dll, so it reaches the linker unmapped. Finding "cos" proves that
  // the handle is a working one.
  ASSERT_NE(fromLinkerPath, nullptr);
  EXPECT_NE(platform::ModulePath(fromLinkerPath).parent_path(), folder);
  EXPECT_NE(GetProcAddress(fromLinkerPath, "cos"), nullptr);
  // The linker's search takes in the run path of the object that calls dlopen: the folder the
  // suite's modules are built into.
  HMODULE fromRunPath = platform::LoadLibraryFrom(folder, "PlatformProbe.dll");
  ASSERT_NE(fromRunPath, nullptr);
  EXPECT_EQ(platform::ModulePath(fromRunPath), BinaryFolder() / kProbe);

  // A relative path with folders is relative to the caller's folder; an absolute one is as is.
  HMODULE nested = platform::LoadLibraryFrom(folder, u"sub\\Nested.dll");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(platform::ModulePath(nested), folder / "sub" / "Nested.so");
  HMODULE absolute = platform::LoadLibraryFrom(fs::path(), (folder / "Beside.dll").string());
  // The linker recognises the file it has already loaded and returns the same handle with one more
  // reference. That is why the loop below frees `beside` and `absolute` separately: five loads,
  // five frees.
  EXPECT_EQ(absolute, beside);

  for (HMODULE module : {beside, fromLinkerPath, fromRunPath, nested, absolute}) EXPECT_TRUE(FreeLibrary(module));
}

TEST(LoadLibrary, SearchesTheSystemFolderBetweenTheCallersFolderAndTheLinkerPath) {
  const fs::path system = platform::KnownFolder(platform::Folder::System);
  // Each name settles one step of the order: Shared exists only in the system folder, Both also
  // beside the caller, and PlatformProbe also in the build folder that the linker would search.
  for (const char* name : {"Shared.so", "Both.so", "PlatformProbe.so"})
    fs::copy_file(BinaryFolder() / kProbe, system / name);
  const fs::path folder = FolderWithProbes("caller", {"Both.so"});

  HMODULE shared = platform::LoadLibraryFrom(folder, "Shared.dll");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(platform::ModulePath(shared), system / "Shared.so");
  HMODULE both = platform::LoadLibraryFrom(folder, "Both.dll");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(platform::ModulePath(both), folder / "Both.so");
  // The system folder's copy wins over the one the linker's run path would find.
  HMODULE probe = platform::LoadLibraryFrom(folder, "PlatformProbe.dll");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(platform::ModulePath(probe), system / kProbe);
  for (HMODULE module : {shared, both, probe}) EXPECT_TRUE(FreeLibrary(module));
}

TEST(LoadLibrary, ANameWithoutExtensionIsALibraryUnlessItEndsWithADot) {
  // "plain" is a real module without an extension; the linker goes by a file's content, not by its
  // suffix.
  const fs::path folder = FolderWithProbes("caller", {"kodo5e.so", "plain"});
  fs::create_directories(folder / "sub");
  fs::copy_file(BinaryFolder() / kProbe, folder / "sub" / "kodo5e.so");

  HMODULE library = platform::LoadLibraryFrom(folder, "kodo5e");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(platform::ModulePath(library), folder / "kodo5e.so");
  HMODULE nested = platform::LoadLibraryFrom(folder, u"sub\\kodo5e");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(platform::ModulePath(nested), folder / "sub" / "kodo5e.so");
  SetLastError(0);
  // A trailing dot means "no extension" and is stripped, so this looks for a file named exactly
  // "kodo5e". Only kodo5e.so exists, so nothing is found, whereas "plain." below finds "plain".
  EXPECT_EQ(platform::LoadLibraryFrom(folder, "kodo5e."), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE plain = platform::LoadLibraryFrom(folder, "plain.");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(platform::ModulePath(plain), folder / "plain");
  // The name map itself is unchanged: it also names programs.
  EXPECT_EQ(platform::MapModuleFileName("kodo5e"), "kodo5e");
  for (HMODULE module : {library, nested, plain}) EXPECT_TRUE(FreeLibrary(module));
}

TEST(LoadLibrary, NeverSearchesTheWorkingDirectory) {
  const fs::path cwdFolder = FolderWithProbes("cwd", {"CwdOnly.so"});
  const fs::path callerFolder = FolderWithProbes("elsewhere", {});
  const fs::path previous = fs::current_path();
  fs::current_path(cwdFolder);
  // Both loads run while the working directory holds the file, and the checks wait until the old
  // directory is back. The error is saved at once because the second load may overwrite it.
  SetLastError(0);
  HMODULE bare = platform::LoadLibraryFrom(callerFolder, "CwdOnly.dll");
  const DWORD bareError = GetLastError();
  // An empty caller folder leaves the relative path without a base, so the load has to fail.
  // Handed to dlopen as it is, a path with a slash would be resolved against the working
  // directory.
  HMODULE relative = platform::LoadLibraryFrom(fs::path(), "./CwdOnly.dll");
  fs::current_path(previous);
  EXPECT_EQ(bare, nullptr);
  EXPECT_EQ(bareError, ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(relative, nullptr);
}

TEST(LoadLibrary, InlineFormSearchesTheFolderOfTheModuleThatCalls) {
  // The probe, loaded from a folder of its own, finds its sibling there; the test program,
  // whose folder is the build folder, does not.
  const fs::path folder = FolderWithProbes("own", {"Caller.so", "Sibling.so"});
  HMODULE caller = platform::LoadLibraryFrom(folder, "Caller.dll");
  ASSERT_NE(caller, nullptr);
  // The load is issued from inside Caller.so, so the folder searched first is "own". The same name
  // asked for by the test program below finds nothing.
  HMODULE sibling = Proc<PFN_ProbeLoadLibrary>(caller, "ProbeLoadLibrary")("Sibling.dll");
  ASSERT_NE(sibling, nullptr);
  EXPECT_EQ(platform::ModulePath(sibling), folder / "Sibling.so");
  EXPECT_EQ(LoadLibrary("Sibling.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  FreeLibrary(sibling);
  FreeLibrary(caller);
}

TEST(GetProcAddress, ReportsMissingEntriesAndBadHandles) {
  HMODULE probe = platform::LoadLibraryFrom(BinaryFolder(), "PlatformProbe.dll");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(GetProcAddress(probe, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(probe));

  // To dlsym on glibc a null handle means a search through all global symbols, so null has to be
  // refused before it gets there.
  EXPECT_EQ(GetProcAddress(nullptr, "ProbeAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(platform::LoadLibraryFrom(BinaryFolder(), ""), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FindModulesBySuffix, MatchesWithoutCaseInNameOrder) {
  const fs::path folder = CurrentRoot() / "media";
  // The folder "dirxwire.so" has a matching name but is no file, so it must not be listed.
  // Creating it also creates "media" itself.
  fs::create_directories(folder / "dirxwire.so");
  for (const char* name : {"tavxwire.so", "QELXWIRE.SO", "axwire.so.bak", "xwire.txt", "tavcodec.so", "bxwire2.so"})
    std::ofstream(folder / name) << "x";
  // The suffix is mapped first, so "XWire.dll" looks for names ending in "xwire.so" in any case.
  // The files contain a single letter, so the match cannot depend on loading them. 'Q' sorts
  // before 't', which gives the expected order.
  const auto found = platform::FindModulesBySuffix(folder, "XWire.dll");
  EXPECT_EQ(found, (std::vector<fs::path>{folder / "QELXWIRE.SO", folder / "tavxwire.so"}));
  EXPECT_TRUE(platform::FindModulesBySuffix(folder / "missing", "xwire.dll").empty());
}

// Whether the module at `path` is loaded in this process.
bool IsLoaded(const fs::path& path) {
  // RTLD_NOLOAD returns a handle only if the module is already loaded, but that handle counts as a
  // reference. Without the dlclose, asking would itself keep the module loaded.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(Library, BindsExportsWithTheirPublishedTypesAndFreesTheModuleOnce) {
  const fs::path folder = FolderWithProbes("owned", {"Owned.so"});
  {
    platform::Library probe = platform::Library::LoadFrom(folder, "Owned.dll");
    ASSERT_TRUE(probe);
    EXPECT_TRUE(IsLoaded(folder / "Owned.so"));
    const PFN_ProbeAnswer answer = probe.Bind<PFN_ProbeAnswer>("ProbeAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    PFN_ProbeCurrentModule current = nullptr;
    // This form fills a typed variable and returns whether the export exists, so the type is
    // deduced from the variable and need not be named.
    ASSERT_TRUE(probe.Bind("ProbeCurrentModule", current));
    EXPECT_EQ(current(), probe.Handle());

    // Moving hands the one reference on: the moved-from object owns nothing and frees nothing.
    platform::Library moved = std::move(probe);
    EXPECT_FALSE(probe);
    EXPECT_EQ(moved.Bind<PFN_ProbeAnswer>("ProbeAnswer")(), 42);
    platform::Library assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved);
    // After two moves `assigned` holds the only reference. At the end of the block three Library
    // objects are destroyed, but one of them owns the module, so it is unloaded exactly once.
    EXPECT_TRUE(IsLoaded(folder / "Owned.so"));
    EXPECT_EQ(assigned.Bind<PFN_ProbeAnswer>("ProbeAnswer")(), 42);
  }
  EXPECT_FALSE(IsLoaded(folder / "Owned.so"));

  // Assigning over a library frees the module it held.
  platform::Library first = platform::Library::LoadFrom(folder, "Owned.dll");
  ASSERT_TRUE(first);
  // The empty right-hand side has nothing to hand over, so the only effect is that the old module
  // is released, here and not at the end of the scope.
  first = platform::Library();
  EXPECT_FALSE(IsLoaded(folder / "Owned.so"));
}

TEST(Library, MissingModulesAndExportsBindToNothing) {
  SetLastError(0);
  platform::Library missing = platform::Library::LoadFrom(BinaryFolder(), "NoSuchModule.dll");
  EXPECT_FALSE(missing);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Binding on an empty library fails with its own error and replaces ERROR_MOD_NOT_FOUND, so the
  // reason for a failed load must be read before the first Bind.
  EXPECT_EQ(missing.Bind<PFN_ProbeAnswer>("ProbeAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // The test program's own folder is the build folder, where the probe is.
  platform::Library probe = platform::Library::Load("PlatformProbe.dll");
  ASSERT_TRUE(probe);
  // Starts as a valid function, so that the null check below proves that a failed Bind clears the
  // variable and leaves no old pointer to call.
  PFN_ProbeAnswer answer = [] { return 0; };
  EXPECT_FALSE(probe.Bind("NoSuchEntry", answer));
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(ExportGuard, NoExceptionCrossesTheModuleBoundary) {
  platform::Library probe = platform::Library::LoadFrom(BinaryFolder(), "PlatformProbe.dll");
  // The pointer is usable only while `probe` lives, since its destructor may unload the code
  // behind it.
  const PFN_ProbeGuarded guarded = probe.Bind<PFN_ProbeGuarded>("ProbeGuarded");
  ASSERT_NE(guarded, nullptr);
  SetLastError(0);
  // With failure 0 the second argument comes back and the last error stays untouched. Failures 1
  // to 3 return -1 instead, so a caller learns the kind from the last error: 1 gives
  // ERROR_OUTOFMEMORY, 2 and 3 both give ERROR_GEN_FAILURE.
  EXPECT_EQ(guarded(0, 7), 7);
  EXPECT_EQ(GetLastError(), 0u);
  const struct {
    int failure;
    DWORD lastError;
  } cases[] = {{1, ERROR_OUTOFMEMORY}, {2, ERROR_GEN_FAILURE}, {3, ERROR_GEN_FAILURE}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(guarded(c.failure, 7), -1) << c.failure;
    EXPECT_EQ(GetLastError(), c.lastError) << c.failure;
  }
}

}  // namespace
