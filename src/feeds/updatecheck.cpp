#include "feeds/updatecheck.h"

#include "core/rejestr.h"
#include "core/servicedocument.h"
#include "platform/pobieracz/downloader.h"

#include <QUrl>

std::optional<std::int32_t> versionNumber(const QString& tekst) {
  QString cyfry = tekst;
  cyfry.remove(QLatin1Char('.'));
  if (cyfry.isEmpty())
    return std::nullopt;
  std::int64_t value = 0;
  for (QChar c : cyfry) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
    if (value > INT32_MAX)
      return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<UpdateOffer> newerVersion(const QString& wlasnaWersja, const QByteArray& dokument) {
  const auto doc = readServiceDocument(dokument);
  const QString wersjaSerwera = doc ? doc->version : QString();
  const auto lokalna = versionNumber(wlasnaWersja);
  const auto serwera = wersjaSerwera.isEmpty() ? lokalna : versionNumber(wersjaSerwera);
  if (!lokalna || !serwera || *serwera <= *lokalna)
    return std::nullopt;
  const QUrl adres(doc->download, QUrl::StrictMode);
  if (!adres.isValid() || (adres.scheme() != u"http" && adres.scheme() != u"https") || adres.host().isEmpty())
    return std::nullopt;
  return UpdateOffer{doc->version, doc->download};
}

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
  if (CzytajLiczbe(m_texts.kluczUstawien, QStringLiteral("SprawdzajAktualizacje"), 1) != 1)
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
