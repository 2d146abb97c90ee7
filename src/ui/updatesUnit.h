#pragma once
// TAktualizacjeForma: the offer of a newer version, in the lower right
// corner. "&Tak" downloads the installer with a progress bar, checks it and
// starts it with "/a"; every failure ends in a question that offers the
// program's home page. "&Nie" closes.

#include "feeds/installerdownload.h"
#include "ui/widgets/popupwindow.h"

class QLabel;
class QProgressBar;
class QPushButton;

struct UpdateWindowTexts {
  InstallerTexts installer;     // agent, installer path, publisher's key
  QString adresStronyProgramu;  // AdresStronyProgramu
};

class TAktualizacjeForma : public PopupWindow {
  Q_OBJECT
public:
  static constexpr QSize designSize{430, 167};

  // `offer` carries AdresPobierania and the version the installer must be
  // signed for.
  TAktualizacjeForma(UpdateWindowTexts texts, UpdateOffer offer, QWidget* parent = nullptr);

  QPushButton* TakButton() const { return m_tak; }
  QPushButton* NieButton() const { return m_nie; }
  QProgressBar* ProgressBar() const { return m_progress; }
  QLabel* PowiadomienieLabel() const { return m_powiadomienie; }
  QLabel* WylaczenieLabel() const { return m_wylaczenie; }

Q_SIGNALS:
  // Emitted just before a failure's question box is shown.
  void failureShown(const QString& caption);

private:
  void TakButtonClick();
  void onFinished(InstallerDownload::Outcome outcome);
  void ask(const QString& text, const QString& caption);

  UpdateWindowTexts m_texts;
  UpdateOffer m_offer;
  QLabel* m_powiadomienie;
  QLabel* m_wylaczenie;
  QProgressBar* m_progress;
  QPushButton* m_tak;
  QPushButton* m_nie;
};
