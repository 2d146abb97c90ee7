// What the player shows of the station: progress texts and the status path
// for the station's name, the bitrate and the titles.

#include "playback/playbackcontroller.h"
#include "playback/streamtext.h"

void PlaybackController::PokazInformacje(const QString& tekst) {
  Q_EMIT trayHint(m_teksty.nazwaProgramu + QStringLiteral(" [") + tekst + QLatin1Char(']'));
  Q_EMIT scrollingText(QLatin1Char('[') + tekst + QLatin1Char(']'));
}

void PlaybackController::sciezkaStatusu(const QByteArray& status) {
  const QString tekst = decodeStatus(status);
  if (dymkiInformacyjne())
    Q_EMIT balloon(tekst, false);
  Q_EMIT trayHint(m_teksty.nazwaProgramu + QStringLiteral(" (odtwarzanie: ") + tekst + QLatin1Char(')'));
  Q_EMIT scrollingText(decodeStatus(":: " + status + " ::"));
  m_biezacyStatus = tekst;
  Q_EMIT statusChanged(tekst);
  m_statusy.ZapiszStatus(status);
}
