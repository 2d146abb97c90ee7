#pragma once
// The update's download and hand-off: the installer named by the service is
// downloaded into the per-user temporary folder with its progress, checked,
// and started with "/a". Main thread; no widgets.
//
// The HTTP status is not looked at: an error page that arrives whole is a
// text file and refused as such. Started only when it is not text, its
// signature verifies with the publisher's key, it was signed for the very
// version the service offered and that version is not older than ours part
// by part; only then is it made executable. Then it is run once with
// "/sprawdz": it unpacks beside the program and ends, with status 0 only
// when it can install there. Only after that is it started with "/a" to end
// this program and install; when it cannot install, this program runs on.

#include "feeds/installersignature.h"
#include "feeds/updatecheck.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Downloader;

// The gauge's position for `received` of `total` bytes: the whole per cent,
// clamped to 0..100, never below `previous`; `previous` when the total is
// unknown (0 or less).
int progressPercent(qint64 received, qint64 total, int previous);

// What the installer is told besides "/a": ETEROFON_PID, the process to end,
// and ETEROFON_DIR, the folder of the program to replace.
QStringList handOffEnvironment();

struct InstallerTexts {
  QString nazwaAgenta;      // NazwaAgenta
  QString plikInstalatora;  // KatalogTymczasowy + PlikInstalatora
  installer::PublicKey publicKey;
  QString ownVersion;  // WersjaPliku of the running program
};

class InstallerDownload : public QObject {
  Q_OBJECT
public:
  enum class Outcome {
    Started,   // the installer runs
    Rejected,  // text, unsigned, signed for another or an older version, cannot install, or would not start
    ConnectionFailed,  // nothing, or not all that was declared, arrived
  };
  Q_ENUM(Outcome)

  static constexpr qint64 maxInstallerBytes = 512LL * 1024 * 1024;
  // How long the installer may take to unpack and check before it is given up.
  static constexpr int checkTimeoutMs = 300000;

  InstallerDownload(InstallerTexts texts, UpdateOffer offer, QObject* parent = nullptr);

  void start();
  int percent() const { return m_percent; }

Q_SIGNALS:
  void percentChanged(int percent);
  void finished(InstallerDownload::Outcome outcome);

private:
  void onProgress(qint64 received, qint64 total);
  void onDone();
  bool verified() const;
  void onChecked(bool canInstall);

  InstallerTexts m_texts;
  UpdateOffer m_offer;
  int m_percent = 0;  // main thread
  QPointer<Downloader> m_download;
};
