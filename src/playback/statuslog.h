#pragma once
// The status log: one line per status the station sent, appended to a file
// the listener chose. Main thread only.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class StatusLog {
public:
  // ZapisStatusow and PlikStatusow: fixed values, or read from their owner
  // (the main window, which the settings window updates) at each status.
  void setEnabled(bool on) {
    m_zapisStatusow = [on] { return on; };
  }
  void setFileName(const QString& name) {
    m_plikStatusow = [name] { return name; };
  }
  void follow(std::function<bool()> enabled, std::function<QString()> fileName) {
    m_zapisStatusow = std::move(enabled);
    m_plikStatusow = std::move(fileName);
  }

  // Appends "yyyy-MM-dd HH:mm:ss: " and the status bytes as received, with
  // "=== START ===" before the first line of the run. Empty statuses and
  // "Unnamed Server" are skipped; every file error is silent.
  void ZapiszStatus(const QByteArray& status, const QDateTime& now = QDateTime::currentDateTime());

private:
  std::function<bool()> m_zapisStatusow = [] { return false; };
  std::function<QString()> m_plikStatusow = [] { return QString(); };
  bool m_pierwszyStatus = true;  // PierwszyStatus: nothing written in this run yet
};
