// Real libraries of the system, loaded and their file pages dropped; what
// stays resident is read from /proc/self/smaps.

#include "platform/memory/libraries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// What the kernel says of one mapping.
struct Mapping {
  std::string path;
  bool writable = false;
  long rssKb = 0;
  // Pages the process has its own copy of, also counted in rssKb.
  long anonymousKb = 0;
};

// Every file mapping of the process. Reading it touches no library page.
std::vector<Mapping> fileMappings() {
  // Attribute lines follow the header of their mapping, so each figure goes to the last entry
  // added.
  std::vector<Mapping> mappings;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    if (line.empty())
      continue;
    // In a header such as "7f10-7f20 r-xp 0000 08:01 12 /lib/x.so" the first colon comes after the
    // first blank, in the device field. In "Rss:   12 kB" it comes before.
    if (std::isxdigit(static_cast<unsigned char>(line[0])) &&
        std::islower(static_cast<unsigned char>(line[0])) == 0 && line.find('-') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      std::istringstream fields(line);
      std::string range, perms, offset, device, inode, path;
      fields >> range >> perms >> offset >> device >> inode >> path;
      // The second permission character is the write flag: "rw-p" is writable, "r-xp" is not.
      mappings.push_back({path, perms.size() > 1 && perms[1] == 'w'});
      continue;
    }
    if (mappings.empty())
      continue;
    long kb = 0;
    if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1)
      mappings.back().rssKb = kb;
    else if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kb) == 1)
      mappings.back().anonymousKb = kb;
  }
  // Removes unnamed mappings and ones like [heap]. This waits until the end: skipping them in the
  // loop would give their figures to the mapping before them.
  std::erase_if(mappings, [](const Mapping& m) { return m.path.empty() || m.path.front() != '/'; });
  return mappings;
}

// A library has several mappings, one per segment; the set reduces them to one path.
std::set<std::string> mappedFiles() {
  std::set<std::string> files;
  for (const Mapping& m : fileMappings())
    files.insert(m.path);
  return files;
}

struct Resident {
  long readOnlyKb = 0;  // pages of read-only mappings nothing wrote into: copies of the file
  long writtenKb = 0;   // pages the process wrote
};

// A mapping with any written page adds nothing to readOnlyKb. For example, a read-only mapping
// with Rss 40 and Anonymous 8 adds 8 to writtenKb and leaves the other 32 uncounted, while one
// with Rss 40 and Anonymous 0 adds 40 to readOnlyKb.
Resident residentOf(const std::set<std::string>& files) {
  Resident r;
  for (const Mapping& m : fileMappings()) {
    if (files.count(m.path) == 0)
      continue;
    r.writtenKb += m.anonymousKb;
    if (!m.writable && m.anonymousKb == 0)
      r.readOnlyKb += m.rssKb;
  }
  return r;
}

// smaps names the file behind symbolic links, so a path must be resolved before it is compared
// with a mapping. A missing file gives an empty string.
std::string realPath(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

// A transform through FFTW's own functions: a cosine of 5 periods over 64
// samples has all its energy in bin 5. FFTW's plans run through tables of
// function pointers the loader relocated.
bool fftFindsTheTone(void* fftw) {
  using Plan = void*;
  auto plan = reinterpret_cast<Plan (*)(int, float*, std::complex<float>*, unsigned)>(
      dlsym(fftw, "fftwf_plan_dft_r2c_1d"));
  auto execute = reinterpret_cast<void (*)(Plan)>(dlsym(fftw, "fftwf_execute"));
  auto destroy = reinterpret_cast<void (*)(Plan)>(dlsym(fftw, "fftwf_destroy_plan"));
  if (!plan || !execute || !destroy)
    return false;
  constexpr int kSize = 64;
  std::vector<float> in(kSize);
  // A transform of real input gives only the non-negative frequencies: 64 / 2 + 1 = 33 bins.
  std::vector<std::complex<float>> out(kSize / 2 + 1);
  constexpr unsigned kEstimate = 1u << 6;
  // The plan is tied to these two arrays. The samples are written afterwards because planning in
  // FFTW may, in general, overwrite its arrays.
  Plan p = plan(kSize, in.data(), out.data(), kEstimate);
  for (int i = 0; i < kSize; ++i)
    in[static_cast<std::size_t>(i)] = std::cos(2.0f * 3.14159265f * 5.0f * static_cast<float>(i) / kSize);
  execute(p);
  destroy(p);
  for (int k = 0; k < kSize / 2 + 1; ++k) {
    // FFTW does not normalise, so a cosine of amplitude 1 has magnitude 64 / 2 = 32 in bin 5 and
    // about 0 elsewhere.
    const float expected = k == 5 ? kSize / 2.0f : 0.0f;
    if (std::abs(std::abs(out[static_cast<std::size_t>(k)]) - expected) > 1e-3f)
      return false;
  }
  return true;
}

}  // namespace

class TestLibraries : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void dropsOnlyPagesReadFromTheFile();
  void neededLibraries_data();
  void neededLibraries();
  void leanOpeningLeavesNoFilePages();
};

