#include "playback/titlereader.h"

#include "playback/streamtext.h"

void TitleReader::OdczytajTytul() {
  const QByteArray block = m_engine.metadata(m_stream);
  if (block.isNull())
    return;
  const std::optional<QByteArray> title = titleFromMetadata(block);
  if (!title)
    return;
  // Sending under the lock keeps the titles of two threads in order.
  std::lock_guard lock(m_mutex);
  if (m_sentAny && *title == m_last)
    return;
  m_sentAny = true;
  m_last = *title;
  m_send(*title);
}
