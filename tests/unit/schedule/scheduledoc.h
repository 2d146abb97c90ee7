#pragma once
// Schedule documents written compactly for tests: a day is
// "06:00:00-07:00:00 Title#5; 09:00:00-10:00:00 Other", where "#5" adds a
// "program" element; a day of "" has no slots.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace scheduledoc {

inline QString slot(const QString& line) {
  const qsizetype space = line.indexOf(u' ');
  const QString times = line.left(space);
  QString title = line.mid(space + 1);
  QString program;
  if (const qsizetype hash = title.indexOf(u'#'); hash >= 0) {
    program = QStringLiteral("<program>%1</program>").arg(title.mid(hash + 1));
    title = title.left(hash);
  }
  const QStringList ends = times.split(u'-');
  return QStringLiteral("<slot><start>%1</start><finish>%2</finish><title>%3</title>%4</slot>")
      .arg(ends.value(0), ends.value(1), title, program);
}

inline QString day(const QString& line) {
  QString out = QStringLiteral("<day>");
  for (const QString& s : line.split(u';', Qt::SkipEmptyParts)) {
    out += slot(s.trimmed());
  }
  return out + QStringLiteral("</day>");
}

// Programme 5 is live, 6 is not.
inline QString defaultPrograms() {
  return QStringLiteral(
      "<programs>"
      "<program id=\"5\"><name>Rozmowy</name><author>Zofia</author><ned>Zadzwoń!</ned><live/></program>"
      "<program id=\"6\"><name>Muzyka</name><author>Ewa</author></program>"
      "<program id=\"7\"><name>Wieczór</name><author>Jan</author><ned></ned><live/></program>"
      "</programs>");
}

// `days` holds up to eight entries: Sunday..Saturday, then the every-day list.
inline QByteArray document(const QStringList& days, const QString& programs = defaultPrograms(),
                           const QString& version = QStringLiteral("1.0")) {
  QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ramowka>") + programs +
                QStringLiteral("<schedule version=\"%1\">").arg(version);
  for (const QString& d : days) {
    out += day(d);
  }
  return (out + QStringLiteral("</schedule></ramowka>")).toUtf8();
}

// Eight days with `monday` on day 1 and `everyDay` as the every-day list.
inline QByteArray week(const QString& monday, const QString& everyDay = {}) {
  return document({{}, monday, {}, {}, {}, {}, {}, everyDay});
}

}  // namespace scheduledoc