// The library's read-only pages go, the pages the loader relocated stay, and
// the library works on as before.
void TestLibraries::dropsOnlyPagesReadFromTheFile() {
  void* fftw = dlopen("libfftw3f.so.3", RTLD_LAZY | RTLD_LOCAL);
  QVERIFY(fftw);
  // Running the transform first brings pages of the library into memory, so there is something to
  // release.
  QVERIFY(fftFindsTheTone(fftw));
  const std::string path = platform::libraryPathOf(dlsym(fftw, "fftwf_execute"));
  QVERIFY(!path.empty());
  // Two spellings are in use: the resolved path for looking up smaps, and the path from
  // libraryPathOf() for the release filter below.
  const std::set<std::string> files{realPath(path)};
  const Resident before = residentOf(files);
  QVERIFY(before.readOnlyKb > 0);
  QVERIFY(before.writtenKb > 0);

  // A filter that refuses every library must release nothing.
  QCOMPARE(platform::releaseLibraryPages([](const std::string&) { return false; }), std::size_t{0});
  QCOMPARE(residentOf(files).readOnlyKb, before.readOnlyKb);

  QVERIFY(platform::releaseLibraryPages([&path](const std::string& p) { return p == path; }) > 0);
  // Measured before the library is used again, since a call would read pages back in from the
  // file.
  const Resident after = residentOf(files);
  QCOMPARE(after.readOnlyKb, 0);
  // Written pages hold the loader's relocations, which the file does not contain; losing them
  // would break the function pointers that the next transform runs through.
  QCOMPARE(after.writtenKb, before.writtenKb);
  QVERIFY(fftFindsTheTone(fftw));
  dlclose(fftw);
}

void TestLibraries::neededLibraries_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("needed");
  const QString fftw = QString::fromStdString(realPath(QDir(QStringLiteral(ETEROFON_TEST_AVFORMAT_DIR))
                                                           .filePath(QStringLiteral("libfftw3f.so.3"))
                                                           .toStdString()));
  // The lists are compared in order, so these names must stand in the order the function returns
  // them.
  QTest::newRow("a library") << fftw << QStringList{QStringLiteral("libm.so.6"), QStringLiteral("libc.so.6")};
  QTest::newRow("missing") << QStringLiteral("/nonexistent/libx.so.1") << QStringList();
  // "text" and the "cut:" values below are not paths; the test body recognises them and writes a
  // matching file into its temporary folder.
  QTest::newRow("not ELF") << QStringLiteral("text") << QStringList();
  // A 64-bit ELF header takes 64 bytes, so this file keeps its header and loses everything the
  // header points to.
  QTest::newRow("cut after the header") << QStringLiteral("cut:64") << QStringList();
  QTest::newRow("cut in the middle") << QStringLiteral("cut:half") << QStringList();
}

void TestLibraries::neededLibraries() {
  QFETCH(QString, file);
  QFETCH(QStringList, needed);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString fftw =
      QDir(QStringLiteral(ETEROFON_TEST_AVFORMAT_DIR)).filePath(QStringLiteral("libfftw3f.so.3"));
  if (file == QLatin1String("text")) {
    file = dir.filePath(QStringLiteral("text"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a library\n");
  } else if (file.startsWith(QLatin1String("cut:"))) {
    QFile whole(fftw);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The length is taken from the marker before file is replaced by the real path: "cut:64" keeps
    // 64 bytes, "cut:half" half of the library.
    const int keep =
        file == QLatin1String("cut:half") ? static_cast<int>(bytes.size() / 2) : file.mid(4).toInt();
    file = dir.filePath(QStringLiteral("cut"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(keep));
  }
  QStringList names;
  for (const std::string& n : platform::neededLibraries(file.toStdString()))
    names.append(QString::fromStdString(n));
  // A damaged or missing file must give an empty list, not the names found so far.
  QCOMPARE(names, needed);
}

// libavformat and the ninety-odd libraries it needs, opened in steps: none of
// their files' read-only pages is left resident, and the library works.
void TestLibraries::leanOpeningLeavesNoFilePages() {
  // The pattern takes names with a two-digit major version and nothing after it: libavformat.so.61
  // matches, libavformat.so and libavformat.so.61.1 do not.
  const QStringList found = QDir(QStringLiteral(ETEROFON_TEST_AVFORMAT_DIR))
                                .entryList({QStringLiteral("libavformat.so.[0-9][0-9]")}, QDir::Files);
  QVERIFY(!found.isEmpty());
  const std::string path =
      QDir(QStringLiteral(ETEROFON_TEST_AVFORMAT_DIR)).filePath(found.first()).toStdString();
  // Libraries mapped before the opening are left out of the count, because the running test keeps
  // using their pages.
  const std::set<std::string> before = mappedFiles();

  void* format = platform::openLibraryLean(path);
  QVERIFY(format);

  std::set<std::string> loaded;
  for (const std::string& f : mappedFiles())
    if (before.count(f) == 0)
      loaded.insert(f);
  // Guards the zero check below, which would also pass if hardly anything had been loaded.
  QVERIFY2(loaded.size() > 20, "libavformat needs many libraries");
  // Read before dlsym() and the version call, which touch library pages and would make them
  // resident again.
  const Resident resident = residentOf(loaded);
  QCOMPARE(resident.readOnlyKb, 0);
  QVERIFY(resident.writtenKb > 0);
  auto version = reinterpret_cast<unsigned (*)()>(dlsym(format, "avformat_version"));
  QVERIFY(version);
  QVERIFY(version() > 0);
}

QTEST_GUILESS_MAIN(TestLibraries)
#include "tst_libraries.moc"
