// What the caller asks of a stream, and its part of the mix.
#include "platform/audio/stream.h"

#include "platform/audio/audiooutput.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/ffmpeg.h"

namespace audio {
namespace {

constexpr float kRampPerFrame = 1.0f / (0.02f * kRate);  // 20 ms from silence to full

}  // namespace

BufferFill Stream::bufferFill() const {
  BufferFill fill;
  fill.end = m_source == Source::Running ? m_queue.capacity() : -1;
  fill.downloaded = m_queue.downloaded();
  fill.consumed = m_queue.consumed();
  return fill;
}

StreamState Stream::state() const {
  // Read once, since the demux thread may change it between the tests below.
  const Source source = m_source;
  // A failure stays hidden while buffered sound is still playing out; it shows once that has
  // drained, or at once if playback never began.
  if (source == Source::Failed && (m_drained || !m_played)) {
    return StreamState::Failed;
  }
  if (source != Source::Running && m_drained) {
    return StreamState::Ended;
  }
  if (!m_played) {
    return source == Source::Ended && m_queue.buffered() == 0 ? StreamState::Ended : StreamState::Connecting;
  }
  if (!m_playing) {
    return StreamState::Paused;
  }
  return m_stalled ? StreamState::Stalled : StreamState::Playing;
}

QStringList Stream::headers() const {
  return m_headers;
}

QByteArray Stream::metadata() const {
  std::lock_guard lock(m_metaMutex);
  return m_metadata;
}

void Stream::setMetadataCallback(std::function<void()> callback) {
  std::lock_guard lock(m_metaMutex);
  m_callback = std::move(callback);
}

void Stream::setPlaying(bool playing) {
  if (playing && !m_playing) {
    // Set before m_playing, so a thread that sees the stream playing also finds the ramp request.
    m_restartRamp = true;
    m_played = true;
  }
  m_playing = playing;
}

void Stream::setVolume(float volume) {
  m_volume = std::clamp(volume, 0.0f, 1.0f);
}

bool Stream::fft(int delay, std::array<float, 512>& out) const {
  m_spectrum.compute(delay, out);
  return true;
}

// Decoded frames into m_scratch; the number of frames there.
int Stream::fill(int frames) {
  m_scratch.resize(static_cast<std::size_t>(frames) * kChannels);
  int got = 0;
  while (got < frames) {
    // m_pcmPos counts samples, not frames, and what one call leaves in m_pcm opens the next. With
    // 1152-frame packets and 4410 frames wanted, the fourth packet gives 954 and leaves 198. The
    // first call starts with what was decoded while opening.
    const std::size_t available = (m_pcm.size() - m_pcmPos) / kChannels;
    if (available == 0) {
      m_pcm.clear();
      m_pcmPos = 0;
      AVPacket* packet = m_queue.pop();
      if (!packet) {
        break;
      }
      m_decoder.decode(packet, m_pcm);  // a damaged packet is skipped
      ff().av_packet_free(&packet);
      continue;
    }
    const std::size_t n = std::min<std::size_t>(available, static_cast<std::size_t>(frames - got));
    std::memcpy(m_scratch.data() + static_cast<std::size_t>(got) * kChannels, m_pcm.data() + m_pcmPos,
                n * kChannels * sizeof(float));
    m_pcmPos += n * kChannels;
    got += static_cast<int>(n);
  }
  // The mix and the spectrum read the whole period, so a shortfall becomes silence.
  std::fill(m_scratch.begin() + static_cast<std::ptrdiff_t>(got) * kChannels, m_scratch.end(), 0.0f);
  return got;
}

void Stream::applyGain(float* out, int frames) {
  const float target = m_volume;
  for (int i = 0; i < frames; ++i) {
    // The gain moves one step per frame and carries over between periods, so a volume change does
    // not click; min and max stop it from overshooting and then swinging around the target.
    if (m_gain < target) {
      m_gain = std::min(target, m_gain + kRampPerFrame);
    } else if (m_gain > target) {
      m_gain = std::max(target, m_gain - kRampPerFrame);
    }
    out[2 * i] += m_scratch[static_cast<std::size_t>(2 * i)] * m_gain;
    out[2 * i + 1] += m_scratch[static_cast<std::size_t>(2 * i + 1)] * m_gain;
  }
}

void Stream::mixInto(float* out, int frames) {
  if (m_restartRamp.exchange(false)) {
    m_gain = 0.0f;
  }
  const bool sourceDone = m_source != Source::Running;
  // Once the source is done the buffer can grow no further, so the rest plays however little it
  // is. With a capacity of 256 KiB, a stalled stream otherwise resumes at 64 KiB.
  if (m_stalled && !sourceDone && m_queue.buffered() < m_queue.capacity() / 4) {
    m_scratch.assign(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    // Silence is recorded too, because compute() counts its delay back in frames.
    m_spectrum.append(m_scratch.data(), frames);
    return;  // wait for a quarter of the buffer before sound resumes
  }
  const int got = fill(frames);
  if (got < frames) {
    // Read the source's state before the queue ran dry, so no packet is lost.
    if (sourceDone) {
      // A last, partly filled period does not count as drained; the next call, which gets nothing,
      // sets it.
      m_drained = got == 0 && m_queue.buffered() == 0;
    } else {
      m_stalled = true;
    }
  } else {
    m_stalled = false;
  }
  // Taken before the gain, so the spectrum does not depend on the volume.
  m_spectrum.append(m_scratch.data(), frames);
  applyGain(out, frames);
}

}  // namespace audio
