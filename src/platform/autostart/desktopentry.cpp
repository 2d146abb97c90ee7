/*
 * Writes, removes and reads back one autostart file, translating between an argument list and the
 * text of its Exec= line. Two layers of escaping apply: quoteArgument for the command line, then
 * escapeString for the whole value. Reading peels them off in reverse: entryValue finds the line,
 * unescapeString undoes the outer layer, and execArguments splits and unquotes the rest. No state
 * is kept between calls; the file is the only record.
 */
#include "platform/autostart/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace autostart {

namespace {

// Characters that make an argument need double quotes. Every kind of blank
// is among them: a value's blanks at either end are not part of it.
bool isReserved(QChar c) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  return c.isSpace() || reserved.contains(c);
}

// Characters escaped with a backslash inside double quotes.
bool isEscapedInQuotes(QChar c) {
  return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// An empty argument becomes "" so that it survives the split on blanks. '%' is doubled with or
// without quotes: 50% becomes 50%%, and 50% off becomes "50%% off".
QString quoteArgument(const QString& argument) {
  QString quoted;
  const bool needsQuotes = argument.isEmpty() || std::any_of(argument.begin(), argument.end(), isReserved);
  if (needsQuotes)
    quoted += u'"';
  for (const QChar c : argument) {
    if (needsQuotes && isEscapedInQuotes(c))
      quoted += u'\\';
    if (c == u'%')
      quoted += u'%';
    quoted += c;
  }
  if (needsQuotes)
    quoted += u'"';
  return quoted;
}

// The escapes every Desktop Entry string value takes.
QString escapeString(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    switch (c.unicode()) {
    case u'\\':
      escaped += QStringLiteral("\\\\");
      break;
    case u'\n':
      escaped += QStringLiteral("\\n");
      break;
    case u'\t':
      escaped += QStringLiteral("\\t");
      break;
    case u'\r':
      escaped += QStringLiteral("\\r");
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

// Gives nothing when a lone backslash ends the text. Each pair is read once, left to right, so \\n
// gives a backslash and an n, not a line break.
std::optional<QString> unescapeString(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      plain += text[i];
      continue;
    }
    if (++i == text.size())
      return std::nullopt;
    switch (text[i].unicode()) {
    case u's':
      plain += u' ';
      break;
    case u'n':
      plain += u'\n';
      break;
    case u't':
      plain += u'\t';
      break;
    case u'r':
      plain += u'\r';
      break;
    case u'\\':
      plain += u'\\';
      break;
    default:
      // Not a string escape: left for the quoting rules.
      plain += u'\\';
      plain += text[i];
    }
  }
  return plain;
}

QString configHome() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative path counts as unset; the folder would otherwise depend on the current directory.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
    return xdg;
  return QDir::homePath() + QStringLiteral("/.config");
}

// The value of `key` in the [Desktop Entry] group, or nothing.
std::optional<QString> entryValue(const QString& text, const QString& key) {
  bool inMainGroup = false;
  const QStringList lines = text.split(u'\n');
  for (QString line : lines) {
    if (line.endsWith(u'\r'))
      line.chop(1);
    if (line.startsWith(u'[')) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup || line.startsWith(u'#'))
      continue;
    const qsizetype equals = line.indexOf(u'=');
    // The whole key must match, so a localized one such as Name[pl] is passed over. The first
    // match in the group wins.
    if (equals < 0 || line.left(equals).trimmed() != key)
      continue;
    return line.mid(equals + 1).trimmed();
  }
  return std::nullopt;
}

}  // namespace

QString execValue(const QStringList& arguments) {
  QStringList quoted;
  for (const QString& argument : arguments)
    quoted << quoteArgument(argument);
  // Quoting comes first because the string escapes must also cover the backslashes it adds: a$b
  // becomes "a\$b" and then "a\\$b" in the file.
  return escapeString(quoted.join(u' '));
}

std::optional<QStringList> execArguments(const QString& value) {
  const std::optional<QString> line = unescapeString(value);
  if (!line)
    return std::nullopt;
  QStringList arguments;
  QString current;
  // Kept apart from `current` being empty, so that "" yields an empty argument while a run of
  // blanks yields none.
  bool inArgument = false;
  bool inQuotes = false;
  for (qsizetype i = 0; i < line->size(); ++i) {
    const QChar c = line->at(i);
    if (inQuotes) {
      if (c == u'"') {
        inQuotes = false;
      } else if (c == u'\\') {
        // Inside quotes a backslash may stand only before a character that quoteArgument escapes;
        // outside quotes it is an ordinary character.
        if (i + 1 == line->size() || !isEscapedInQuotes(line->at(i + 1)))
          return std::nullopt;
        current += line->at(++i);
      } else if (c == u'%') {
        if (i + 1 == line->size() || line->at(i + 1) != u'%')
          return std::nullopt;
        current += line->at(++i);
      } else {
        current += c;
      }
      continue;
    }
    if (c == u' ' || c == u'\t') {
      if (inArgument)
        arguments << current;
      current.clear();
      inArgument = false;
    } else if (c == u'"') {
      // A quote may also open in the middle of an argument: ab"c d" is the single argument abc d.
      inQuotes = true;
      inArgument = true;
    } else if (c == u'%') {
      if (i + 1 == line->size() || line->at(i + 1) != u'%')
        return std::nullopt;
      current += line->at(++i);
      inArgument = true;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inQuotes)
    return std::nullopt;
  if (inArgument)
    arguments << current;
  return arguments;
}

QString entryPath(const QString& name) {
  return configHome() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString entryText(const QString& name, const QStringList& command) {
  // Both texts go in with one arg() call, so a %2 within the name is not taken for a placeholder.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=%1\n"
             "Exec=%2\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(escapeString(name), execValue(command));
}

QString writeEntry(const QString& name, const QStringList& command) {
  const QString path = entryPath(name);
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    return QStringLiteral("Nie można utworzyć folderu %1").arg(folder);
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
  // any of the three steps leaves an earlier entry as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(entryText(name, command).toUtf8()) < 0 || !file.commit())
    return QStringLiteral("Nie można zapisać pliku %1: %2").arg(path, file.errorString());
  return {};
}

QString removeEntry(const QString& name) {
  QFile file(entryPath(name));
  if (!file.exists() || file.remove())
    return {};
  return QStringLiteral("Nie można usunąć pliku %1: %2").arg(file.fileName(), file.errorString());
}

std::optional<QStringList> entryCommand(const QString& text) {
  // A missing Hidden key compares unequal to "true", and so does any other spelling, such as
  // "True".
  if (entryValue(text, QStringLiteral("Hidden")) == QStringLiteral("true"))
    return std::nullopt;
  const std::optional<QString> exec = entryValue(text, QStringLiteral("Exec"));
  if (!exec)
    return std::nullopt;
  return execArguments(*exec);
}

bool entryRuns(const QString& name, const QStringList& command) {
  QFile file(entryPath(name));
  if (!file.open(QIODevice::ReadOnly))
    return false;
  // Compares arguments rather than text, so an entry quoted in another way still matches. A hidden
  // or malformed entry gives nothing, which equals no list, not even an empty one.
  return entryCommand(QString::fromUtf8(file.readAll())) == command;
}

}  // namespace autostart
