/*
 * Records the null sink for a moment with parec and reduces the samples to one loudness figure,
 * which heard() and silent() hold against separate limits, so a level from 50 to 200 is neither.
 */
#include "Sound.h"

#include <QProcess>
#include <QTest>

#include <cmath>

namespace e2e {

double soundLevel(int ms) {
  QProcess parec;
  parec.start(QStringLiteral("parec"),
              {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
               qEnvironmentVariable("ETEROFON_PULSE_MONITOR"), QStringLiteral("--format=s16le"),
               QStringLiteral("--channels=1"), QStringLiteral("--rate=8000"), QStringLiteral("--raw")});
  // Measured from the first bytes: connecting to the sound server takes a while.
  if (!parec.waitForStarted() || !QTest::qWaitFor([&] { return parec.bytesAvailable() > 0; }, 3000))
    return -1;
  QTest::qWait(ms);
  parec.terminate();
  parec.waitForFinished();
  const QByteArray raw = parec.readAllStandardOutput();
  if (qEnvironmentVariableIsSet("ETEROFON_TEST_VERBOSE"))
    qInfo("parec: %lld bytes, %s", qlonglong(raw.size()), parec.readAllStandardError().constData());
  const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
  // Two bytes a sample: 700 ms at 8000 Hz gives about 5600 samples, of which the last 4200 are
  // averaged.
  const qsizetype n = raw.size() / 2;
  double sum = 0;
  for (qsizetype i = n / 4; i < n; ++i)  // the first quarter may predate the wait
    sum += double(samples[i]) * samples[i];
  return n ? std::sqrt(sum / double(n - n / 4)) : -1;
}

bool heard() {
  for (int i = 0; i < 4; ++i)
    if (soundLevel() > 200)
      return true;
  return false;
}

bool silent() {
  const double level = soundLevel();
  // A failed recording (-1) must not pass for silence.
  return level >= 0 && level < 50;
}

}  // namespace e2e
