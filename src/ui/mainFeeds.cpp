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
  const ConstantTexts& texts = constants();
  m_feeds = new FeedWatcher(
      {texts.KluczUstawien, texts.NazwaAgenta, texts.AdresRss, SciezkaDzwieku(1)},
      [this] { return isPlaying(); }, this);
  connect(m_feeds, &FeedWatcher::playSound, this, &TRegulatorForma::playNoticeSound);
  connect(m_feeds, &FeedWatcher::PokazNowaAudycje, this, &TRssForma::PokazNowaAudycje);

  const QString version = WersjaPliku(QCoreApplication::applicationFilePath());
  m_updates = new UpdateChecker({texts.KluczUstawien, texts.NazwaAgenta, texts.AdresSerwisu, version},
                                PolaczenieInternetowe, this);
  connect(m_updates, &UpdateChecker::offerUpdate, this, &TRegulatorForma::showUpdateOffer);
#ifndef ETEROFON_NO_UPDATE_CHECK
  m_updates->start();  // a build for a package manager never asks
#endif
}

void TRegulatorForma::RssTimerTimer() {
  m_feeds->RssTimerTimer();
}

void TRegulatorForma::playNoticeSound(const QString& path) {
  if (!m_player)
    createPlayer();
  m_player->playSound(path);
}

// Shown modally; the check ends for this run once it has closed.
void TRegulatorForma::showUpdateOffer(const UpdateOffer& offer) {
  const auto key = installer::publicKeyFromHex(installerPublicKeyHex());
  // Without the per-user folder there is nowhere safe to put it: the
  // download then fails with the connection question.
  const QString folder = KatalogTymczasowy();
  UpdateWindowTexts texts{
      {constants().NazwaAgenta, folder.isEmpty() ? QString() : folder + constants().PlikInstalatora,
       key.value_or(installer::PublicKey{}), WersjaPliku(QCoreApplication::applicationFilePath())},
      constants().AdresStronyProgramu};
  TAktualizacjeForma window(texts, offer);
  window.exec();
}
