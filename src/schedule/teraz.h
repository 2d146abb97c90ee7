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
// everything is empty and the two markers hidden.
struct NowAndNext {
  bool widoczne = false;    // show the " TERAZ " and " hh:mm " markers
  QString terazTytul;       // shortened to 21 characters
  QString terazPodpowiedz;  // "hh:mm: full title"
  QString nastepnaGodzina;  // " hh:mm "
  QString nastepnaTytul;
  QString nastepnaPodpowiedz;
};

NowAndNext findNowAndNext(const TRamowka& ramowka, const QDateTime& teraz);

// The index of the first slot on air at `second` (both ends included, whole
// seconds); -1 when none is. Slots whose Start or Koniec is empty or no time
// of day are never on air.
int biezacaAudycja(const QList<TAudycja>& audycje, int second);

// A copy of what the reminder window shows, taken before it opens.
struct Przypomnienie {
  QString godzina;  // hh:mm
  QString nazwa;
  QString opis;  // the programme's short text
  QString prowadzacy;
  std::uint8_t program = 0;
};

// The live-programme reminder's state for one run of the program.
class LiveReminders {
public:
  struct Options {
    bool wlaczone = true;         // PrzypomnieniaNaZywo
    int czasPrzypomnienia = 120;  // seconds before the programme starts
  };

  // One tick: the reminder to show now, if any. A returned reminder closes
  // the way for further ones until reminderClosed() is called.
  std::optional<Przypomnienie> TerazTimerTimer(const ScheduleModel& model, const QDateTime& teraz,
                                               bool odtwarzanie, const Options& options);
  // The reminder window has closed.
  void reminderClosed() { m_PrzypomnienieMozliwe = true; }

  bool PrzypomnienieMozliwe() const { return m_PrzypomnienieMozliwe; }
  std::uint8_t OstatniPrzypomnianyProgram() const { return m_OstatniPrzypomnianyProgram; }

private:
  bool m_PrzypomnienieMozliwe = true;
  std::uint8_t m_OstatniPrzypomnianyProgram = 0;
};
