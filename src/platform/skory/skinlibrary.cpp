#include "platform/skory/skinlibrary.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace skory {

namespace {

const QString Suffix = QStringLiteral(".qss");

QString builtInSheet() {
  return QStringLiteral(
      "QMenu { background-color: #2b2b2b; color: #e0e0e0; border: 1px solid #464646; }\n"
      "QMenu::item:selected { background-color: #464646; }\n"
      "QMenu::item:disabled { color: #707070; }\n"
      "QMenu::separator { height: 1px; background: #464646; margin: 3px 6px; }\n"
      "QToolTip { background-color: #2b2b2b; color: #e0e0e0; border: 1px solid #464646; }\n");
}

// Reads "key: #rrggbb;" pairs from the "eterofon-skin" comment.
void readColours(const QString& sheet, Skin& skin) {
  static const QRegularExpression block(QStringLiteral("/\\*\\s*eterofon-skin(.*?)\\*/"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*:\\s*(#[0-9a-fA-F]{6})"));
  const QRegularExpressionMatch found = block.match(sheet);
  if (!found.hasMatch()) {
    return;
  }
  const QList<std::pair<QString, QColor*>> keys{
      {QStringLiteral("window"), &skin.window},           {QStringLiteral("titleBar"), &skin.titleBar},
      {QStringLiteral("titleText"), &skin.titleText},     {QStringLiteral("titleButton"), &skin.titleButton},
      {QStringLiteral("buttonHover"), &skin.buttonHover}, {QStringLiteral("closeHover"), &skin.closeHover},
      {QStringLiteral("accent"), &skin.accent},           {QStringLiteral("frame"), &skin.frame}};
  for (const QRegularExpressionMatch& match : pair.globalMatch(found.captured(1))) {
    for (const auto& [key, colour] : keys) {
      if (key == match.captured(1)) {
        *colour = QColor(match.captured(2));
      }
    }
  }
}

}  // namespace

QString SkinLibrary::builtInName() {
  return QStringLiteral("Eterofon (wbudowana)");
}

Skin SkinLibrary::builtIn() {
  Skin skin;
  skin.name = builtInName();
  skin.styleSheet = builtInSheet();
  return skin;
}

QStringList SkinLibrary::available(const QString& folder) {
  QStringList names{builtInName()};
  const QStringList files =
      QDir(folder).entryList({QStringLiteral("*") + Suffix}, QDir::Files | QDir::Readable, QDir::Name);
  for (const QString& file : files) {
    names << file.chopped(Suffix.size());
  }
  return names;
}

Skin SkinLibrary::fromStyleSheet(const QString& name, const QString& sheet) {
  Skin skin = builtIn();
  skin.name = name;
  skin.styleSheet = sheet;
  readColours(sheet, skin);
  return skin;
}

Skin SkinLibrary::load(const QString& folder, const QString& name, int hue, int saturation) {
  if (name.isEmpty() || name == builtInName() || name.contains(u'/') || name.contains(u'\\')) {
    return builtIn().shifted(hue, saturation);
  }
  // The settings window lists the folder's entries as they are ("x.qss");
  // the bare name "x" names the same skin.
  const QString fileName = name.endsWith(Suffix) ? name : name + Suffix;
  QFile file(QDir(folder).filePath(fileName));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return builtIn().shifted(hue, saturation);
  }
  return fromStyleSheet(fileName.chopped(Suffix.size()), QString::fromUtf8(file.readAll()))
      .shifted(hue, saturation);
}

}  // namespace skory
