/*
 * Collects exported names by walking the file's own tables: ELF header, section headers, dynamic
 * symbol table and the string table linked to it. Source hides whether the bytes come from memory
 * or disk, so both entry points share Exports. A failed read or check gives an empty set, not a
 * partial one.
 */
#include "elf_exports.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace pagemill {
namespace {

// The largest symbol or string table read: far beyond any library of the suite.
constexpr std::uint64_t kMaxTable = 8u << 20;

// Reads `size` bytes at `offset` from memory or a file.
class Source {
 public:
  virtual ~Source() = default;
  // All or nothing: true means `out` holds all `size` bytes.
  virtual bool Read(std::uint64_t offset, void* out, std::uint64_t size) const = 0;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  bool Read(std::uint64_t offset, void* out, std::uint64_t size) const override {
    // Comparing with what remains after the offset avoids offset + size, which could wrap around
    // for values taken from a damaged file.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size != 0) std::memcpy(out, bytes_.data() + offset, size);
    return true;
  }

 private:
  // Only a view: the caller's bytes must outlive the source.
  std::string_view bytes_;
};

class FileSource final : public Source {
 public:
  // A failed open leaves -1, which makes each Read fail and the export set empty.
  explicit FileSource(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Read(std::uint64_t offset, void* out, std::uint64_t size) const override {
    // A short read, as at the end of the file, counts as failure.
    return fd_ >= 0 && ::pread(fd_, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  }

 private:
  int fd_;
};

std::set<std::string> Exports(const Source& source) {
  Elf64_Ehdr header{};
  if (!source.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0)
    return {};
  // The count is a 16-bit field, so this table stays below 4 MiB without a check against
  // kMaxTable.
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!source.Read(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return {};
  for (const Elf64_Shdr& symbols : sections) {
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // sh_link comes from the file and is used as an index just below, so it must be in range
    // first.
    if (symbols.sh_link >= sections.size() || symbols.sh_entsize != sizeof(Elf64_Sym) || symbols.sh_size > kMaxTable)
      return {};
    const Elf64_Shdr& strings = sections[symbols.sh_link];
    if (strings.sh_size > kMaxTable) return {};
    std::vector<Elf64_Sym> table(symbols.sh_size / sizeof(Elf64_Sym));
    std::string names(strings.sh_size, '\0');
    if (!source.Read(symbols.sh_offset, table.data(), table.size() * sizeof(Elf64_Sym)) ||
        !source.Read(strings.sh_offset, names.data(), names.size()))
      return {};
    std::set<std::string> exports;
    for (const Elf64_Sym& symbol : table) {
      const unsigned bind = ELF64_ST_BIND(symbol.st_info);
      // Undefined symbols are imports. The name offset is checked too, since the insertion below
      // starts reading there.
      if (symbol.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
          ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT || symbol.st_name >= names.size())
        continue;
      // The table need not end in a zero byte, so the length is bounded by what is left of it.
      exports.insert(std::string(names.c_str() + symbol.st_name,
                                 strnlen(names.c_str() + symbol.st_name, names.size() - symbol.st_name)));
    }
    return exports;
  }
  return {};
}

}  // namespace

std::set<std::string> ElfExports(std::string_view file) { return Exports(MemorySource(file)); }

std::set<std::string> ElfExportsOfFile(const std::string& path) { return Exports(FileSource(path)); }

}  // namespace pagemill
