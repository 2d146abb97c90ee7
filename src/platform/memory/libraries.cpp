#include "platform/memory/libraries.h"

#include "platform/system/fd.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

namespace platform {
namespace {

constexpr int kOpenFlags = RTLD_LAZY | RTLD_LOCAL;

// Bits of a /proc/self/pagemap entry.
constexpr std::uint64_t kPresent = 1ull << 63;
constexpr std::uint64_t kSwapped = 1ull << 62;
constexpr std::uint64_t kFileOrShared = 1ull << 61;

bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n <= 0)
      return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// A library whose code is patched at load time writes into segments that
// are read-only otherwise; nothing of it is dropped.
bool hasTextRelocations(const dl_phdr_info* info) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC)
      continue;
    for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL;
         ++d) {
      if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL) != 0))
        return true;
    }
  }
  return false;
}

struct Release {
  const std::function<bool(const std::string&)>* select;
  int pagemap;
  std::uintptr_t page;
  std::size_t droppedKb = 0;

  // Drops the pages over [begin, end) that the process never wrote: present
  // pages backed by the file, and pages not present and not in swap. A page
  // the process wrote into stays, whatever segment it lies in.
  void range(std::uintptr_t begin, std::uintptr_t end) {
    begin = begin / page * page;
    end = (end + page - 1) / page * page;
    if (begin >= end)
      return;
    std::vector<std::uint64_t> entries((end - begin) / page);
    if (!readAt(pagemap, entries.data(), entries.size() * sizeof(std::uint64_t),
                begin / page * sizeof(std::uint64_t)))
      return;
    std::size_t run = 0;  // first page of the current run of droppable pages
    for (std::size_t i = 0; i <= entries.size(); ++i) {
      const bool droppable = i < entries.size() && (entries[i] & kSwapped) == 0 &&
                             ((entries[i] & kPresent) == 0 || (entries[i] & kFileOrShared) != 0);
      if (droppable) {
        if ((entries[i] & kPresent) != 0)
          droppedKb += page / 1024;
        continue;
      }
      if (i > run)
        ::madvise(reinterpret_cast<void*>(begin + run * page), (i - run) * page, MADV_DONTNEED);
      run = i + 1;
    }
  }

  // The segments the loader maps read-only and never makes writable: all
  // of a read-only segment except the part relocated before being sealed.
  void object(const dl_phdr_info* info) {
    // The program headers lie in the first page dropped: read them first.
    const std::vector<ElfW(Phdr)> segments(info->dlpi_phdr, info->dlpi_phdr + info->dlpi_phnum);
    std::uintptr_t relroBegin = 0;
    std::uintptr_t relroEnd = 0;
    for (const ElfW(Phdr) & ph : segments) {
      if (ph.p_type == PT_GNU_RELRO) {
        relroBegin = info->dlpi_addr + ph.p_vaddr;
        relroEnd = relroBegin + ph.p_memsz;
      }
    }
    for (const ElfW(Phdr) & ph : segments) {
      if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0)
        continue;
      const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
      const std::uintptr_t end = begin + ph.p_filesz;
      if (relroEnd > begin && relroBegin < end) {
        range(begin, std::max(begin, relroBegin / page * page));
        range((relroEnd + page - 1) / page * page, end);
      } else {
        range(begin, end);
      }
    }
  }
};

// The loader's list is locked for as long as this runs, so no object can be
// unmapped while its pages are looked at.
int releaseObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* release = static_cast<Release*>(data);
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.empty() || name.front() != '/' || !(*release->select)(name) || hasTextRelocations(info))
    return 0;
  release->object(info);
  return 0;
}

int collectName(dl_phdr_info* info, std::size_t, void* data) {
  if (info->dlpi_name && info->dlpi_name[0] == '/')
    static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
  return 0;
}

// Opens `name` and drops the pages of what that brought in.
void* openAndRelease(const std::string& name) {
  const std::set<std::string> before = loadedLibraries();
  void* handle = dlopen(name.c_str(), kOpenFlags);
  if (handle)
    releaseLibraryPagesLoadedAfter(before);
  return handle;
}

}  // namespace

