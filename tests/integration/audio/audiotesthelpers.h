#pragma once
// Shared by the engine's integration tests: our scripted server as a child
// process, WAV reading and a frequency estimate.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include "platform/audio/engine.h"

#include <cmath>
#include <cstring>
#include <vector>

// eterofon-testserver on a free port of 127.0.0.1, for the life of the object.
class TestServerProcess {
public:
  bool start(const QStringList& arguments = {}) {
    m_process.setProgram(qEnvironmentVariable("ETEROFON_BIN_DIR") + QStringLiteral("/eterofon-testserver"));
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
      return false;
    }
    while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {}
    const QByteArray line = m_process.readLine().trimmed();
    m_port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
    return m_port > 0;
  }
  ~TestServerProcess() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  QString url(const QString& scenario, const QString& scheme = QStringLiteral("http")) const {
    return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(m_port).arg(scenario);
  }

private:
  QProcess m_process;
  int m_port = 0;
};

// Whether the stream's buffer is filled above `percent`, as the player waits
// for it before playing.
inline bool bufferAbove(const audio::Engine& engine, audio::StreamHandle h, int percent) {
  const audio::BufferFill f = engine.bufferFill(h);
  return f.end > 0 && (f.downloaded - f.consumed) * 100 / f.end > percent;
}

// Left channel of a 16-bit stereo WAV, as floats; empty when unreadable.
inline std::vector<float> readWavLeft(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  const QByteArray data = file.readAll();
  std::vector<float> out;
  for (qsizetype i = 44; i + 4 <= data.size(); i += 4) {
    std::int16_t s = 0;
    std::memcpy(&s, data.constData() + i, 2);
    out.push_back(static_cast<float>(s) / 32768.0f);
  }
  return out;
}

// Frequency from the rising zero crossings of `samples` (44100 Hz).
inline double zeroCrossingFrequency(const std::vector<float>& samples) {
  int rising = 0;
  int first = -1;
  int last = -1;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
      first = first < 0 ? static_cast<int>(i) : first;
      last = static_cast<int>(i);
      ++rising;
    }
  }
  return rising < 2 ? 0.0 : (rising - 1) * 44100.0 / (last - first);
}

inline float rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) {
    sum += static_cast<double>(s) * s;
  }
  return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}
