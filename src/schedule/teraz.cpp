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
  return start && finish && *start <= second && second <= *finish;
}

}  // namespace

int biezacaAudycja(const QList<TAudycja>& audycje, int second) {
  for (qsizetype i = 0; i < audycje.size(); ++i) {
    if (onAir(audycje[i], second)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

NowAndNext findNowAndNext(const TRamowka& ramowka, const QDateTime& teraz) {
  NowAndNext row;
  const int day = dayNumber(teraz.date());
  const QList<TAudycja>& today = ramowka.Dni[day].Audycje;
  const int c = biezacaAudycja(today, secondOfDay(teraz.time()));
  if (c < 0) {
    return row;
  }
  row.widoczne = true;
  row.terazTytul = Skroc(today[c].Tytul, kTitleLength);
  row.terazPodpowiedz = hint(today[c]);
  const QList<TAudycja>& nextDay = ramowka.Dni[(day + 1) % 7].Audycje;
  const TAudycja* next = c + 1 < today.size() ? &today[c + 1] : nextDay.isEmpty() ? nullptr : &nextDay[0];
  if (next) {
    row.nastepnaGodzina = u' ' + next->Start.left(5) + u' ';
    row.nastepnaTytul = Skroc(next->Tytul, kTitleLength);
    row.nastepnaPodpowiedz = hint(*next);
  }
  return row;
}

std::optional<Przypomnienie> LiveReminders::TerazTimerTimer(const ScheduleModel& model,
                                                            const QDateTime& teraz, bool odtwarzanie,
                                                            const Options& options) {
  if (!m_PrzypomnienieMozliwe || odtwarzanie || !options.wlaczone) {
    return std::nullopt;
  }
  const QList<TAudycja>& today = model.Ramowka.Dni[dayNumber(teraz.date())].Audycje;
  const int now = secondOfDay(teraz.time());
  for (qsizetype i = 0; i + 1 < today.size(); ++i) {
    if (!onAir(today[i], now)) {
      continue;
    }
    const TAudycja& n = today[i + 1];
    const auto nextStart = parseTimeOfDay(n.Start);
    if (!nextStart || now < *nextStart - options.czasPrzypomnienia) {
      continue;
    }
    for (const TKanal& p : model.Programy.Kanaly) {
      if (p.Id == n.Program && p.NaZywo && p.Id != m_OstatniPrzypomnianyProgram) {
        m_OstatniPrzypomnianyProgram = p.Id;
        m_PrzypomnienieMozliwe = false;
        return Przypomnienie{n.Start.left(5), p.Nazwa, p.Ned, p.Autor, p.Id};
      }
    }
  }
  return std::nullopt;
}
