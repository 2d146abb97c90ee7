/*
 * Turns each fetched feed text into at most one announcement. RssTimerTimer starts an asynchronous
 * download and returns; its textDone signal leads to RssDoneString, which gives up at the first
 * check that fails. m_fetch marks a running download and makes overlapping ticks do nothing.
 */
#include "feeds/feedwatcher.h"

#include "core/settings.h"
#include "feeds/feeditem.h"
#include "platform/pobieracz/downloader.h"

#include <QFileInfo>
#include <QUrl>

FeedWatcher::FeedWatcher(FeedTexts texts, std::function<bool()> odtwarzanie, QObject* parent)
    : QObject(parent),
      m_texts(std::move(texts)),
      m_odtwarzanie(std::move(odtwarzanie)) {}

void FeedWatcher::RssTimerTimer() {
  if (fetching())
    return;
  // Read at every fetch, so a changed address takes effect without a restart.
  const QString address = settings::read(m_texts.kluczUstawien, settings::UrlRss, m_texts.adresRss);
  auto* downloader = new Downloader(m_texts.nazwaAgenta, this);
  downloader->setMaxTextBytes(maxFeedBytes);
  downloader->setKeepTextPrefix(true);
  connect(downloader, &Downloader::textDone, this, [this](Downloader*, const QByteArray& text) {
    // Done fetching, even while the notice this may open stands.
    m_fetch.clear();
    RssDoneString(text);
  });
  // Set before getText, so that a completion during that call could not leave a finished download
  // marked as running.
  m_fetch = downloader;
  downloader->getText(QUrl(address));
}

void FeedWatcher::RssDoneString(const QByteArray& text) {
  if (text.isEmpty())
    return;
  const auto item = firstFeedItem(std::string_view(text.constData(), size_t(text.size())));
  if (!item)
    return;
  // Any difference counts, not just a higher number. With nothing stored the default is 0, so an
  // item numbered 0 is not announced.
  if (item->guid == settings::read(m_texts.kluczUstawien, settings::RssGuid))
    return;
  // Announced only once it is remembered, so not again at every tick.
  if (!settings::write(m_texts.kluczUstawien, settings::RssGuid, item->guid))
    return;
  if (!m_odtwarzanie() && settings::read(m_texts.kluczUstawien, settings::DzwiekRss) == 1) {
    const QString fileName =
        settings::read(m_texts.kluczUstawien, settings::DzwiekRssPlik, m_texts.dzwiekRss);
    if (QFileInfo(fileName).isFile())
      Q_EMIT playSound(fileName);
  }
  Q_EMIT PokazNowaAudycje(item->link, item->title);
}
