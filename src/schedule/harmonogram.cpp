/*
 * Looks up the current second's key in the stored marks, so a mark fires only if a tick falls
 * within its second.
 */
#include "schedule/harmonogram.h"

#include "schedule/timeofday.h"

QString momentKey(const QDateTime& moment) {
  return QString::number(dayNumber(moment.date())) + u',' +
         moment.time().toString(QStringLiteral("HH:mm:ss"));
}

bool ScheduledStart::AudycjaTimerTimer(const QString& harmonogram, const QDateTime& now, bool odtwarzanie) {
  if (odtwarzanie) {
    return false;
  }
  // Without milliseconds, ticks at 12:00:05.250 and 12:00:05.900 compare equal.
  const QDateTime second = now.addMSecs(-(now.time().msec()));
  if (second == m_lastFired || !harmonogram.contains(momentKey(second))) {
    return false;
  }
  m_lastFired = second;
  return true;
}
