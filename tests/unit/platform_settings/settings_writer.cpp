// Writes the settings file in a loop until killed. The file first gets many
// small values in one go; then every round stores one long text made of a
// single repeated letter, and the round number.
//   eterofon_settings_writer <key path> <text length> <small values>

#include "platform/settings/settingsfile.h"

#include <QCoreApplication>
#include <QSettings>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    return 2;
  }
  const SettingsFile file(QString::fromLocal8Bit(argv[1]));
  const int length = QByteArray(argv[2]).toInt();
  {
    QSettings settings(file.path(), QSettings::IniFormat);
    for (int i = 0; i < QByteArray(argv[3]).toInt(); ++i) {
      settings.setValue(QStringLiteral("Wartosc%1").arg(i), QString(100, u'w'));
    }
  }
  for (int round = 0;; ++round) {
    const QChar letter(u'a' + round % 26);
    if (!file.write(QStringLiteral("Blok"), QString(length, letter)) ||
        !file.write(QStringLiteral("Runda"), QString::number(round))) {
      return 1;
    }
  }
}
