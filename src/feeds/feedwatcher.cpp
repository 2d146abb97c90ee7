#include "feeds/feedwatcher.h"

#include "core/rejestr.h"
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
  const QString adres = CzytajTekst(m_texts.kluczUstawien, QStringLiteral("UrlRss"), m_texts.adresRss);
  auto* pobieracz = new Downloader(m_texts.nazwaAgenta, this);
  pobieracz->setMaxTextBytes(maxFeedBytes);
  pobieracz->setKeepTextPrefix(true);
  connect(pobieracz, &Downloader::textDone, this,
          [this](Downloader*, const QByteArray& tekst) { RssDoneString(tekst); });
  m_fetch = pobieracz;
  pobieracz->getText(QUrl(adres));
}

void FeedWatcher::RssDoneString(const QByteArray& tekst) {
  if (tekst.isEmpty())
    return;
  const auto item = firstFeedItem(std::string_view(tekst.constData(), size_t(tekst.size())));
  if (!item)
    return;
  if (item->guid == CzytajLiczbe(m_texts.kluczUstawien, QStringLiteral("RssGuid"), 0))
    return;
  try {
    ZapiszLiczbe(m_texts.kluczUstawien, QStringLiteral("RssGuid"), item->guid);
  } catch (const SettingsWriteError&) {
    return;  // announced only once it is remembered, so never again and again
  }
  if (!m_odtwarzanie() && CzytajLiczbe(m_texts.kluczUstawien, QStringLiteral("DzwiekRss"), 1) == 1) {
    const QString plik =
        CzytajTekst(m_texts.kluczUstawien, QStringLiteral("DzwiekRssPlik"), m_texts.dzwiekRss);
    if (QFileInfo(plik).isFile())
      Q_EMIT playSound(plik);
  }
  Q_EMIT PokazNowaAudycje(item->link, item->title);
}
