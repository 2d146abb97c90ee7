/*
 * Builds a SettingsFile for each call and narrows the untyped value it returns to text or a 32-bit
 * integer. Both readers pass through asText, the integer reader by way of asInteger, so a value of
 * another kind becomes an empty optional and then the caller's fallback. The writers part ways on
 * failure: the text one drops the result, the integer one throws.
 */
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
    // A list of "a" and "b" becomes "a,b" again, so a text holding commas does not end as the
    // fallback.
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
  // " 42 " gives 42; "4.5", "0x10" and "3000000000" leave ok false.
  const int number = text->trimmed().toInt(&ok, 10);
  return ok ? std::optional<int>(number) : std::nullopt;
}

}  // namespace

void ZapiszTekst(const QString& key, const QString& name, const QString& text) {
  SettingsFile(key).write(name, text);
}

QString CzytajTekst(const QString& key, const QString& name, const QString& fallback) {
  const std::optional<QVariant> value = SettingsFile(key).read(name);
  const std::optional<QString> text = value ? asText(*value) : std::nullopt;
  // An empty text counts as missing: after storing "", the next read gives the fallback.
  return text && !text->isEmpty() ? *text : fallback;
}

int CzytajLiczbe(const QString& key, const QString& name, int fallback) {
  const std::optional<QVariant> value = SettingsFile(key).read(name);
  const std::optional<int> number = value ? asInteger(*value) : std::nullopt;
  return number.value_or(fallback);
}

void ZapiszLiczbe(const QString& key, const QString& name, int number) {
  const SettingsFile file(key);
  if (!file.write(name, QString::number(number))) {
    throw SettingsWriteError("Nie można zapisać ustawienia " + name.toStdString() + " w pliku " +
                             file.path().toStdString());
  }
}
