#pragma once
// The scheduled start: the marked moments ("d,hh:mm:ss" entries joined by
// "|") against the clock.

#include <QDateTime>
#include <QString>

// The key of a moment: the day number, ",", the time as hh:mm:ss (24-hour).
QString momentKey(const QDateTime& moment);

class ScheduledStart {
public:
  // One tick: true when playback should start now. A marked second fires
  // once, however many ticks fall into it.
  bool AudycjaTimerTimer(const QString& harmonogram, const QDateTime& now, bool odtwarzanie);

private:
  QDateTime m_lastFired;  // the marked second that fired last
};
