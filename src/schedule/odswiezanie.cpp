/*
 * A cycle runs from XmlTimerTimer through the download to OdswiezRamowke, which both outcomes
 * reach, so after a failed download a readable cached file still serves. m_download doubles as the
 * busy flag.
 */
#include "schedule/odswiezanie.h"

#include "platform/pobieracz/downloader.h"

#include <QFile>

namespace {

// The file's bytes, read once; nullopt when it is missing, unreadable or too
// large to be a schedule.
std::optional<QByteArray> readCache(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > ScheduleRefresh::maxDocumentBytes) {
    return std::nullopt;
  }
  // The extra byte reveals a file that grew past the limit after the size check.
  QByteArray bytes = file.read(ScheduleRefresh::maxDocumentBytes + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > ScheduleRefresh::maxDocumentBytes) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

ScheduleRefresh::ScheduleRefresh(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)) {}

void ScheduleRefresh::XmlTimerTimer() {
  if (m_download) {
    return;  // the running download ends this cycle
  }
  setAvailable(false);
  m_download = new Downloader(m_options.NazwaAgenta, this);
  m_download->setMaxFileBytes(maxDocumentBytes);
  connect(m_download, &Downloader::fileDone, this, [this] { OdswiezRamowke(); });
  connect(m_download, &Downloader::failed, this, [this] { OdswiezRamowke(); });
  m_download->getFile(m_options.AdresRamowki, m_options.cachePath);
}

void ScheduleRefresh::OdswiezRamowke() {
  // Cleared first, so listeners to the signals below see no download running and can start a new
  // cycle.
  m_download = nullptr;
  const std::optional<QByteArray> bytes = readCache(m_options.cachePath);
  std::optional<ScheduleParse> parse;
  if (bytes) {
    const QString harmonogram = m_options.harmonogram ? m_options.harmonogram() : QString();
    parse = WczytajRamowke(*bytes, m_options.WersjaRamowki, harmonogram);
  }
  if (parse) {
    // availableChanged goes out while m_model still holds the old schedule; whoever needs the new
    // one waits for modelReplaced. If parsing fails, the old model stays.
    setAvailable(true);
    m_model = std::move(parse->model);
    Q_EMIT modelReplaced();
  }
  Q_EMIT refreshed();
}

void ScheduleRefresh::setAvailable(bool available) {
  if (m_available == available) {
    return;
  }
  m_available = available;
  Q_EMIT availableChanged(available);
}
