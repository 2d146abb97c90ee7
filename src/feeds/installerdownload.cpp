/*
 * Carries an offered installer from download to launch. start fetches the file, onDone verifies it
 * and makes it executable, a trial run with /sprawdz reports whether it can install, and onChecked
 * starts it detached with /a. A failed download is reported as ConnectionFailed, a refusal at a
 * later step as Rejected.
 */
#include "feeds/installerdownload.h"

#include "core/metody.h"
#include "platform/pobieracz/downloader.h"
#include "platform/system/executablefile.h"
#include "platform/system/process.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

// The result does not fall below `previous`: 50 of 200 gives 25 after 10, but stays at 40 after
// 40. `previous` must not exceed 100, as std::clamp needs ordered bounds.
int progressPercent(qint64 received, qint64 total, int previous) {
  if (total <= 0)
    return previous;
  received = std::clamp<qint64>(received, 0, total);
  // Scaled down together until received × 100 fits in 64 bits.
  while (received > INT64_MAX / 100) {
    // Halving both numbers keeps their ratio, apart from rounding.
    received >>= 1;
    total >>= 1;
  }
  const int percent = total > 0 ? int(received * 100 / total) : 100;
  return std::clamp(percent, previous, 100);
}

// Tells the installer which program to end (through its normal exit, so it
// saves) and where it lives, so it replaces that one and no other copy.
QStringList handOffEnvironment() {
  return {QStringLiteral("ETEROFON_PID=%1").arg(QCoreApplication::applicationPid()),
          QStringLiteral("ETEROFON_DIR=%1").arg(QCoreApplication::applicationDirPath())};
}

InstallerDownload::InstallerDownload(InstallerTexts texts, UpdateOffer offer, QObject* parent)
    : QObject(parent),
      m_texts(std::move(texts)),
      m_offer(std::move(offer)) {}

void InstallerDownload::start() {
  auto* downloader = new Downloader(m_texts.nazwaAgenta, this);
  downloader->setRequireLength(true);
  downloader->setMaxFileBytes(maxInstallerBytes);
  downloader->setKeepErrorPages(true);
  // Connected before getFile, so no signal can be missed.
  connect(downloader, &Downloader::progress, this, &InstallerDownload::onProgress);
  connect(downloader, &Downloader::fileDone, this, &InstallerDownload::onDone);
  connect(downloader, &Downloader::failed, this, [this] { Q_EMIT finished(Outcome::ConnectionFailed); });
  m_download = downloader;
  downloader->getFile(QUrl(m_offer.adresPobierania), m_texts.plikInstalatora);
}

void InstallerDownload::onProgress(qint64 received, qint64 total) {
  const int percent = progressPercent(received, total, m_percent);
  // Many progress reports fall on the same percentage; listeners hear of changes only.
  if (percent == m_percent)
    return;
  m_percent = percent;
  Q_EMIT percentChanged(percent);
}

bool InstallerDownload::verified() const {
  if (PlikTekstowy(m_texts.plikInstalatora))
    return false;  // an error page, or nothing at all
  if (olderByParts(m_offer.version, m_texts.ownVersion))
    return false;  // a signed installer of an older version: no rollback
  const auto content = readRegularFileNoFollow(m_texts.plikInstalatora, maxInstallerBytes);
  if (!content)
    return false;
  const std::string_view bytes(content->constData(), size_t(content->size()));
  return installer::verify(bytes, m_texts.publicKey, m_offer.version.toStdString()) ==
         installer::Verdict::Valid;
}

void InstallerDownload::onDone() {
  // The order matters: a file that fails verification is not made executable here.
  if (!verified() || !makeExecutableNoFollow(m_texts.plikInstalatora)) {
    Q_EMIT finished(Outcome::Rejected);
    return;
  }
  // The answer arrives later through the callback, so finished is not emitted here.
  runThen(m_texts.plikInstalatora, {QStringLiteral("/sprawdz")}, handOffEnvironment(), checkTimeoutMs, this,
          [this](bool canInstall) { onChecked(canInstall); });
}

void InstallerDownload::onChecked(bool canInstall) {
  // startDetached is skipped when the trial run said no.
  const bool started =
      canInstall && startDetached(m_texts.plikInstalatora, {QStringLiteral("/a")}, handOffEnvironment());
  // One of one makes 100 per cent, so the display ends full even if the last report fell short;
  // nothing is emitted if it already stood at 100.
  if (started)
    onProgress(1, 1);
  Q_EMIT finished(started ? Outcome::Started : Outcome::Rejected);
}
