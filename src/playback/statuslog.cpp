/*
 * Asks for the switch and the file name at each status, and holds the file open only while
 * writing.
 */
#include "playback/statuslog.h"

#include <QFile>

void StatusLog::ZapiszStatus(const QByteArray& status, const QDateTime& now) {
  if (!m_zapisStatusow() || status.isEmpty() || status == "Unnamed Server")
    return;
  const QString name = m_plikStatusow();
  if (name.isEmpty())
    return;
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
    return;
  QByteArray lines;
  if (m_pierwszyStatus)
    lines += "=== START ===\r\n";
  lines += now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + ": " + status + "\r\n";
  // Only a complete, flushed write clears the flag; after a failure the next status tries the
  // start line again.
  if (file.write(lines) == lines.size() && file.flush())
    m_pierwszyStatus = false;
}
