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
  // the history are read beside it); `klucz` the settings key path.
  TInformacjeForma(const QString& program, const QString& klucz, QWidget* parent = nullptr);
  ~TInformacjeForma() override;

  void done(int result) override;

  // Opens an address only when it is http(s); false when refused or failed.
  static bool OtworzAdres(const QString& adres);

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

  RotoZoomer& Efekt() { return m_efekt; }

protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UtworzKontrolki();
  QToolButton* UtworzPrzycisk(int tag, const QString& podpowiedz, int obrazek, int top);
  void UtworzStroneInformacji();
  QPlainTextEdit* UtworzMemo(QWidget* strona);
  void FormCreate();
  void UmiescOkno();
  void DopasujCzas();
  void ProgramButtonClick(QToolButton* sender);
  void RadioUrlLabelClick();
  void AutorUrlLabelClick();
  void FacebookImageClick();

  QString m_program;
  QString m_klucz;
  QButtonGroup* m_przyciski = nullptr;
  RotoZoomer m_efekt;  // drawn on FxPanel, which the destructor deletes first
};
