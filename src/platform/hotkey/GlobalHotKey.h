#pragma once
// The program's global hot key Ctrl+Alt+F12. On X11 it is a passive key grab
// on the root window (with the NumLock and CapsLock variants, so the key works
// whatever the lock state), and the key press reaches us through a native
// event filter on the main thread. Without an X server (Wayland) it is asked
// of the desktop portal instead (PortalShortcut), which answers later.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <vector>

class PortalShortcut;

class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  enum class Result {
    Registered,
    Taken,            // another client holds the combination
    ServerSwallowed,  // the X server uses it to switch virtual terminals
    Pending,          // no X display: the desktop portal is asked; refused() tells a no
  };

  // Needs a QGuiApplication. Registers nothing yet.
  explicit GlobalHotKey(QObject* parent = nullptr);
  ~GlobalHotKey() override;

  // Grabs Ctrl+Alt+F12. Anything but Registered or Pending leaves nothing
  // grabbed.
  Result registerKey();
  // Releases the grab or the portal's shortcut; safe to call when nothing
  // is held.
  void unregisterKey();
  bool isRegistered() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
  // Ctrl+Alt+F12 was pressed (once per press; auto-repeat is ignored).
  void activated();
  // The desktop portal would not bind the key (after Pending).
  void refused();

private:
  struct Grab {
    std::uint8_t keycode;
    std::uint16_t modifiers;
  };

  std::vector<Grab> m_grabs;
  PortalShortcut* m_portal = nullptr;  // a child; asked only without an X display
  std::uint16_t m_required = 0;        // Ctrl plus the Alt modifier
  std::uint32_t m_lastReleaseTime = 0;
};
