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
#include <QXmlStreamReader>
#include <ios>

namespace {

constexpr qint64 kTextBlockSize = 2048;
constexpr std::uint8_t kDzwiekRss = 1;
constexpr std::uint8_t kDzwiekNaZywo = 2;

bool wellFormed(QXmlStreamReader& reader) {
  while (!reader.atEnd()) {
    reader.readNext();
  }
  return !reader.hasError();
}

// Bytes below 32 other than tab, line feed, carriage return and Ctrl-Z.
bool holdsControlByte(const QByteArray& block) {
  for (const char c : block) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && byte != 9 && byte != 10 && byte != 13 && byte != 26) {
      return true;
    }
  }
  return false;
}

}  // namespace

QString SciezkaDzwieku(std::uint8_t rodzaj) {
  const QString folder = QCoreApplication::applicationDirPath();
  switch (rodzaj) {
  case kDzwiekRss:
    return folder + QStringLiteral("/nowy_rss.mp3");
  case kDzwiekNaZywo:
    return folder + QStringLiteral("/na_zywo.mp3");
  default:
    return {};
  }
}

bool PoprawnyXml(const QString& tekst) {
  QXmlStreamReader reader(tekst);
  return wellFormed(reader);
}

bool PoprawnyPlikXml(const QString& plik) {
  QFile file(plik);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::ios_base::failure("Nie można odczytać pliku " + plik.toStdString());
  }
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw std::ios_base::failure("Nie można odczytać pliku " + plik.toStdString());
  }
  // The bytes as they are: the reader honours the declared encoding and
  // every line break stays where it was.
  QXmlStreamReader reader(content);
  return wellFormed(reader);
}

QString DodajUkosnik(const QString& sciezka) {
  if (sciezka.isEmpty() || sciezka.endsWith(u'/')) {
    return sciezka;
  }
  return sciezka + u'/';
}

bool PolaczenieInternetowe() {
  return internetReachable();
}

QString DopelnijZerami(int liczba, int cyfry) {
  return QString::asprintf("%.*d", cyfry, liczba);
}

QString CzasSluchaniaTekst(int sekundy) {
  const int godziny = sekundy / 3600;
  const int minuty = sekundy / 60 - godziny * 60;
  const int reszta = sekundy % 60;
  return DopelnijZerami(godziny, 2) + u':' + DopelnijZerami(minuty, 2) + u':' + DopelnijZerami(reszta, 2);
}

QString KatalogTymczasowy() {
  const QString name = Stale().NazwaProgramu.isEmpty() ? QStringLiteral("Eterofon") : Stale().NazwaProgramu;
  return DodajUkosnik(userTemporaryFolder(name));
}

bool PlikTekstowy(const QString& plik) {
  QFile file(plik);
  if (!QFileInfo(plik).isFile() || !file.open(QIODevice::ReadOnly)) {
    return false;
  }
  while (!file.atEnd()) {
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

QString Odszyfruj(const QString& tekst) {
  return QString::fromStdString(scrambling::descramble(tekst.toStdString()));
}

QString Zaszyfruj(const QString& tekst) {
  return QString::fromStdString(scrambling::scramble(tekst.toStdString()));
}

QString WersjaPliku(const QString& plik) {
  const std::optional<FileVersion> version = readVersionNote(plik);
  if (!version) {
    return QStringLiteral("—");
  }
  return QStringLiteral("%1.%2.%3.%4")
      .arg((*version)[0])
      .arg((*version)[1])
      .arg((*version)[2])
      .arg((*version)[3]);
}

QString Skroc(const QString& tekst, std::uint8_t maks) {
  if (maks < tekst.size()) {
    return tekst.left(maks) + QStringLiteral("...");
  }
  return tekst;
}

bool CienOkna() {
  return compositingManagerRunning();
}

QString KatalogSpecjalny(int csidl) {
  constexpr int kCsidlPersonal = 5;
  return csidl == kCsidlPersonal ? documentsFolder() : QString();
}

void ListaKatalogow(const QString& folder, QStringList& lista) {
  const QDir dir(folder);
  if (!dir.exists()) {
    return;
  }
  lista.append(
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted));
}

QString UruchomICzekaj(const QString& program, const QString& parametry) {
  return runAndWait(program, parametry);
}

QString UruchomICzekaj(const QString& program, const QStringList& parametry, int limitMs) {
  return runAndWait(program, parametry, limitMs);
}
