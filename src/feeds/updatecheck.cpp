#include "feeds/updatecheck.h"

#include "core/settings.h"
#include "platform/pobieracz/downloader.h"

#include <QUrl>

UpdateChecker::UpdateChecker(UpdateTexts texts, std::function<bool()> polaczenie, QObject* parent)
    : QObject(parent),
      m_texts(std::move(texts)),
      m_polaczenie(std::move(polaczenie)) {
  connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::AktualizacjeTimerTimer);
}

void UpdateChecker::start() {
  m_timer.start(firstIntervalMs);
}

void UpdateChecker::AktualizacjeTimerTimer() {
  if (settings::read(m_texts.kluczUstawien, settings::SprawdzajAktualizacje) != 1)
    return;
  if (!m_polaczenie())
    return;
  m_timer.stop();
  auto* pobieracz = new Downloader(m_texts.nazwaAgenta, this);
  connect(pobieracz, &Downloader::textDone, this,
          [this](Downloader*, const QByteArray& tekst) { AktualizacjeDoneString(tekst); });
  pobieracz->getText(QUrl(m_texts.adresSerwisu + m_texts.wersja + QStringLiteral("/xml")));
}

void UpdateChecker::AktualizacjeDoneString(const QByteArray& tekst) {
  if (const auto oferta = newerVersion(m_texts.wersja, tekst)) {
    Q_EMIT offerUpdate(*oferta);
    m_checkingContinues = false;
  }
  if (m_checkingContinues)
    m_timer.start(laterIntervalMs);
}
