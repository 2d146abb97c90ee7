/*
 * Packets pass by pointer from push to pop under one mutex, while two byte counters decide when
 * the producer must wait. Fullness is tested before a packet is added, so the last one in may
 * carry the buffer past its capacity.
 */
#include "platform/audio/packetqueue.h"

#include "platform/audio/ffmpeg.h"

namespace audio {

PacketQueue::~PacketQueue() {
  for (AVPacket* p : m_packets) {
    ff().av_packet_free(&p);
  }
}

bool PacketQueue::push(AVPacket* packet) {
  std::unique_lock lock(m_mutex);
  m_space.wait(lock, [this] { return m_aborted || buffered() < m_capacity; });
  if (m_aborted) {
    ff().av_packet_free(&packet);
    return false;
  }
  m_packets.push_back(packet);
  m_downloaded += packet->size;
  m_filled.notify_all();
  return true;
}

AVPacket* PacketQueue::pop() {
  std::lock_guard lock(m_mutex);
  // Null may mean a passing gap or the end; only the source's state tells the caller which.
  if (m_packets.empty()) {
    return nullptr;
  }
  AVPacket* packet = m_packets.front();
  m_packets.pop_front();
  m_consumed += packet->size;
  m_space.notify_one();
  return packet;
}

void PacketQueue::abort() {
  std::lock_guard lock(m_mutex);
  m_aborted = true;
  m_space.notify_all();
  m_filled.notify_all();
}

void PacketQueue::end() {
  std::lock_guard lock(m_mutex);
  m_ended = true;
  m_filled.notify_all();
}

bool PacketQueue::waitForBuffered(std::int64_t bytes, std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // A stream that ended or was aborted stops the wait early, and the result is still judged by the
  // bytes held.
  m_filled.wait_for(lock, timeout, [this, bytes] { return m_aborted || m_ended || buffered() >= bytes; });
  return buffered() >= bytes;
}

}  // namespace audio
