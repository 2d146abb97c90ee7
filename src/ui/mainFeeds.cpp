// The podcast feed watcher and the update check, with their windows.

#include "core/metody.h"
#include "core/parametry.h"
#include "feeds/feedwatcher.h"
#include "feeds/installerkey.h"
#include "feeds/updatecheck.h"
#include "playback/playbackcontroller.h"
#include "ui/mainUnit.h"
#include "ui/rssUnit.h"
#include "ui/updatesUnit.h"

#include <QCoreApplication>

void TRegulatorForma::createFeeds() {
  const StaleTeksty& stale = Stale();
  m_rss = new FeedWatcher(
      {stale.KluczUstawien, stale.NazwaAgenta, stale.AdresRss, SciezkaDzwieku(1)},
      [this] { return isPlaying(); }, this);
  connect(m_rss, &FeedWatcher::playSound, this, &TRegulatorForma::playNoticeSound);
  connect(m_rss, &FeedWatcher::PokazNowaAudycje, this, &TRssForma::PokazNowaAudycje);

  const QString wersja = WersjaPliku(QCoreApplication::applicationFilePath());
  m_aktualizacje = new UpdateChecker({stale.KluczUstawien, stale.NazwaAgenta, stale.AdresSerwisu, wersja},
                                     PolaczenieInternetowe, this);
  connect(m_aktualizacje, &UpdateChecker::offerUpdate, this, &TRegulatorForma::PokazAktualizacje);
  m_aktualizacje->start();
}

void TRegulatorForma::RssTimerTimer() {
  m_rss->RssTimerTimer();
}

void TRegulatorForma::playNoticeSound(const QString& plik) {
  if (!m_odtwarzacz)
    createPlayer();
  m_odtwarzacz->playSoundFile(plik);
}

// Shown modally; the check ends for this run once it has closed.
void TRegulatorForma::PokazAktualizacje(const UpdateOffer& oferta) {
  const auto klucz = installer::publicKeyFromHex(installerPublicKeyHex());
  // Without the per-user folder there is nowhere safe to put it: the
  // download then fails with the connection question.
  const QString katalog = KatalogTymczasowy();
  UpdateWindowTexts teksty{
      {Stale().NazwaAgenta, katalog.isEmpty() ? QString() : katalog + Stale().PlikInstalatora,
       klucz.value_or(installer::PublicKey{})},
      Stale().AdresStronyProgramu};
  TAktualizacjeForma okno(teksty, oferta);
  okno.exec();
}
