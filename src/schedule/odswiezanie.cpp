#include "schedule/odswiezanie.h"

#include "platform/pobieracz/downloader.h"

#include <QFile>

namespace {

// The file's bytes, read once; nullopt when it is missing, unreadable or too
// large to be a schedule.
std::optional<QByteArray> readCache(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > OdswiezanieRamowki::maxDocumentBytes) {
    return std::nullopt;
  }
  QByteArray bytes = file.read(OdswiezanieRamowki::maxDocumentBytes + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > OdswiezanieRamowki::maxDocumentBytes) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

OdswiezanieRamowki::OdswiezanieRamowki(Ustawienia ustawienia, QObject* parent)
    : QObject(parent),
      m_ustawienia(std::move(ustawienia)) {}

void OdswiezanieRamowki::XmlTimerTimer() {
  if (m_download) {
    return;  // the running download ends this cycle
  }
  setDostepna(false);
  m_download = new Downloader(m_ustawienia.NazwaAgenta, this);
  m_download->setMaxFileBytes(maxDocumentBytes);
  connect(m_download, &Downloader::fileDone, this, [this] { OdswiezRamowke(); });
  connect(m_download, &Downloader::failed, this, [this] { OdswiezRamowke(); });
  m_download->getFile(m_ustawienia.AdresRamowki, m_ustawienia.plik);
}

void OdswiezanieRamowki::OdswiezRamowke() {
  m_download = nullptr;
  const std::optional<QByteArray> bytes = readCache(m_ustawienia.plik);
  std::optional<ScheduleParse> parse;
  if (bytes) {
    const QString harmonogram = m_ustawienia.harmonogram ? m_ustawienia.harmonogram() : QString();
    parse = WczytajRamowke(*bytes, m_ustawienia.WersjaRamowki, harmonogram);
  }
  if (parse) {
    setDostepna(true);
    m_model = std::move(parse->model);
    Q_EMIT modelReplaced();
  }
  Q_EMIT odswiezono();
}

void OdswiezanieRamowki::setDostepna(bool dostepna) {
  if (m_dostepna == dostepna) {
    return;
  }
  m_dostepna = dostepna;
  Q_EMIT dostepnaChanged(dostepna);
}
