#pragma once
// The status log: one line per status the station sent, appended to a file
// the listener chose. Main thread only.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class StatusLog {
public:
  // ZapisStatusow and PlikStatusow, set at start-up and by the settings window.
  void setEnabled(bool on) { m_zapisStatusow = on; }
  void setFileName(const QString& name) { m_plikStatusow = name; }
  bool enabled() const { return m_zapisStatusow; }
  QString fileName() const { return m_plikStatusow; }

  // Appends "yyyy-MM-dd HH:mm:ss: " and the status bytes as received, with
  // "=== START ===" before the first line of the run. Empty statuses and
  // "Unnamed Server" are skipped; every file error is silent.
  void ZapiszStatus(const QByteArray& status, const QDateTime& now = QDateTime::currentDateTime());

private:
  bool m_zapisStatusow = false;
  QString m_plikStatusow;
  bool m_pierwszyStatus = true;  // PierwszyStatus: nothing written in this run yet
};
