#pragma once
// TInformacjeForma: the about window. Three pages behind picture buttons
// (about the program, version history, documentation), the launch count and
// the listening time, links to the station's and the program's pages, and
// the program's name turning and zooming in a white panel while the about
// page is shown.
//
// The caller creates it, appends the listening time to CzasLabel, shows it
// modally and frees it. Whichever way it ends (Zamknij, Escape, the title
// bar, the caller's reject at exit), done() stops the effect; the destructor
// stops it too. Main thread only.

#include "ui/about/rotozoomer.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class LinkLabel;
class RotoZoomPanel;

class TInformacjeForma : public QDialog {
  Q_OBJECT

public:
  // `program` is the executable's path (the version, the documentation and
  // the history are read beside it); `key` the settings key path.
  TInformacjeForma(const QString& program, const QString& key, QWidget* parent = nullptr);
  ~TInformacjeForma() override;

  void done(int result) override;

  // Opens an address only when it is http(s); false when refused or failed.
  static bool openAddress(const QString& address);

  QToolButton* ProgramButton = nullptr;
  QToolButton* HistoriaButton = nullptr;
  QToolButton* DokumentacjaButton = nullptr;
  QPushButton* ZamknijButton = nullptr;
  QLabel* TytulPanel = nullptr;
  QStackedWidget* OpcjePageControl = nullptr;
  QWidget* InformacjeTabSheet = nullptr;
  QWidget* HistoriaTabSheet = nullptr;
  QWidget* DokumentacjaTabSheet = nullptr;
  RotoZoomPanel* FxPanel = nullptr;
  QLabel* NazwaLabel = nullptr;
  QLabel* OpisLabel = nullptr;
  LinkLabel* RadioUrlLabel = nullptr;
  QLabel* AutorLabel = nullptr;
  LinkLabel* AutorUrlLabel = nullptr;
  QLabel* FacebookImage = nullptr;
  QLabel* UruchomieniaLabel = nullptr;
  QLabel* CzasLabel = nullptr;
  QPlainTextEdit* HistoriaMemo = nullptr;
  QPlainTextEdit* DokumentacjaMemo = nullptr;

  RotoZoomer& effect() { return m_effect; }

protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void createControls();
  QToolButton* createButton(int tag, const QString& hint, int image, int top);
  void createAboutPage();
  QPlainTextEdit* createMemo(QWidget* page);
  void FormCreate();
  void placeWindow();
  void fitListeningTime();
  void ProgramButtonClick(QToolButton* sender);
  void RadioUrlLabelClick();
  void AutorUrlLabelClick();
  void FacebookImageClick();

  QString m_program;
  QString m_key;
  QButtonGroup* m_buttons = nullptr;
  RotoZoomer m_effect;  // drawn on FxPanel, which the destructor deletes first
};
