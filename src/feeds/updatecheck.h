#pragma once
// The update check: ten seconds after start, then every two hours while
// nothing newer turns up, the program asks its service for the service
// document and offers an update when the document names a newer version.
// Everything runs on the main thread; no widgets.

#include "core/exacttimer.h"
#include "feeds/updateoffer.h"

#include <QObject>
#include <QString>
#include <functional>

struct UpdateTexts {
  QString kluczUstawien;  // KluczUstawien
  QString nazwaAgenta;    // NazwaAgenta
  QString adresSerwisu;   // AdresSerwisu
  QString wersja;         // WersjaPliku of the running executable
};

class UpdateChecker : public QObject {
  Q_OBJECT
public:
  static constexpr int firstIntervalMs = 10000;
  static constexpr int laterIntervalMs = 7200000;

  // `connected` tells whether an internet connection exists.
  UpdateChecker(UpdateTexts texts, std::function<bool()> connected, QObject* parent = nullptr);

  // Arms the first check.
  void start();

  // AktualizacjeTimerTimer: asks the service, unless checking is switched
  // off or there is no connection (then the timer just ticks on).
  void AktualizacjeTimerTimer();
  // AktualizacjeDoneString: decides on one service document.
  void AktualizacjeDoneString(const QByteArray& text);

  const QTimer& AktualizacjeTimer() const { return m_timer; }
  bool checkingContinues() const { return m_checkingContinues; }

Q_SIGNALS:
  // A newer version: the handler shows the update window and returns when it
  // has closed. No further check is made in this run afterwards.
  void offerUpdate(const UpdateOffer& offer);

private:
  UpdateTexts m_texts;
  std::function<bool()> m_connected;
  ExactTimer m_timer;               // AktualizacjeTimer; main thread
  bool m_checkingContinues = true;  // main thread; cleared once an offer was shown
};
