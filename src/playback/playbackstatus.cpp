// What the player shows of the station: progress texts and the status path
// for the station's name, the bitrate and the titles.

#include "playback/playbackcontroller.h"
#include "playback/streamtext.h"

void PlaybackController::PokazInformacje(const QString& text) {
  Q_EMIT trayHint(m_texts.nazwaProgramu + QStringLiteral(" [") + text + QLatin1Char(']'));
  Q_EMIT scrollingText(QLatin1Char('[') + text + QLatin1Char(']'));
}

void PlaybackController::showStatus(const QByteArray& status) {
  const QString text = decodeStatus(status);
  if (balloonsEnabled())
    Q_EMIT balloon(text, false);
  Q_EMIT trayHint(m_texts.nazwaProgramu + QStringLiteral(" (odtwarzanie: ") + text + QLatin1Char(')'));
  Q_EMIT scrollingText(decodeStatus(":: " + status + " ::"));
  m_biezacyStatus = text;
  Q_EMIT statusChanged(text);
  m_statusLog.ZapiszStatus(status);
}
