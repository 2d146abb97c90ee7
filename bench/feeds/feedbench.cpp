// The feed scan beside a backtracking engine: the time of firstFeedItem on
// feeds of 0.5 MB and 5 MB (no match, and the match at the very end), and
// the same pattern in QRegularExpression on the 5 MB feed without a match.
// The feeds without a match are timed twice: as they lie in the caches after
// the round before, and read from memory.
//
//   eterofon-feedbench [ROUNDS]   (default 5; the best round is printed)

#include "feeds/feeditem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kPattern =
    "<item>(.*?)<title>(.*?)</title>(.*?)<link>(.*?)</link>(.*?)<description>(.*?)&lt;(.*?)"
    "<guid (.*?)>(.*?)</guid>(.*?)</item>";

// Items that look right but whose description holds no escaped markup, so
// the pattern never completes; optionally one real item at the end.
std::string feed(std::size_t bytes, bool matchAtEnd) {
  const std::string item =
      "<item>\n<title>Rozmowy przy Mikrofonie</title>\n<link>http://127.0.0.1/odcinek</link>\n"
      "<description>Opis odcinka</description>\n<guid isPermaLink=\"false\">1234</guid>\n</item>\n";
  std::string text = "<rss><channel>\n";
  while (text.size() + item.size() < bytes)
    text += item;
  if (matchAtEnd) {
    text +=
        "<item><title>Ostatni</title><link>http://127.0.0.1/o</link><description>&lt;p</description>"
        "<guid isPermaLink=\"false\">99</guid></item>";
  }
  return text + "</channel></rss>\n";
}

// Streams over more memory than the processor's own caches hold, so the
// next scan reads its feed from memory, as a feed that has just been
// downloaded and copied usually is.
void evictCaches() {
  static std::vector<char> sweep(64 << 20);
  for (std::size_t i = 0; i < sweep.size(); i += 64)
    sweep[i] = char(sweep[i] + 1);
}

bool g_cold = false;  // evict before every timed round

double bestMs(int rounds, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    if (g_cold)
      evictCaches();
    QElapsedTimer timer;
    timer.start();
    run();
    best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
  }
  return best;
}

double scanMs(const std::string& text, int rounds, bool expectMatch) {
  return bestMs(rounds, [&] {
    if (firstFeedItem(text).has_value() != expectMatch)
      std::fprintf(stderr, "unexpected result\n");
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string small = feed(500 * 1000, false), large = feed(5 * 1000 * 1000, false);
  const std::string smallEnd = feed(500 * 1000, true), largeEnd = feed(5 * 1000 * 1000, true);

  const double s = scanMs(small, rounds, false), l = scanMs(large, rounds, false);
  const double se = scanMs(smallEnd, rounds, true), le = scanMs(largeEnd, rounds, true);
  std::printf("firstFeedItem, no match:     0.5 MB %9.3f ms   5 MB %9.3f ms   ratio %.1f\n", s, l, l / s);
  g_cold = true;
  const double sc = scanMs(small, rounds, false), lc = scanMs(large, rounds, false);
  g_cold = false;
  std::printf("  the same, caches evicted:  0.5 MB %9.3f ms   5 MB %9.3f ms   ratio %.1f\n", sc, lc, lc / sc);
  std::printf("firstFeedItem, match at end: 0.5 MB %9.3f ms   5 MB %9.3f ms   ratio %.1f\n", se, le, le / se);

  const QRegularExpression re(QString::fromLatin1(kPattern), QRegularExpression::DotMatchesEverythingOption);
  const auto compare = [&](const char* name, const std::string& text, double ours) {
    const QString latin1 = QString::fromLatin1(text.data(), qsizetype(text.size()));
    bool matched = false;
    const double q = bestMs(1, [&] { matched = re.match(latin1).hasMatch(); });
    std::printf("QRegularExpression, %s: %9.3f ms (matched: %s)   ours %9.3f ms, %.1f x faster\n", name, q,
                matched ? "yes" : "no", ours, q / ours);
  };
  compare("5 MB, no match", large, l);
  // Items cut before their guid's end tag: every item can start a match, and
  // a backtracking engine tries every way to split the rest among the groups.
  std::string cut = "<rss>";
  while (cut.size() < 500 * 1000)
    cut += "<item><title>t</title><link>l</link><description>&lt;p</description><guid a=\"1\">1</item>\n";
  compare("0.5 MB, items cut short", cut, scanMs(cut, rounds, false));
  return 0;
}
