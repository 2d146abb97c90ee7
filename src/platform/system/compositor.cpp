/*
 * Decides first by the Qt platform in use, and without a GUI application by the environment. Where
 * X11 is concerned it opens a short-lived connection of its own and asks whether the compositing
 * selection of the default screen has an owner. A failure on the way counts as no compositor.
 */
#include "platform/system/compositor.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// An xcb connection has to be disconnected even when it reports an error, so the deleter makes no
// distinction.
struct XcbConnectionDeleter {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbConnectionDeleter>;

// Screen 0 asks for "_NET_WM_CM_S0". The 1 passed to xcb_intern_atom means "only if it exists", so
// the question does not create the atom. Replies belong to the caller and are freed here.
bool selectionHasOwner(xcb_connection_t* connection, int screen) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str()),
      nullptr);
  if (atom == nullptr) {
    return false;
  }
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) {
    return false;  // nobody ever created the atom, so nobody owns it
  }
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (owner == nullptr) {
    return false;
  }
  const bool owned = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return owned;
}

bool x11CompositorRunning() {
  int screen = 0;
  XcbConnection connection(xcb_connect(nullptr, &screen));
  if (xcb_connection_has_error(connection.get()) != 0) {
    return false;
  }
  return selectionHasOwner(connection.get(), screen);
}

}  // namespace

bool compositingManagerRunning() {
  // The cast also fails for a plain QCoreApplication, which has no platform name to ask for.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(u"wayland")) {
      return true;
    }
    if (platform != u"xcb") {
      return false;  // offscreen, minimal, vnc...: nothing draws shadows
    }
    return x11CompositorRunning();
  }
  // DISPLAY goes first: with both variables set, the X server's answer decides.
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    return x11CompositorRunning();
  }
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
