#pragma once
// The network buffer of one stream: compressed packets between the demux
// thread (producer) and the mixer's thread (consumer), bounded in bytes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct AVPacket;

namespace audio {

class PacketQueue {
public:
  ~PacketQueue();
  void setCapacity(std::int64_t bytes) { m_capacity = bytes; }
  std::int64_t capacity() const { return m_capacity; }

  // Producer: waits while the buffer is full; false when aborted (the packet
  // is then freed here).
  bool push(AVPacket* packet);
  // Consumer: the next packet or null, never waits. The caller frees it.
  AVPacket* pop();
  void abort();  // any thread
  void end();    // producer: nothing more will come
  // Any thread: waits until at least `bytes` are buffered, nothing more can
  // come, or `timeout` has passed; true when the bytes are there.
  bool waitForBuffered(std::int64_t bytes, std::chrono::milliseconds timeout);

  std::int64_t downloaded() const { return m_downloaded; }
  std::int64_t consumed() const { return m_consumed; }
  std::int64_t buffered() const { return m_downloaded - m_consumed; }

private:
  std::mutex m_mutex;
  std::condition_variable m_space;
  std::condition_variable m_filled;
  std::deque<AVPacket*> m_packets;                   // guarded by m_mutex
  bool m_aborted = false;                            // guarded by m_mutex
  bool m_ended = false;                              // guarded by m_mutex; written by the producer
  std::atomic<std::int64_t> m_capacity{256 * 1024};  // set before the threads start
  std::atomic<std::int64_t> m_downloaded{0};         // written by the producer
  std::atomic<std::int64_t> m_consumed{0};           // written by the consumer
};

}  // namespace audio
