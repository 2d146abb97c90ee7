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
  const QString adres = settings::read(m_texts.kluczUstawien, settings::UrlRss, m_texts.adresRss);
  auto* pobieracz = new Downloader(m_texts.nazwaAgenta, this);
  pobieracz->setMaxTextBytes(maxFeedBytes);
  pobieracz->setKeepTextPrefix(true);
  connect(pobieracz, &Downloader::textDone, this, [this](Downloader*, const QByteArray& tekst) {
    // Done fetching, even while the notice this may open stands.
    m_fetch.clear();
    RssDoneString(tekst);
  });
  m_fetch = pobieracz;
  pobieracz->getText(QUrl(adres));
}

void FeedWatcher::RssDoneString(const QByteArray& tekst) {
  if (tekst.isEmpty())
    return;
  const auto item = firstFeedItem(std::string_view(tekst.constData(), size_t(tekst.size())));
  if (!item)
    return;
  if (item->guid == settings::read(m_texts.kluczUstawien, settings::RssGuid))
    return;
  // Announced only once it is remembered, so not again at every tick.
  if (!settings::write(m_texts.kluczUstawien, settings::RssGuid, item->guid))
    return;
  if (!m_odtwarzanie() && settings::read(m_texts.kluczUstawien, settings::DzwiekRss) == 1) {
    const QString plik = settings::read(m_texts.kluczUstawien, settings::DzwiekRssPlik, m_texts.dzwiekRss);
    if (QFileInfo(plik).isFile())
      Q_EMIT playSound(plik);
  }
  Q_EMIT PokazNowaAudycje(item->link, item->title);
}
