// eterofon-soakbench PLAYLIST_URL [SECONDS]: the player (PlaybackController
// with the real engine) plays PLAYLIST_URL for SECONDS (default 600) and
// samples its own resident memory, open descriptors and threads every 10 s.
// At the end it checks, on each minute's largest figures, that the last minute's
// memory is within 5 % of the second minute's and that descriptors and
// threads did not grow; exit status 1 when they did.
#include "core/rejestr.h"
#include "platform/audio/engine.h"
#include "playback/playbackcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One reading of the process. The per-minute list reuses the type: there the three figures hold
// the minute's largest values, while second and playing stay those of its first sample.
struct Sample {
  int second = 0;
  qint64 rssKb = 0;
  int descriptors = 0;
  int threads = 0;
  bool playing = false;
};

// Finds the line that starts with the name and a colon, so a longer name with the same beginning
// does not match, and takes the first word after it: "VmRSS:    51234 kB" gives 51234. Returns -1
// when the file cannot be opened or has no such line.
qint64 statusValue(const QByteArray& name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(name + ':'))
      return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// QDir::System is needed for /proc/self/fd, where sockets and pipes appear as links to no real
// file and would otherwise be left out of the count.
int entries(const QString& folder) {
  return static_cast<int>(
      QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: eterofon-soakbench PLAYLIST_URL [SECONDS]\n");
    return 2;
  }
  // Text that is not a number gives 0, so the run then stops at its first sample and ends with the
  // message about 3 minutes.
  const int seconds = args.size() > 2 ? args.at(2).toInt() : 600;
  QTemporaryDir home;
  // Has to come before the two settings below are written, so that code following the XDG
  // convention finds the temporary folder instead of the user's own configuration.
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  ZapiszTekst(QStringLiteral("Eterofon"), QStringLiteral("UrlStrumien"), args.at(1));
  ZapiszLiczbe(QStringLiteral("Eterofon"), QStringLiteral("PokazujDymki"), 0);

  PlaybackTexts texts;
  texts.nazwaProgramu = QStringLiteral("Eterofon");
  texts.kluczUstawien = QStringLiteral("Eterofon");
  texts.adresListyOdtwarzania = args.at(1);
  texts.adresSerwisu = QStringLiteral("http://127.0.0.1:1/");
  texts.nazwaAgenta = QStringLiteral("Eterofon");
  texts.agentSieciowy = QStringLiteral("Eterofon soak");
  texts.wersja = QStringLiteral("1.0.0.0");
  auto engine = std::make_shared<audio::Engine>();
  PlaybackController player(engine, texts);
  // A constant yes keeps the run independent of what the system reports about its connection.
  player.setConnectivityCheck([] { return true; });
  int titles = 0;
  QObject::connect(&player, &PlaybackController::scrollingText, &app, [&titles] { ++titles; });

  std::vector<Sample> samples;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
    Sample s;
    // Counted from the samples, not read from a clock: the first is 10, the sixth 60, even if the
    // timer fires late.
    s.second = static_cast<int>(samples.size() + 1) * 10;
    s.rssKb = statusValue("VmRSS");
    s.descriptors = entries(QStringLiteral("/proc/self/fd"));
    s.threads = entries(QStringLiteral("/proc/self/task"));
    s.playing = player.Odtwarzanie();
    samples.push_back(s);
    std::printf("%4d s  rss %6lld kB  fds %3d  threads %3d  %s  titles %d\n", s.second,
                static_cast<long long>(s.rssKb), s.descriptors, s.threads, s.playing ? "playing" : "-",
                titles);
    std::fflush(stdout);
    // Tested only when a sample is taken, so a length of 175 stops at 180.
    if (s.second >= seconds)
      app.quit();
  });
  sampler.start(10000);
  player.PrzelaczOdtwarzanie();
  app.exec();
  player.shutdown();

  // Per minute: the largest figures of its samples (a sample taken while
  // the player reconnects has one connection fewer).
  std::vector<Sample> minutes;
  for (const Sample& s : samples) {
    // The samples at 10, 70, 130 s and so on open a new minute, so 10 to 60 form the first. As the
    // first sample is at 10, the list is never empty when back() is called.
    if ((s.second - 10) % 60 == 0)
      minutes.push_back(s);
    Sample& m = minutes.back();
    m.rssKb = std::max(m.rssKb, s.rssKb);
    m.descriptors = std::max(m.descriptors, s.descriptors);
    m.threads = std::max(m.threads, s.threads);
  }
  // With only two minutes the last would be the second itself, compared with its own figures.
  if (minutes.size() < 3) {
    std::fprintf(stderr, "soak: run at least 3 minutes\n");
    return 2;
  }
  const Sample& second = minutes.at(1);
  const Sample& last = minutes.back();
  // Signed percentage: from 50000 kB to 52000 kB is +4.0.
  const double growth =
      100.0 * static_cast<double>(last.rssKb - second.rssKb) / static_cast<double>(second.rssKb);
  std::printf("minute 2: rss %lld kB, fds %d, threads %d\n", static_cast<long long>(second.rssKb),
              second.descriptors, second.threads);
  std::printf("minute %zu: rss %lld kB (%+.1f %%), fds %d, threads %d\n", minutes.size(),
              static_cast<long long>(last.rssKb), growth, last.descriptors, last.threads);
  // Memory may move 5 % either way, so a larger fall fails too; descriptors and threads may fall,
  // but one more than in minute 2 fails.
  const bool ok = growth <= 5.0 && growth >= -5.0 && last.descriptors <= second.descriptors &&
                  last.threads <= second.threads;
  std::printf("%s\n", ok ? "soak: flat" : "soak: GROWTH");
  return ok ? 0 : 1;
}
