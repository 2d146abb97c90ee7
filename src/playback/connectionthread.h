#pragma once
// Owner of the one connection thread: starts a body on a new thread and, when
// it goes away, waits a short while for the body to end, then lets it finish
// on its own (the body holds shared ownership of everything it uses), so
// quitting never hangs on the network.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

class ConnectionThread {
public:
  ConnectionThread() = default;
  ~ConnectionThread() { finish(std::chrono::milliseconds(1000)); }
  ConnectionThread(const ConnectionThread&) = delete;
  ConnectionThread& operator=(const ConnectionThread&) = delete;

  // Main thread. The previous body must have ended or be about to (it posts
  // its last report as its last act).
  void start(std::function<void()> body) {
    finish(std::chrono::milliseconds(1000));
    std::promise<void> ended;
    m_ended = ended.get_future();
    m_thread = std::thread([body = std::move(body), ended = std::move(ended)]() mutable {
      body();
      ended.set_value();
    });
  }

  // Waits up to `limit` for the body to end; detaches it after that.
  void finish(std::chrono::milliseconds limit) {
    if (!m_thread.joinable())
      return;
    if (m_ended.wait_for(limit) == std::future_status::ready)
      m_thread.join();
    else
      m_thread.detach();
  }

private:
  std::thread m_thread;
  std::future<void> m_ended;
};
