// Reads schedule documents of 1 000, 5 000 and 20 000 slots (the largest
// just under the download's size cap) and builds the week from them, beside
// a bare QXmlStreamReader pass over the same bytes in the same run. Prints
// the best of ROUNDS rounds (default 5) in processor time.
//   build/bench/eterofon-schedulebench [ROUNDS]

#include "schedule/odswiezanie.h"
#include "schedule/wczytajramowke.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>

namespace {

QByteArray slot(int second, int programme) {
  char start[16];
  std::snprintf(start, sizeof start, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return QByteArray("<audycja><start>") + start + "</start><finish>23:59:59</finish><title>Audycja " +
         QByteArray::number(programme) +
         "</title><description>Opis audycji &amp; gości.</description><program>" +
         QByteArray::number(programme % 9 + 1) + "</program><link>http://127.0.0.1/#p</link></audycja\n>";
}

// Slots spread over the seven days and the every-day list (one in eight),
// in random order and with repeated starts, so the sort and the merge work.
QByteArray document(int slots) {
  QRandomGenerator random(20261215);
  QList<QByteArray> days(8);
  for (int i = 0; i < slots; ++i) {
    const int day = static_cast<int>(random.bounded(8));
    days[day] += slot(static_cast<int>(random.bounded(86400)), i);
  }
  QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ramowka stacja=\"Zefirada\"><programs>";
  for (int id = 1; id <= 9; ++id)
    doc += "<program id=\"" + QByteArray::number(id) + "\"><name>Program " + QByteArray::number(id) +
           "</name><description>Opis.</description><author>Autor</author><link>http://127.0.0.1/</link>"
           "<ned>Zapowiedź.</ned></program>";
  doc += "</programs><schedule version=\"1.0\">";
  for (int day = 0; day < 7; ++day)
    doc += "<dzien nr=\"" + QByteArray::number(day) + "\">" + days[day] + "</dzien>";
  doc += "<codziennie>" + days[7] + "</codziennie></schedule></ramowka>";
  return doc;
}

// Processor time of the process (user and system, so page faults count),
// not wall time: on a machine shared with other work the wall clock mostly
// measures the scheduler.
double bestMs(int rounds, const std::function<void()>& work) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < rounds; ++i) {
    const std::clock_t start = std::clock();
    work();
    best = std::min(best, static_cast<double>(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf(
      "| slots | bytes | bare QXmlStreamReader | read + build the week | × bare | build / n log n (vs 1 000) "
      "|\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  double base = 0;
  for (const int slots : {1000, 5000, 20000}) {
    const QByteArray doc = document(slots);
    if (doc.size() > ScheduleRefresh::maxDocumentBytes) {
      std::fprintf(stderr, "schedulebench: %d slots are more than a download may hold\n", slots);
      return 1;
    }
    qint64 tokens = 0;
    const double bare = bestMs(rounds, [&] {
      QXmlStreamReader reader(doc);
      while (!reader.atEnd())
        tokens += reader.readNext();
    });
    int days = 0;
    const double build = bestMs(rounds, [&] {
      const auto parsed = WczytajRamowke(doc, QStringLiteral("1.0"), QString());
      days += parsed ? 1 : 0;
    });
    if (days == 0 || tokens == 0) {
      std::fprintf(stderr, "schedulebench: the document of %d slots was not read\n", slots);
      return 1;
    }
    const double perNLogN = build / (slots * std::log2(static_cast<double>(slots)));
    if (base == 0)
      base = perNLogN;
    std::printf("| %d | %lld | %.2f ms | %.2f ms | %.2f | %.2f |\n", slots,
                static_cast<long long>(doc.size()), bare, build, build / bare, perNLogN / base);
  }
  return 0;
}
