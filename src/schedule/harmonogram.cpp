#include "schedule/harmonogram.h"

#include "schedule/timeofday.h"

QString kluczChwili(const QDateTime& chwila) {
  return QString::number(dayNumber(chwila.date())) + u',' +
         chwila.time().toString(QStringLiteral("HH:mm:ss"));
}

bool ScheduledStart::AudycjaTimerTimer(const QString& harmonogram, const QDateTime& teraz, bool odtwarzanie) {
  if (odtwarzanie) {
    return false;
  }
  const QDateTime second = teraz.addMSecs(-(teraz.time().msec()));
  if (second == m_lastFired || !harmonogram.contains(kluczChwili(second))) {
    return false;
  }
  m_lastFired = second;
  return true;
}
