/*
 * Registers the hot key by one of two routes and reports presses through a single signal. With an
 * X connection, registerKey() turns keysyms into keycodes and modifier bits, grabs each
 * combination and lists it in m_grabs; nativeEventFilter() matches incoming key events against
 * that list, and unregisterKey() empties it. Without a connection the work goes to the portal
 * object, whose signals are passed on, and m_grabs stays empty.
 */
#include "platform/hotkey/GlobalHotKey.h"

#include "platform/hotkey/portalshortcut.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

struct KeySymbolsDeleter {
  void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// For replies, errors and keycode lists from xcb, which the caller must release with free().
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// Null without an application object or when Qt runs on another platform than xcb; registerKey()
// takes that as the sign to use the portal.
xcb_connection_t* x11Connection() {
  auto* app = qGuiApp;
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
    return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// One keysym can sit on several keys, so all its keycodes are returned; empty when no key produces
// it.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* syms, xcb_keysym_t sym) {
  std::vector<xcb_keycode_t> codes;
  std::unique_ptr<xcb_keycode_t, FreeDeleter> list(xcb_key_symbols_get_keycode(syms, sym));
  for (const xcb_keycode_t* k = list.get(); k && *k != XCB_NO_SYMBOL; ++k)
    codes.push_back(*k);
  return codes;
}

// The modifier bit (Mod1…Mod5) that the modifier map gives to one of the
// keys producing `sym`; 0 when none does.
std::uint16_t modifierOf(xcb_connection_t* c, xcb_key_symbols_t* syms, xcb_keysym_t sym) {
  const std::vector<xcb_keycode_t> codes = keycodesOf(syms, sym);
  std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeDeleter> map(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!map)
    return 0;
  const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(map.get());
  const int perModifier = map->keycodes_per_modifier;
  // The map is eight rows of perModifier keycodes, in the order Shift, Lock, Control, Mod1 to
  // Mod5. A key found in row 3 gives 1 << 3 = 8, the Mod1 bit. Unused slots hold 0 and are
  // skipped.
  for (int mod = 0; mod < 8; ++mod) {
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t k = keys[mod * perModifier + i];
      if (k != 0 && std::find(codes.begin(), codes.end(), k) != codes.end())
        return static_cast<std::uint16_t>(1u << mod);
    }
  }
  return 0;
}

// With the server's keys on, the Ctrl+Alt level of F12 switches to virtual
// terminal 12 inside the server: the grab succeeds but no press ever arrives.
bool switchesTerminal(xcb_key_symbols_t* syms, xcb_keycode_t keycode) {
  for (int col = 0; col < 16; ++col) {
    if (xcb_key_symbols_get_keysym(syms, keycode, col) == XF86XK_Switch_VT_12)
      return true;
  }
  return false;
}

}  // namespace

GlobalHotKey::GlobalHotKey(QObject* parent)
    : QObject(parent),
      m_portal(new PortalShortcut(this)) {
  if (qGuiApp)
    qGuiApp->installNativeEventFilter(this);
  connect(m_portal, &PortalShortcut::activated, this, &GlobalHotKey::activated);
  connect(m_portal, &PortalShortcut::refused, this, &GlobalHotKey::refused);
}

// Stays false after a Pending result until the portal has confirmed the binding.
bool GlobalHotKey::isRegistered() const {
  return !m_grabs.empty() || m_portal->isBound();
}

GlobalHotKey::~GlobalHotKey() {
  unregisterKey();
  if (qGuiApp)
    qGuiApp->removeNativeEventFilter(this);
}

GlobalHotKey::Result GlobalHotKey::registerKey() {
  // Starts from nothing held, so a repeated call cannot pile up grabs or leave a portal session
  // open.
  unregisterKey();
  xcb_connection_t* c = x11Connection();
  if (!c) {
    m_portal->bind();
    return Result::Pending;
  }
  KeySymbols syms(xcb_key_symbols_alloc(c));
  const std::vector<xcb_keycode_t> keys = keycodesOf(syms.get(), XK_F12);
  // Taken also covers a keyboard layout on which no key produces F12.
  if (keys.empty())
    return Result::Taken;
  for (xcb_keycode_t k : keys) {
    if (switchesTerminal(syms.get(), k))
      return Result::ServerSwallowed;
  }

  std::uint16_t alt = modifierOf(c, syms.get(), XK_Alt_L);
  if (!alt)
    alt = XCB_MOD_MASK_1;
  const std::uint16_t numLock = modifierOf(c, syms.get(), XK_Num_Lock);
  m_required = XCB_MOD_MASK_CONTROL | alt;
  // A grab matches the exact modifier state, so each lock state needs its own. If NumLock has no
  // modifier, numLock is 0 and the list becomes 0, Lock, 0, Lock; the check below drops the
  // repeats.
  const std::uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, numLock,
                                    static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)};

  const xcb_window_t root = rootWindow(c);
  std::vector<xcb_void_cookie_t> cookies;
  for (xcb_keycode_t k : keys) {
    for (std::uint16_t extra : variants) {
      const auto mods = static_cast<std::uint16_t>(m_required | extra);
      if (std::any_of(m_grabs.begin(), m_grabs.end(),
                      [&](const Grab& g) { return g.keycode == k && g.modifiers == mods; }))
        continue;
      // The requests go out together and their results are collected afterwards, instead of
      // waiting for the server after each one.
      cookies.push_back(xcb_grab_key_checked(c, 1, root, mods, k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
      m_grabs.push_back({k, mods});
    }
  }
  bool refused = false;
  // No early exit: the error of a checked request is delivered only through its own cookie.
  for (xcb_void_cookie_t cookie : cookies) {
    std::unique_ptr<xcb_generic_error_t, FreeDeleter> error(xcb_request_check(c, cookie));
    if (error)
      refused = true;
  }
  // One refused variant undoes them all, otherwise the key would work only in some lock states.
  if (refused) {
    unregisterKey();
    return Result::Taken;
  }
  return Result::Registered;
}

void GlobalHotKey::unregisterKey() {
  // Comes before the test for grabs, because a portal binding leaves m_grabs empty.
  m_portal->release();
  if (m_grabs.empty())
    return;
  if (xcb_connection_t* c = x11Connection()) {
    const xcb_window_t root = rootWindow(c);
    for (const Grab& g : m_grabs)
      xcb_ungrab_key(c, g.keycode, root, g.modifiers);
    // Ungrab requests wait in xcb's output buffer until it is flushed.
    xcb_flush(c);
  }
  m_grabs.clear();
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (m_grabs.empty() || eventType != "xcb_generic_event_t")
    return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client with SendEvent; the type is in the other
  // seven.
  const std::uint8_t type = event->response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
    return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  // Only the required bits are compared, since the state also carries the locks: Ctrl (4) and Mod1
  // (8) make 12, and with NumLock on Mod2 (16) the state is 28, where 28 & 12 is still 12.
  const bool ours =
      (key->state & m_required) == m_required &&
      std::any_of(m_grabs.begin(), m_grabs.end(), [&](const Grab& g) { return g.keycode == key->detail; });
  if (!ours)
    return false;
  if (type == XCB_KEY_RELEASE) {
    // A repeat releasing and pressing at 5000 is skipped; after the real release at 5030, a press
    // at 5400 counts again.
    m_lastReleaseTime = key->time;
  } else if (key->time != m_lastReleaseTime) {
    // Auto-repeat sends a release and a press with the same time stamp.
    Q_EMIT activated();
  }
  // True keeps Qt from handling the event any further.
  return true;
}
