#pragma once
// Drawing into a window from a thread of its own, through a connection of
// its own to the X server: for small animations that would otherwise wake
// the GUI thread for every frame and go through the toolkit's buffer.
//
// Requests queue up until flush(). Requests on different connections are
// not ordered against each other: before the toolkit paints an area that is
// drawn here too, call sync() here (after it, everything sent so far is on
// the screen), and after the toolkit has painted it, assume the area holds
// the toolkit's pixels. The window must outlive the object.
//
// One thread uses an object at a time; sync() may come from another thread
// while the drawing thread is idle.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace platform {

class DirectDrawing {
public:
  // A connection for drawing into the native window `window`, on the display
  // the program's windows are on. Null when the program is not shown
  // through X11, the window's pixels are not 32-bit 0x00RRGGBB words in the
  // machine's byte order, or the connection fails: the caller paints through
  // the toolkit then.
  static std::unique_ptr<DirectDrawing> open(quintptr window);
  ~DirectDrawing();
  DirectDrawing(const DirectDrawing&) = delete;
  DirectDrawing& operator=(const DirectDrawing&) = delete;

  // `part` of `image` (Format_RGB32 or ARGB32, device pixel ratio 1) to
  // `to` in the window's coordinates; `part` is clipped to the image.
  void putImage(const QImage& image, const QRect& part, const QPoint& to);
  // An off-screen picture of the window's depth in the server, held by this
  // connection: for an animation drawn from its own earlier pixels, which a
  // window that is partly covered or not yet repainted by the toolkit does
  // not keep. Drawn into and copied to the window with the calls below; 0
  // when it cannot be made. Freed with the connection or by freePixmap().
  quint32 createPixmap(const QSize& size);
  void freePixmap(quint32 pixmap);
  void putImage(quint32 pixmap, const QImage& image, const QRect& part, const QPoint& to);
  void copyArea(quint32 pixmap, const QRect& area, int dx, int dy);
  // `area` of `pixmap` to `to` in the window.
  void copyToWindow(quint32 pixmap, const QRect& area, const QPoint& to);

  // Sends what is queued. False once the connection has failed.
  bool flush();
  // Sends what is queued and waits until the server has done it. False once
  // the connection has failed.
  bool sync();

private:
  struct Connection;
  void putImageInto(quint32 drawable, const QImage& image, const QRect& part, const QPoint& to);
  void copy(quint32 from, quint32 to, const QRect& area, const QPoint& target);
  explicit DirectDrawing(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> m_connection;
  std::vector<quint32> m_rows;  // a part's rows, packed, when the image's rows are wider
};

// Sends what the toolkit's own connection to the X server has queued and
// waits until the server has done it: after it, whatever the toolkit painted
// is on the screen and a drawing connection's requests come after it. False
// when the program is not shown through X11.
bool syncToolkitDisplay();

}  // namespace platform
