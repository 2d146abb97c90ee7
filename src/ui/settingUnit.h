#pragma once
// TUstawieniaForma: the settings window "Eterofon — Ustawienia". A tree of
// pages on the left, the selected page on the right. It reads the settings
// store when it is made and stores nothing until the controller calls
// save() after "OK"; the only effect while it is open is the live preview of
// the skin, which restoreSkin() undoes. Main thread only.

#include "core/exacttimer.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the window needs from the program; the tests give their own.
struct SettingsEnvironment {
  QString key;            // the settings key
  QString nazwaProgramu;  // names the autostart entry
  QString programFile;    // the running executable's full path
  QString skinsFolder;    // the "skins" folder beside the executable
  QString tool;           // the autostart tool beside the executable
  int toolLimitMs = 30000;
  // The skin manager: a skin by name (empty: the built-in one), hue and
  // saturation, applied to the whole program.
  std::function<void(const QString&, int, int)> applySkin;
};

// The values that run in memory, for the controller to apply after "OK".
struct AppliedSettings {
  bool aktualizacjaRss = false;
  int czasAktualizacjiRss = 0;  // ms
  bool przypomnieniaNaZywo = false;
  int czasPrzypomnienia = 0;  // seconds
  bool zapisStatusow = false;
  QString plikStatusow;
  QString skora;
  int skoraOdcien = 0;
  int skoraNasycenie = 0;
  int pokazujDymki = 0;
  int zapamietujPozycje = 0;
  int odtwarzajPrzyUruchamianiu = 0;
  // The autostart tool's error text when it could not be run; empty else.
  QString toolError;
};

class TUstawieniaForma : public QDialog {
  Q_OBJECT
public:
  // FormCreate: builds the pages and fills them from the store.
  explicit TUstawieniaForma(SettingsEnvironment env, QWidget* parent = nullptr);
  ~TUstawieniaForma() override;

  // After "OK": writes every value back in order, runs the autostart tool
  // when the box was changed, and returns what the program applies in
  // memory.
  AppliedSettings save();
  // After any other result: the stored skin again, undoing the preview.
  void restoreSkin();
  // The absolute index of the selected tree node (UstawieniaZakladka).
  int selectedPage() const;

  // Slider positions and their labels.
  static int rssPosition(int ms);
  static int livePosition(int ms);
  static int rssMilliseconds(int position);
  static int liveMilliseconds(int position);
  static QString rssLabel(int position);
  static QString liveLabel(int position);

  // The tree, the title and the pages.
  QTreeWidget* TreeView = nullptr;
  QLabel* TytulPanel = nullptr;
  QStackedWidget* PageControl = nullptr;
  QWidget* InfoTabSheet = nullptr;
  QLabel* InfoLabel = nullptr;
  QWidget* OgolneTabSheet = nullptr;
  QWidget* UruchamianieTabSheet = nullptr;
  QWidget* AktualizacjeTabSheet = nullptr;
  QWidget* KolorystykaTabSheet = nullptr;
  QWidget* ZaawansowaneTabSheet = nullptr;
  QWidget* NarzedziaTabSheet = nullptr;
  QWidget* RssTabSheet = nullptr;
  QWidget* PowiadomieniaTabSheet = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* AnulujButton = nullptr;
  ExactTimer KoloryTimer;

  // Ogólne
  QCheckBox* ZasobnikCheckBox = nullptr;
  QLabel* ZasobnikLabel = nullptr;
  QCheckBox* ZapamietujPozycjeCheckBox = nullptr;
  QLabel* ZapamietujPozycjeLabel = nullptr;
  // Uruchamianie
  QCheckBox* UruchamiajCheckBox = nullptr;
  QLabel* UruchamiajLabel = nullptr;
  QCheckBox* OdtwarzajCheckBox = nullptr;
  QLabel* OdtwarzajLabel = nullptr;
  // Aktualizacje
  QCheckBox* AktualizacjeCheckBox = nullptr;
  QLabel* AktualizacjaLabel = nullptr;
  // Skóra
  QListWidget* SkoraListBox = nullptr;
  QSlider* HueTrackBar = nullptr;
  QSlider* SaturationTrackBar = nullptr;
  // Zaawansowane
  QLineEdit* BuforEdit = nullptr;
  QLabel* sLabel1 = nullptr;
  QMessageBox* BuforBlad = nullptr;  // the refusal of a text that is no number
  // Zapis statusów
  QCheckBox* StatusyCheckBox = nullptr;
  QLabel* StatusyLabel = nullptr;
  QLabel* StatusySciezkaLabel = nullptr;
  QLineEdit* StatusyEdit = nullptr;
  QPushButton* StatusyButton = nullptr;
  // RSS
  QCheckBox* RssCheckBox = nullptr;
  QSlider* RssTrackBar = nullptr;
  QLabel* CzasAktualizacjiLabel = nullptr;
  QCheckBox* RssDzwiekCheckBox = nullptr;
  QLabel* RssDzwiekPlikLabel = nullptr;
  QLineEdit* RssDzwiekPlikEdit = nullptr;
  QPushButton* RssDzwiekPlikBitBtn = nullptr;
  // Audycje "Na Żywo"
  QCheckBox* PowiadomieniaLiveCheckBox = nullptr;
  QSlider* PowiadomieniaLiveTrackBar = nullptr;
  QLabel* PowiadomieniaLiveCzasLabel = nullptr;
  QCheckBox* PowiadomieniaLiveDzwiekCheckBox = nullptr;
  QLabel* PowiadomieniaLivePlikLabel = nullptr;
  QLineEdit* PowiadomieniaLivePlikEdit = nullptr;
  QPushButton* PowiadomieniaLivePlikBitBtn = nullptr;

  // "OK": refuses a buffer that is no whole number, else records whether
  // the autostart box changed and closes with result OK.
  void OkButtonClick();
  void KoloryTimerTimer();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void buildTree();
  void buildPages();
  QWidget* buildInfoPage();
  QWidget* buildGeneralPage();
  QWidget* buildStartupPage();
  QWidget* buildUpdatesPage();
  QWidget* buildColoursPage();
  QWidget* buildAdvancedPage();
  QWidget* buildToolsPage();
  QWidget* buildRssPage();
  QWidget* buildNotificationsPage();
  void FormCreate();
  void placeWindow();

  void TreeViewChange(QTreeWidgetItem* node);
  void SkoraListBoxClick();
  void UruchamiajCheckBoxClick();
  void RssCheckBoxClick();
  void RssDzwiekCheckBoxClick();
  void PowiadomieniaLiveCheckBoxClick();
  void PowiadomieniaLiveDzwiekCheckBoxClick();
  void StatusyCheckBoxClick();
  void RssTrackBarChange();
  void PowiadomieniaLiveTrackBarChange();
  void StatusyButtonClick();
  void chooseSoundFile(QLineEdit* edit);
  void previewSkin(const QString& name, int hue, int saturation);
  QString selectedSkin() const;
  QString defaultStatusFile() const;

  SettingsEnvironment m_env;
  bool m_autostartAtOpen = false;   // the entry was found at opening
  bool m_autostartChanged = false;  // set by OkButtonClick
  QString m_bufferAtOpen;           // the buffer shown at opening
  // The skin the program shows now; the preview restyles only on a change.
  QString m_previewName;
  int m_previewHue = 0;
  int m_previewSaturation = 0;
};
