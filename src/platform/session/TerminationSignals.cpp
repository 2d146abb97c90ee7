/*
 * Carries a signal out of handler context through a pipe: onSignal writes one byte, the socket
 * notifier wakes the event loop, and readPipe emits. The pipe is opened before the handlers go in,
 * and the default handlers return before it is closed.
 */
#include "platform/session/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// Written once by the constructor before the handlers are installed, read by
// the handlers (any thread) until the destructor has put the defaults back.
int g_pipe[2] = {-1, -1};

void onSignal(int signalNumber) {
  // write may change errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
  // Non-blocking, so a full pipe cannot stall the handler and readPipe's loop ends once the pipe
  // is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals)
    ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  for (int s : kSignals)
    ::signal(s, SIG_DFL);
  delete m_notifier;
  for (int& fd : g_pipe) {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::readPipe() {
  unsigned char byte = 0;
  while (::read(g_pipe[0], &byte, 1) == 1)
    Q_EMIT terminationRequested(byte);
}
