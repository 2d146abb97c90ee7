#pragma once
// What is on air now and what comes next, and when to remind the listener of
// a live programme. Decisions only: the controller shows the labels, plays
// the sound and opens the reminder window.

#include "schedule/ramowka.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// The four texts of the main window's programme row. With no current slot
// everything is empty and the two markers hidden; with no next slot (the
// following day is empty) the next texts are empty and their marker hidden.
struct NowAndNext {
  bool nowMarkerVisible = false;   // show the " TERAZ " marker
  bool nextMarkerVisible = false;  // show the " hh:mm " marker
  QString nowTitle;                // shortened to 21 characters
  QString nowHint;                 // "hh:mm: full title"
  QString nextTime;                // " hh:mm "
  QString nextTitle;
  QString nextHint;
};

NowAndNext findNowAndNext(const TRamowka& ramowka, const QDateTime& now);

// The index of the first slot on air at `second` (both ends included, whole
// seconds); -1 when none is. Slots whose Start or Koniec is empty or no time
// of day are never on air.
int currentSlot(const QList<TAudycja>& audycje, int second);

// A copy of what the reminder window shows, taken before it opens.
struct Reminder {
  QString time;  // hh:mm
  QString name;
  QString description;  // the programme's short text
  QString presenter;
  std::uint8_t program = 0;
};

// The live-programme reminder's state for one run of the program.
class LiveReminders {
public:
  struct Options {
    bool PrzypomnieniaNaZywo = true;  // live reminders on
    int CzasPrzypomnienia = 120;      // seconds before the programme starts
  };

  // One tick: the reminder to show now, if any. A returned reminder closes
  // the way for further ones until reminderClosed() is called.
  std::optional<Reminder> TerazTimerTimer(const ScheduleModel& model, const QDateTime& now, bool odtwarzanie,
                                          const Options& options);
  // The reminder window has closed.
  void reminderClosed() { m_PrzypomnienieMozliwe = true; }

  bool PrzypomnienieMozliwe() const { return m_PrzypomnienieMozliwe; }
  std::uint8_t OstatniPrzypomnianyProgram() const { return m_OstatniPrzypomnianyProgram; }

private:
  bool m_PrzypomnienieMozliwe = true;
  std::uint8_t m_OstatniPrzypomnianyProgram = 0;
};
