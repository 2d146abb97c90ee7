#include "core/rejestr.h"

#include "platform/settings/settingsfile.h"

#include <QStringList>

namespace {

// A value the file holds as text: plain values come back as QString, a
// hand-written comma list as QStringList.
std::optional<QString> asText(const QVariant& value) {
  switch (value.typeId()) {
  case QMetaType::QString:
    return value.toString();
  case QMetaType::QStringList:
    return value.toStringList().join(u',');
  default:
    return std::nullopt;
  }
}

// Only a decimal 32-bit integer counts as an integer value.
std::optional<int> asInteger(const QVariant& value) {
  const std::optional<QString> text = asText(value);
  if (!text) {
    return std::nullopt;
  }
  bool ok = false;
  const int number = text->trimmed().toInt(&ok, 10);
  return ok ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

void ZapiszTekst(const QString& klucz, const QString& nazwa, const QString& tekst) {
  SettingsFile(klucz).write(nazwa, tekst);
}

QString CzytajTekst(const QString& klucz, const QString& nazwa, const QString& domyslny) {
  const std::optional<QVariant> value = SettingsFile(klucz).read(nazwa);
  const std::optional<QString> text = value ? asText(*value) : std::nullopt;
  return text && !text->isEmpty() ? *text : domyslny;
}

int CzytajLiczbe(const QString& klucz, const QString& nazwa, int domyslny) {
  const std::optional<QVariant> value = SettingsFile(klucz).read(nazwa);
  const std::optional<int> number = value ? asInteger(*value) : std::nullopt;
  return number.value_or(domyslny);
}

void ZapiszLiczbe(const QString& klucz, const QString& nazwa, int liczba) {
  const SettingsFile file(klucz);
  if (!file.write(nazwa, QString::number(liczba))) {
    throw SettingsWriteError("Nie można zapisać ustawienia " + nazwa.toStdString() + " w pliku " +
                             file.path().toStdString());
  }
}
