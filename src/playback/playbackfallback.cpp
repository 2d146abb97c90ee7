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
  const QString folder = KatalogTymczasowy();
  if (folder.isEmpty())
    return AwaryjnyError(nullptr);
  auto* downloader = new Downloader(m_texts.nazwaAgenta, this);
  downloader->setTotalTimeoutMs(m_timing.phaseMs);
  downloader->setMaxFileBytes(Downloader::defaultMaxTextBytes);
  connect(downloader, &Downloader::fileDone, this, &PlaybackController::AwaryjnyDone);
  connect(downloader, &Downloader::failed, this, [this](Downloader* d) { AwaryjnyError(d); });
  downloader->getFile(QUrl(m_texts.adresSerwisu + m_texts.wersja + QStringLiteral("/xml")),
                      folder + QStringLiteral("eterion_aktualizacja.xml"));
}

// A document without an address ends the attempt like a failed download, so
// the listener learns that nothing will play.
void PlaybackController::AwaryjnyDone(Downloader* downloader, const QString& fileName) {
  if (m_shutDown)
    return;
  const QString address = streamAddressFromServiceDocument(fileName);
  if (address.isEmpty())
    return AwaryjnyError(downloader);
  m_adresStrumienia = address;
  PolaczStrumien();
}

void PlaybackController::AwaryjnyError(Downloader*) {
  if (m_shutDown)
    return;
  showNotConnected(
      QStringLiteral("Wygląda na to, że Zefirada ma chwilowe problemy i nie można otworzyć "
                     "strumienia w trybie awaryjnym.\rSpróbuj ponownie za kilka minut"));
  attemptOver();
}
