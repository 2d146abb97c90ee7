/*
 * Builds skins from the text of style sheet files. A skin starts as a copy of the built-in one,
 * gets the sheet's rules, and then has its colours overwritten by those the sheet's colour block
 * names, so whatever the block leaves out keeps its default. Loading by name applies the hue and
 * saturation shift last, and also to the built-in skin it falls back on, so the result is shifted
 * either way.
 */
#include "platform/skory/skinlibrary.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace skory {

namespace {

const QString Suffix = QStringLiteral(".qss");

const QRegularExpression& colourBlock() {
  static const QRegularExpression block(QStringLiteral("/\\*\\s*eterofon-skin(.*?)\\*/"),
                                        QRegularExpression::DotMatchesEverythingOption);
  return block;
}

// Reads "key: #rrggbb;" pairs from the "eterofon-skin" comment.
void readColours(const QString& sheet, Skin& skin) {
  // Needs six hex digits: "window: #242424" yields "window" and "#242424", while "#fff" is not
  // matched and leaves that colour alone. Unknown keys are ignored, and of a repeated key the last
  // value stays.
  static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*:\\s*(#[0-9a-fA-F]{6})"));
  const QRegularExpressionMatch found = colourBlock().match(sheet);
  if (!found.hasMatch()) {
    return;
  }
  // The lists point into the caller's skin, so a match writes straight to its field.
  const QList<std::pair<QString, QColor*>> drawing{
      {QStringLiteral("window"), &skin.window},           {QStringLiteral("titleBar"), &skin.titleBar},
      {QStringLiteral("titleText"), &skin.titleText},     {QStringLiteral("titleButton"), &skin.titleButton},
      {QStringLiteral("buttonHover"), &skin.buttonHover}, {QStringLiteral("closeHover"), &skin.closeHover},
      {QStringLiteral("accent"), &skin.accent},           {QStringLiteral("frame"), &skin.frame}};
  const QList<std::pair<QString, QColor*>> widgets{{QStringLiteral("text"), &skin.text},
                                                   {QStringLiteral("base"), &skin.base},
                                                   {QStringLiteral("button"), &skin.button},
                                                   {QStringLiteral("highlight"), &skin.highlight},
                                                   {QStringLiteral("highlightedText"), &skin.highlightedText},
                                                   {QStringLiteral("disabledText"), &skin.disabledText}};
  for (const QRegularExpressionMatch& match : pair.globalMatch(found.captured(1))) {
    const QString key = match.captured(1);
    for (const auto& [name, colour] : drawing) {
      if (name == key) {
        *colour = QColor(match.captured(2));
      }
    }
    for (const auto& [name, colour] : widgets) {
      if (name == key) {
        *colour = QColor(match.captured(2));
        // One widget key is enough; the other widget colours then apply with their defaults.
        skin.colourWindows = true;
      }
    }
  }
}

// The rules of a skin file: the file without its colour block, or nothing
// when no more than comments and blanks remain, so that a skin of colours
// alone puts no style sheet on the program.
QString rulesOf(const QString& sheet) {
  static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption);
  QString rules = sheet;
  // Removes every colour block, although readColours takes colours from the first one only.
  rules.remove(colourBlock());
  // Tested on a copy, so that rules which do remain are returned with their comments.
  if (QString(rules).remove(comment).trimmed().isEmpty()) {
    return {};
  }
  return rules;
}

}  // namespace

QString SkinLibrary::builtInName() {
  return QStringLiteral("Eterofon (wbudowana)");
}

Skin SkinLibrary::builtIn() {
  Skin skin;
  skin.name = builtInName();
  return skin;
}

QStringList SkinLibrary::available(const QString& folder) {
  QStringList names{builtInName()};
  // Sorted by name; a missing folder gives no entries, which leaves just the built-in name.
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
  skin.styleSheet = rulesOf(sheet);
  readColours(sheet, skin);
  return skin;
}

Skin SkinLibrary::load(const QString& folder, const QString& name, int hue, int saturation) {
  // A name with a separator, such as "../x", could reach outside the folder, so it gets the
  // built-in skin.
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
  // The suffix is cut again, so "x" and "x.qss" both give a skin named "x".
  return fromStyleSheet(fileName.chopped(Suffix.size()), QString::fromUtf8(file.readAll()))
      .shifted(hue, saturation);
}

}  // namespace skory
