// The fallback: when the playlist gives no stream address, the address comes
// from the program's service document.

#include "core/metody.h"
#include "platform/pobieracz/downloader.h"
#include "playback/playbackcontroller.h"
#include "playback/streamtext.h"

#include <QDir>
#include <QUrl>

void PlaybackController::TrybAwaryjny() {
  PokazInformacje(QStringLiteral("uruchamiam w trybie awaryjnym..."));
  const QString katalog = KatalogTymczasowy();
  if (katalog.isEmpty())
    return AwaryjnyError(nullptr);
  auto* pobieracz = new Downloader(m_teksty.nazwaAgenta, this);
  pobieracz->setTotalTimeoutMs(m_czasy.phaseMs);
  pobieracz->setMaxFileBytes(Downloader::defaultMaxTextBytes);
  connect(pobieracz, &Downloader::fileDone, this, &PlaybackController::AwaryjnyDone);
  connect(pobieracz, &Downloader::failed, this, [this](Downloader* d) { AwaryjnyError(d); });
  pobieracz->getFile(QUrl(m_teksty.adresSerwisu + m_teksty.wersja + QStringLiteral("/xml")),
                     katalog + QStringLiteral("eterion_aktualizacja.xml"));
}

// A document without an address ends the attempt like a failed download, so
// the listener learns that nothing will play.
void PlaybackController::AwaryjnyDone(Downloader* pobieracz, const QString& plik) {
  if (m_zakonczony)
    return;
  const QString adres = streamAddressFromServiceDocument(plik);
  if (adres.isEmpty())
    return AwaryjnyError(pobieracz);
  m_adresStrumienia = adres;
  PolaczStrumien();
}

void PlaybackController::AwaryjnyError(Downloader*) {
  if (m_zakonczony)
    return;
  showNotConnected(
      QStringLiteral("Wygląda na to, że Zefirada ma chwilowe problemy i nie można otworzyć "
                     "strumienia w trybie awaryjnym.\rSpróbuj ponownie za kilka minut"));
  attemptOver();
}
