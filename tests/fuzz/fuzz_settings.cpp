// libFuzzer target for the settings file as a hand edit may leave it: any
// bytes read without harm, and a value then written over them reads back as
// written (or the write is refused and the file reads as before), every other
// value staying as it read before.
#include "core/rejestr.h"
#include "platform/settings/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kKey = QStringLiteral("Eterofon");
const std::array<QString, 5> kOthers{QStringLiteral("a"), QStringLiteral("Skora"), QStringLiteral("General"),
                                     QStringLiteral("aktualizacjarss"), QStringLiteral("x y")};

// What a read gave, in a form two reads can be compared by: QVariant's own
// comparison fails for types it cannot compare, even with themselves.
QString described(const std::optional<QVariant>& value) {
  if (!value) {
    return QStringLiteral("none");
  }
  switch (value->typeId()) {
  case QMetaType::QString:
    return QStringLiteral("text:") + value->toString();
  case QMetaType::QStringList:
    return QStringLiteral("list:") + value->toStringList().join(QChar(0));
  case QMetaType::QByteArray:
    return QStringLiteral("bytes:") + QString::fromLatin1(value->toByteArray().toHex());
  default:
    return QStringLiteral("kind:") + QString::number(value->typeId());
  }
}

QString scratchFolder() {
  const QString shm = QStringLiteral("/dev/shm");
  return QDir(shm).exists() ? shm : QDir::tempPath();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own each time: QSettings keeps what it read of a file
  // under the file's name.
  const QTemporaryDir folder(scratchFolder() + QStringLiteral("/eterofon-fuzz-XXXXXX"));
  if (!folder.isValid()) {
    return 0;
  }
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
  const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const SettingsFile file(kKey);
  {
    QFile raw(file.path());
    if (!raw.open(QIODevice::WriteOnly) || raw.write(content) != content.size()) {
      return 0;
    }
  }
  std::array<QString, kOthers.size()> before;
  for (std::size_t i = 0; i < kOthers.size(); ++i) {
    before[i] = described(file.read(kOthers[i]));
  }
  CzytajLiczbe(kKey, QStringLiteral("PoziomGlosnosci"), 50);
  CzytajTekst(kKey, QStringLiteral("PoziomGlosnosci"), QString());

  // A value of the kind the program writes (numbers, names, paths): the
  // printable ASCII of the input's start.
  QString value;
  for (const char c : content.left(24)) {
    if (c >= 0x20 && c < 0x7f) {
      value += QLatin1Char(c);
    }
  }
  if (!file.write(QStringLiteral("PoziomGlosnosci"), value)) {
    // A write may be refused, never half done: the file reads as before.
    for (std::size_t i = 0; i < kOthers.size(); ++i) {
      if (described(file.read(kOthers[i])) != before[i]) {
        std::abort();
      }
    }
    return 0;
  }
  const std::optional<QVariant> written = file.read(QStringLiteral("poziomglosnosci"));
  if (!written || written->typeId() != QMetaType::QString || written->toString() != value) {
    std::abort();
  }
  for (std::size_t i = 0; i < kOthers.size(); ++i) {
    if (described(file.read(kOthers[i])) != before[i]) {
      std::abort();
    }
  }
  return 0;
}
