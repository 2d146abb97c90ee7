#pragma once
// The podcast feed watcher: at every tick of the controller's RssTimer it
// fetches the station's feed; when the feed's first item carries an
// identifier other than the one stored in RssGuid, it stores the new one,
// asks for the notification sound when the radio is silent, and announces the
// episode. Everything runs on the main thread; no widgets.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Downloader;

struct FeedTexts {
  QString kluczUstawien;  // KluczUstawien
  QString nazwaAgenta;    // NazwaAgenta
  QString adresRss;       // AdresRss, default of UrlRss
  QString dzwiekRss;      // SciezkaDzwieku(1), default of DzwiekRssPlik
};

class FeedWatcher : public QObject {
  Q_OBJECT
public:
  // Feeds above this size are cut here: an item beyond it is not seen, the
  // rest of the feed still is.
  static constexpr qint64 maxFeedBytes = 8 * 1024 * 1024;

  // `odtwarzanie` tells whether the radio plays (Odtwarzanie).
  FeedWatcher(FeedTexts texts, std::function<bool()> odtwarzanie, QObject* parent = nullptr);

  // RssTimerTimer: starts one fetch, unless the previous one still runs.
  void RssTimerTimer();
  // RssDoneString: decides on one feed text.
  void RssDoneString(const QByteArray& text);

  bool fetching() const { return !m_fetch.isNull(); }

Q_SIGNALS:
  // Play this regular file once as the notification sound.
  void playSound(const QString& fileName);
  // PokazNowaAudycje: show the notice window; the identifier is already
  // stored when this is emitted.
  void PokazNowaAudycje(const QString& link, const QString& title);

private:
  FeedTexts m_texts;
  std::function<bool()> m_odtwarzanie;
  QPointer<Downloader> m_fetch;  // main thread; null when no fetch runs
};
