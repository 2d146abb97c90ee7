#pragma once
// The schedule window: the week one day at a time, each slot a line with a
// check box that marks it for the scheduled start. It works on its own copy
// of the week, so a refresh while it is open changes nothing under it.

#include "schedule/ramowka.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;

class TRamowkaForma : public QDialog {
  Q_OBJECT
public:
  // `harmonogram`: the stored marks, kept for days the copy has no lines
  // for. `openedAt`: the moment the window is opened at.
  TRamowkaForma(const TRamowka& ramowka, const QString& harmonogram, const QDateTime& openedAt,
                QWidget* parent = nullptr);

  // The value OK stores: the marks of every day with lines, and the stored
  // marks of the days without.
  QString harmonogram() const;

  QList<QPushButton*> DzienSpeedButtons;  // by day number
  QListWidget* RamowkaCheckListBox;
  QLabel* OpisLabel;
  QLabel* UrlLabel;
  QPushButton* OkButton;
  QPushButton* AnulujButton;
  int WybranyDzien = -1;
  int IndeksTeraz = -1;

  void DzienSpeedButtonClick(int day);
  void UrlLabelClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void createControls();
  void ZapamietajZaznaczenia();
  void RamowkaCheckListBoxClick();
  const TAudycja* selectedSlot() const;

  TRamowka m_KopiaRamowki;
  QString m_stored;
  QDateTime m_openedAt;
};
