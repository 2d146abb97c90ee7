/*
 * Turns schedule times and Qt dates into plain integers; a malformed field travels as -1 until the
 * range check makes it nullopt.
 */
#include "schedule/timeofday.h"

namespace {

// One or two decimal digits; -1 when the field is anything else.
int field(QStringView text) {
  if (text.isEmpty() || text.size() > 2) {
    return -1;
  }
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') {
      return -1;
    }
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

}  // namespace

std::optional<int> parseTimeOfDay(QStringView text) {
  const qsizetype first = text.indexOf(u':');
  if (first < 0) {
    return std::nullopt;
  }
  const qsizetype second = text.indexOf(u':', first + 1);
  const int hours = field(text.left(first));
  const int minutes = field(second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1));
  // Without a second colon the seconds are 0, so "7:05" gives 7 * 3600 + 5 * 60 = 25500. A third
  // colon ends up in this field and fails there.
  const int seconds = second < 0 ? 0 : field(text.mid(second + 1));
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    return std::nullopt;
  }
  return hours * 3600 + minutes * 60 + seconds;
}

int dayNumber(const QDate& date) {
  // Qt counts Monday as 1 and Sunday as 7, so the remainder moves only Sunday, to 0.
  return date.dayOfWeek() % 7;
}

int secondOfDay(const QTime& time) {
  return time.msecsSinceStartOfDay() / 1000;
}
