#pragma once
// Shared libraries whose file pages do not stay resident once loaded.
//
// Loading a library touches pages of its file and of every library it needs:
// headers, symbol tables, relocation records, start-up code, and around each
// of them whatever the kernel maps in one fault. A library that needs dozens
// of others (a codec collection) leaves megabytes of such pages mapped that
// the program never reads again. They are clean copies of the files, so they
// can be dropped from the process and come back from the page cache on the
// next read. Pages the process wrote (relocated data, variables) are never
// dropped.

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// Drops the pages of loaded objects, picked by `select` from their file's
// path, that the process only ever read. Returns how many kB were dropped.
std::size_t releaseLibraryPages(const std::function<bool(const std::string& path)>& select);

// The loader's paths of the objects loaded now (the program itself aside).
std::set<std::string> loadedLibraries();

// releaseLibraryPages for the objects loaded since `before` was taken with
// loadedLibraries().
std::size_t releaseLibraryPagesLoadedAfter(const std::set<std::string>& before);

// The path of the loaded object that contains `address`; empty when none.
std::string libraryPathOf(const void* address);

// The names a library file asks the loader for (its DT_NEEDED entries), in
// order; empty when the file is not a 64-bit ELF shared object of this
// machine or cannot be read.
std::vector<std::string> neededLibraries(const std::string& path);

// dlopen(name, RTLD_LAZY | RTLD_LOCAL), done a step at a time: when `name`
// is a path, each library it needs is loaded first, one after the other,
// and after every step the pages of the files that step loaded are
// dropped, so the resident set never holds all of them at once. Null when
// the library cannot be loaded.
void* openLibraryLean(const std::string& name);

}  // namespace platform
