/*
 * Formats values for display, checks files and XML, and passes questions about the system on to
 * the platform layer. The routines build on each other: both XML checks share one reader loop, the
 * listening time uses the zero padding, and the temporary folder uses the separator rule. No state
 * is kept here, but KatalogTymczasowy reads the constant texts, which are themselves decoded
 * through Odszyfruj. Failures mostly come back as false, an empty text or a placeholder;
 * PoprawnyPlikXml throws instead.
 */
#include "core/metody.h"

#include "core/parametry.h"
#include "core/scrambling.h"
#include "platform/system/compositor.h"
#include "platform/system/folders.h"
#include "platform/system/network.h"
#include "platform/system/process.h"
#include "platform/system/versionnote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>
#include <ios>

namespace {

constexpr qint64 kTextBlockSize = 2048;
constexpr std::uint8_t kNewPodcastSound = 1;
constexpr std::uint8_t kLiveReminderSound = 2;

// Reads every token, since an error may lie anywhere up to the end. atEnd() also turns true after
// an error, so malformed input ends the loop too; an empty or cut-off document counts as an error.
bool wellFormed(QXmlStreamReader& reader) {
  while (!reader.atEnd()) {
    reader.readNext();
  }
  return !reader.hasError();
}

// Bytes below 32 other than tab, line feed, carriage return and Ctrl-Z.
bool holdsControlByte(const QByteArray& block) {
  for (const char c : block) {
    // Without the unsigned cast, bytes of 128 and above, such as those of Polish letters in UTF-8,
    // would be negative where char is signed and be taken for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && byte != 9 && byte != 10 && byte != 13 && byte != 26) {
      return true;
    }
  }
  return false;
}

}  // namespace

QString SciezkaDzwieku(std::uint8_t kind) {
  const QString folder = QCoreApplication::applicationDirPath();
  switch (kind) {
  case kNewPodcastSound:
    return folder + QStringLiteral("/nowy_rss.mp3");
  case kLiveReminderSound:
    return folder + QStringLiteral("/na_zywo.mp3");
  default:
    return {};
  }
}

bool PoprawnyXml(const QString& text) {
  QXmlStreamReader reader(text);
  return wellFormed(reader);
}

bool PoprawnyPlikXml(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::ios_base::failure("Nie można odczytać pliku " + fileName.toStdString());
  }
  const QByteArray content = file.readAll();
  // readAll() returns whatever it got before a failure, so without this test a half-read file
  // would be reported as malformed XML.
  if (file.error() != QFileDevice::NoError) {
    throw std::ios_base::failure("Nie można odczytać pliku " + fileName.toStdString());
  }
  // The bytes as they are: the reader honours the declared encoding and
  // every line break stays where it was.
  QXmlStreamReader reader(content);
  return wellFormed(reader);
}

QString DodajUkosnik(const QString& path) {
  if (path.isEmpty() || path.endsWith(u'/')) {
    return path;
  }
  return path + u'/';
}

bool PolaczenieInternetowe() {
  return internetReachable();
}

QString DopelnijZerami(int number, int digits) {
  // The precision sets a minimum of digits and does not count the sign: 7 with 2 gives 07, -5
  // gives -05, and 123 stays 123.
  return QString::asprintf("%.*d", digits, number);
}

QString CzasSluchaniaTekst(int seconds) {
  const int hours = seconds / 3600;
  // Whole minutes less those already in the hours: 3725 s gives 62 - 60 = 2, hence 01:02:05.
  const int minutes = seconds / 60 - hours * 60;
  const int rest = seconds % 60;
  return DopelnijZerami(hours, 2) + u':' + DopelnijZerami(minutes, 2) + u':' + DopelnijZerami(rest, 2);
}

QString KatalogTymczasowy() {
  const QString name =
      constants().NazwaProgramu.isEmpty() ? QStringLiteral("Eterofon") : constants().NazwaProgramu;
  // A folder that could not be had stays empty here instead of turning into "/", and callers can
  // test for that.
  return DodajUkosnik(userTemporaryFolder(name));
}

bool PlikTekstowy(const QString& fileName) {
  QFile file(fileName);
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
    return false;
  }
  while (!file.atEnd()) {
    // Each byte is judged alone, so it does not matter where a block ends. An empty file never
    // gets here and counts as text.
    const QByteArray block = file.read(kTextBlockSize);
    if (file.error() != QFileDevice::NoError) {
      return false;
    }
    if (holdsControlByte(block)) {
      return false;
    }
  }
  return file.error() == QFileDevice::NoError;
}

QString Odszyfruj(const QString& text) {
  return QString::fromStdString(scrambling::descramble(text.toStdString()));
}

QString scrambleText(const QString& text) {
  return QString::fromStdString(scrambling::scramble(text.toStdString()));
}

QString WersjaPliku(const QString& fileName) {
  const std::optional<FileVersion> version = readVersionNote(fileName);
  if (!version) {
    return QStringLiteral("—");
  }
  return QStringLiteral("%1.%2.%3.%4")
      .arg((*version)[0])
      .arg((*version)[1])
      .arg((*version)[2])
      .arg((*version)[3]);
}

// Counts what the reader sees as one character, so an emoji outside the
// Basic Multilingual Plane or a letter with a combining accent is never cut
// in half.
QString Skroc(const QString& text, std::uint8_t maxLength) {
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  qsizetype cut = 0;
  for (int counted = 0; counted < maxLength; ++counted) {
    cut = characters.toNextBoundary();
    // Fewer characters than the limit: the finder has run past the end and returns -1.
    if (cut < 0) {
      return text;
    }
  }
  // Exactly at the limit nothing is cut: with 3, "abc" stays whole and "abcd" becomes "abc...", so
  // the dots come on top of the limit.
  if (cut >= text.size()) {
    return text;
  }
  return text.left(cut) + QStringLiteral("...");
}

bool CienOkna() {
  return compositingManagerRunning();
}

QString KatalogSpecjalny(int csidl) {
  constexpr int kCsidlPersonal = 5;
  return csidl == kCsidlPersonal ? documentsFolder() : QString();
}

void ListaKatalogow(const QString& folder, QStringList& list) {
  const QDir dir(folder);
  // A missing folder leaves the list as it was; names already in it are kept in either case.
  if (!dir.exists()) {
    return;
  }
  list.append(
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted));
}

QString UruchomICzekaj(const QString& program, const QString& parameters) {
  return runAndWait(program, parameters);
}

QString UruchomICzekaj(const QString& program, const QStringList& parameters, int limitMs) {
  return runAndWait(program, parameters, limitMs);
}
