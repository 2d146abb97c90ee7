/*
 * Drives the update check from one timer: a tick stops it and sends the request, and the answer
 * either raises an offer or arms it again at the later interval.
 */
#include "feeds/updatecheck.h"

#include "core/settings.h"
#include "platform/pobieracz/downloader.h"

#include <QUrl>

UpdateChecker::UpdateChecker(UpdateTexts texts, std::function<bool()> connected, QObject* parent)
    : QObject(parent),
      m_texts(std::move(texts)),
      m_connected(std::move(connected)) {
  connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::AktualizacjeTimerTimer);
}

void UpdateChecker::start() {
  m_timer.start(firstIntervalMs);
}

void UpdateChecker::AktualizacjeTimerTimer() {
  if (settings::read(m_texts.kluczUstawien, settings::SprawdzajAktualizacje) != 1)
    return;
  if (!m_connected())
    return;
  // Stopped only once a request is certain, so a tick refused above leaves the timer running at
  // its present interval, and no further tick starts a second request while this one is under way.
  m_timer.stop();
  auto* downloader = new Downloader(m_texts.nazwaAgenta, this);
  connect(downloader, &Downloader::textDone, this,
          [this](Downloader*, const QByteArray& text) { AktualizacjeDoneString(text); });
  downloader->getText(QUrl(m_texts.adresSerwisu + m_texts.wersja + QStringLiteral("/xml")));
}

void UpdateChecker::AktualizacjeDoneString(const QByteArray& text) {
  if (const auto offer = newerVersion(m_texts.wersja, text)) {
    Q_EMIT offerUpdate(*offer);
    m_checkingContinues = false;
  }
  if (m_checkingContinues)
    m_timer.start(laterIntervalMs);
}
