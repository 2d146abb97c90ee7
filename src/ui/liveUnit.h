#pragma once
// The live programme reminder: a notice in the corner of the screen shortly
// before a live programme, asking whether to start playback now.

#include "ui/widgets/popupwindow.h"

class QLabel;
class QPushButton;

class TNaZywoForma : public PopupWindow {
  Q_OBJECT
public:
  // `time` hh:mm, the programme's name, its short text (may be empty) and
  // its host.
  TNaZywoForma(const QString& time, const QString& name, const QString& description, const QString& presenter,
               QWidget* parent = nullptr);

  QLabel* InformacjaLabel;
  QLabel* OpisLabel;
  QLabel* PotwierdzenieLabel;
  QPushButton* TakButton;
  QPushButton* NieButton;
};

// Shows the reminder modally; true when the listener answered "&Tak". The
// texts are copies: the window never reads the schedule.
bool ZapytajOStart(const QString& time, const QString& name, const QString& description,
                   const QString& presenter, QWidget* parent = nullptr);
