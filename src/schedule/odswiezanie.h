#pragma once
// Keeps the cached schedule document fresh and the model rebuilt from it.
//
// Each XmlTimerTimer() disables the schedule command and downloads the
// document to the cache (unless the previous download still runs); whatever
// the outcome, the cached file is then read once and, when it is a
// well-formed document, the model is rebuilt from those same bytes and the
// command enabled. Main thread only.

#include "schedule/wczytajramowke.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class Downloader;

class ScheduleRefresh : public QObject {
  Q_OBJECT
public:
  // Larger answers (and cached files) are not schedules.
  static constexpr qint64 maxDocumentBytes = 4 * 1024 * 1024;

  struct Options {
    QUrl AdresRamowki;
    QString NazwaAgenta;
    QString cachePath;  // the cached document
    QString WersjaRamowki;
    std::function<QString()> harmonogram;  // reads the stored marks
  };

  explicit ScheduleRefresh(Options options, QObject* parent = nullptr);

  void XmlTimerTimer();
  // Rebuilds the model from the cached file as it is now.
  void OdswiezRamowke();

  const ScheduleModel& model() const { return m_model; }
  bool available() const { return m_available; }
  bool downloading() const { return !m_download.isNull(); }

Q_SIGNALS:
  // The schedule command's state ("&Ramówka").
  void availableChanged(bool available);
  void modelReplaced();
  // A refresh cycle has ended (download done or failed, file read).
  void refreshed();

private:
  void setAvailable(bool available);

  Options m_options;
  QPointer<Downloader> m_download;
  ScheduleModel m_model;
  bool m_available = false;
};
