// libFuzzer target for the schedule document: any bytes either are refused
// as not well-formed or give a model that keeps the week's invariants.
#include "schedule/wczytajramowke.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<ScheduleParse> parse =
      WczytajRamowke(bytes, QStringLiteral("1.0"), QStringLiteral("1,20:00:00"));
  if (!parse) {
    return 0;
  }
  for (const TDzien& day : parse->model.Ramowka.Dni) {
    const QList<TAudycja>& list = day.Audycje;
    for (qsizetype i = 0; i + 1 < list.size(); ++i) {
      const bool ordered = !(list[i + 1].Start < list[i].Start);
      const bool ends =
          parse->outcome != ScheduleParse::Outcome::Complete || list[i].Koniec == list[i + 1].Start;
      if (!ordered && parse->outcome == ScheduleParse::Outcome::Complete) {
        std::abort();
      }
      if (!ends) {
        std::abort();
      }
    }
  }
  return 0;
}