std::size_t releaseLibraryPages(const std::function<bool(const std::string& path)>& select) {
  Fd pagemap(::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC));
  if (pagemap.get() < 0)
    return 0;
  Release release{&select, pagemap.get(), static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE))};
  dl_iterate_phdr(releaseObject, &release);
  return release.droppedKb;
}

std::set<std::string> loadedLibraries() {
  std::set<std::string> names;
  dl_iterate_phdr(collectName, &names);
  return names;
}

std::size_t releaseLibraryPagesLoadedAfter(const std::set<std::string>& before) {
  return releaseLibraryPages([&before](const std::string& path) { return before.count(path) == 0; });
}

std::string libraryPathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname)
    return {};
  return info.dli_fname;
}

std::vector<std::string> neededLibraries(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  Elf64_Ehdr header{};
  if (fd.get() < 0 || !readAt(fd.get(), &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_X86_64 || header.e_type != ET_DYN ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
    return {};
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!readAt(fd.get(), segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
    return {};
  // Addresses in the dynamic section are where the loader maps things:
  // back to offsets in the file through the segment holding them.
  auto fileOffset = [&segments](std::uint64_t address) -> std::int64_t {
    for (const Elf64_Phdr& ph : segments) {
      if (ph.p_type == PT_LOAD && address >= ph.p_vaddr && address - ph.p_vaddr < ph.p_filesz)
        return static_cast<std::int64_t>(ph.p_offset + (address - ph.p_vaddr));
    }
    return -1;
  };
  auto dynamic = std::find_if(segments.begin(), segments.end(),
                              [](const Elf64_Phdr& ph) { return ph.p_type == PT_DYNAMIC; });
  constexpr std::uint64_t kMaxDynamic = 1 << 16;
  if (dynamic == segments.end() || dynamic->p_filesz > kMaxDynamic)
    return {};
  std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
  if (!readAt(fd.get(), entries.data(), entries.size() * sizeof(Elf64_Dyn), dynamic->p_offset))
    return {};
  std::uint64_t strtab = 0;
  std::uint64_t strsz = 0;
  std::vector<std::uint64_t> needed;
  for (const Elf64_Dyn& d : entries) {
    if (d.d_tag == DT_NULL)
      break;
    if (d.d_tag == DT_STRTAB)
      strtab = d.d_un.d_ptr;
    else if (d.d_tag == DT_STRSZ)
      strsz = d.d_un.d_val;
    else if (d.d_tag == DT_NEEDED)
      needed.push_back(d.d_un.d_val);
  }
  const std::int64_t table = fileOffset(strtab);
  constexpr std::uint64_t kMaxStrings = 1 << 24;
  if (table < 0 || strsz == 0 || strsz > kMaxStrings)
    return {};
  std::string strings(strsz, '\0');
  if (!readAt(fd.get(), strings.data(), strings.size(), static_cast<std::uint64_t>(table)))
    return {};
  std::vector<std::string> names;
  for (std::uint64_t offset : needed) {
    if (offset >= strings.size())
      return {};
    names.emplace_back(strings.c_str() + offset);
  }
  return names;
}

void* openLibraryLean(const std::string& name) {
  const std::set<std::string> before = loadedLibraries();
  std::vector<void*> steps;
  if (!name.empty() && name.front() == '/') {
    for (const std::string& needed : neededLibraries(name)) {
      if (void* loaded = dlopen(needed.c_str(), kOpenFlags | RTLD_NOLOAD)) {
        dlclose(loaded);
        continue;
      }
      if (void* step = openAndRelease(needed))
        steps.push_back(step);
    }
  }
  void* handle = dlopen(name.c_str(), kOpenFlags);
  // Each step's lookups read the symbol tables of the steps before: all of
  // them go once more.
  releaseLibraryPagesLoadedAfter(before);
  // The library itself holds what it needs now.
  for (void* step : steps)
    dlclose(step);
  return handle;
}

}  // namespace platform
