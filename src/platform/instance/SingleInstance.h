#pragma once
// One running copy per user: an exclusive lock on a file in the user's
// runtime folder, held for the life of the process. The kernel drops the lock
// when the process ends in any way, so a killed copy never blocks the next.

#include <QString>

class SingleInstance {
public:
  // Takes the lock named `name`; isFirst() tells whether it was free.
  explicit SingleInstance(const QString& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when no other process of this user holds the lock. Also true when
  // the lock file cannot be made at all: a broken runtime folder must not
  // keep the program from starting.
  bool isFirst() const { return m_first; }

  // Where the lock of `name` lives: $XDG_RUNTIME_DIR/<name>, or, without a
  // runtime folder, <name>.lock in the user's private folder of that name
  // ($XDG_CACHE_HOME/<name>, mode 700); empty when there is none.
  static QString lockPath(const QString& name);

private:
  int m_fd = -1;
  bool m_first = true;
};
