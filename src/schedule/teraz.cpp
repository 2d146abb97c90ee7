/*
 * Compares the day's slots with the clock, both to describe the current and next slot and to
 * decide on a reminder for a live programme. Only the reminder keeps state between calls.
 */
#include "schedule/teraz.h"

#include "core/metody.h"
#include "schedule/timeofday.h"

namespace {

constexpr std::uint8_t kTitleLength = 21;

QString hint(const TAudycja& a) {
  return a.Start.left(5) + QStringLiteral(": ") + a.Tytul;
}

bool onAir(const TAudycja& a, int second) {
  if (a.Start.isEmpty() || a.Koniec.isEmpty()) {
    return false;
  }
  const auto start = parseTimeOfDay(a.Start);
  const auto finish = parseTimeOfDay(a.Koniec);
  // Both ends count, so at the second where one slot ends and the next starts both match, and
  // currentSlot returns the earlier. A slot whose end is before its start never matches.
  return start && finish && *start <= second && second <= *finish;
}

}  // namespace

int currentSlot(const QList<TAudycja>& audycje, int second) {
  for (qsizetype i = 0; i < audycje.size(); ++i) {
    if (onAir(audycje[i], second)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

NowAndNext findNowAndNext(const TRamowka& ramowka, const QDateTime& now) {
  NowAndNext row;
  const int day = dayNumber(now.date());
  const QList<TAudycja>& today = ramowka.Dni[day].Audycje;
  const int c = currentSlot(today, secondOfDay(now.time()));
  if (c < 0) {
    return row;
  }
  row.nowMarkerVisible = true;
  row.nowTitle = Skroc(today[c].Tytul, kTitleLength);
  row.nowHint = hint(today[c]);
  const QList<TAudycja>& nextDay = ramowka.Dni[(day + 1) % 7].Audycje;
  // After the day's last slot comes the first of the following day, with Saturday (6) wrapping to
  // Sunday (0).
  const TAudycja* next = c + 1 < today.size() ? &today[c + 1] : nextDay.isEmpty() ? nullptr : &nextDay[0];
  if (next) {
    row.nextMarkerVisible = true;
    row.nextTime = u' ' + next->Start.left(5) + u' ';
    row.nextTitle = Skroc(next->Tytul, kTitleLength);
    row.nextHint = hint(*next);
  }
  return row;
}

std::optional<Reminder> LiveReminders::TerazTimerTimer(const ScheduleModel& model, const QDateTime& now,
                                                       bool odtwarzanie, const Options& options) {
  if (!m_PrzypomnienieMozliwe || odtwarzanie || !options.PrzypomnieniaNaZywo) {
    return std::nullopt;
  }
  const QList<TAudycja>& today = model.Ramowka.Dni[dayNumber(now.date())].Audycje;
  const int second = secondOfDay(now.time());
  // The loop stops one short because it reads the slot after i, so tomorrow's first slot gets no
  // reminder.
  for (qsizetype i = 0; i + 1 < today.size(); ++i) {
    if (!onAir(today[i], second)) {
      continue;
    }
    const TAudycja& n = today[i + 1];
    const auto nextStart = parseTimeOfDay(n.Start);
    // With a next start at 12:00:00 (43200) and CzasPrzypomnienia 300, reminders are possible from
    // second 42900.
    if (!nextStart || second < *nextStart - options.CzasPrzypomnienia) {
      continue;
    }
    for (const TKanal& p : model.Programy.Kanaly) {
      if (p.Id == n.Program && p.NaZywo && p.Id != m_OstatniPrzypomnianyProgram) {
        // The Id prevents two reminders in a row for one programme, and the cleared flag makes
        // further calls return at once while it stays false.
        m_OstatniPrzypomnianyProgram = p.Id;
        m_PrzypomnienieMozliwe = false;
        return Reminder{n.Start.left(5), p.Nazwa, p.Ned, p.Autor, p.Id};
      }
    }
  }
  return std::nullopt;
}
