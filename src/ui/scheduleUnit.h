#pragma once
// The schedule window: the week one day at a time, each slot a line with a
// check box that marks it for the scheduled start. It works on its own copy
// of the week, so a refresh while it is open changes nothing under it.

#include "schedule/ramowka.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <functional>

class LinkLabel;
class QLabel;
class QListWidget;
class QPushButton;

class TRamowkaForma : public QDialog {
  Q_OBJECT
public:
  using Clock = std::function<QDateTime()>;

  // `harmonogram`: the stored marks, kept for days the copy has no lines
  // for. `clock`: the current moment, read at every day-button click, so
  // the line on air follows the time while the window stays open.
  TRamowkaForma(const TRamowka& ramowka, const QString& harmonogram, Clock clock, QWidget* parent = nullptr);

  // The value OK stores: the marks of every day with lines, and the stored
  // marks of the days without.
  QString harmonogram() const;

  QList<QPushButton*> DzienSpeedButtons;  // by day number
  QListWidget* RamowkaCheckListBox;
  QLabel* OpisLabel;
  LinkLabel* UrlLabel;
  QPushButton* OkButton;
  QPushButton* AnulujButton;
  int WybranyDzien = -1;
  int IndeksTeraz = -1;

  void DzienSpeedButtonClick(int day);
  void UrlLabelClick();

private:
  void createControls();
  void ZapamietajZaznaczenia();
  void RamowkaCheckListBoxClick();
  const TAudycja* selectedSlot() const;

  TRamowka m_KopiaRamowki;
  QString m_stored;
  Clock m_clock;
};
