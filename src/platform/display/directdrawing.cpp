/*
 * Draws images into an X11 window over an xcb connection of its own, beside the toolkit's. open()
 * gives an object only when the window takes 32-bit RGB words as QImage holds them, so drawing
 * needs no pixel conversion. Images go straight to the window, or to a pixmap on the server that
 * can be shifted within itself and copied to the window. The drawing calls report nothing and may
 * wait in a buffer until flush() sends them; sync() also waits for the server to handle them, and
 * both tell whether the connection still works.
 */
#include "platform/display/directdrawing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int kHeaderBytes = 24;  // a PutImage request without its pixels

// The display name of the connection the toolkit uses, or empty when the
// program is not shown through X11.
QByteArray toolkitDisplay() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) {
    return {};
  }
  return QByteArray(XDisplayString(x11->display()));
}

// xcb allocates replies with malloc and leaves them to the caller, so they need free() and not
// delete.
template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// Whether `window`'s pixels are 32-bit words laid out as Format_RGB32 is in
// this machine's memory.
bool takesRgb32(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  // Pixels are sent as raw memory, so the server's image byte order has to equal this machine's,
  // or the colour bytes would be reversed.
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) {
    return false;
  }
  ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  // A null reply means the request failed, for instance because the window is already gone.
  if (!geometry || !attributes || geometry->depth != 24) {
    return false;
  }
  bool wordPerPixel = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    // Depth 24 alone does not settle the size of a pixel: a server may also pack such pixels into
    // 3 bytes.
    wordPerPixel |= it.data->depth == 24 && it.data->bits_per_pixel == 32;
  }
  if (!wordPerPixel) {
    return false;
  }
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen)) {
    for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0;
         xcb_depth_next(&depth)) {
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0;
           xcb_visualtype_next(&visual)) {
        const xcb_visualtype_t* v = visual.data;
        // The window names its visual only by id, so the colour masks have to be looked up in the
        // lists of the screens.
        if (v->visual_id == attributes->visual) {
          return v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xff0000 &&
                 v->green_mask == 0xff00 && v->blue_mask == 0xff;
        }
      }
    }
  }
  return false;
}

}  // namespace

// Owns the connection. xcb_connect returns an object even when it fails, so success is asked of
// failed(), and a failed connection is disconnected like a good one.
struct DirectDrawing::Connection {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  std::size_t maxRequestBytes = 0;

  ~Connection() {
    if (connection != nullptr) {
      xcb_disconnect(connection);
    }
  }
  bool failed() const { return xcb_connection_has_error(connection) != 0; }
  // Errors of requests nobody waits for arrive as events: dropped.
  void dropEvents() const {
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection)) {
      std::free(event);
    }
  }
};

std::unique_ptr<DirectDrawing> DirectDrawing::open(quintptr window) {
  const QByteArray display = toolkitDisplay();
  if (display.isEmpty() || window == 0) {
    return nullptr;
  }
  auto c = std::make_unique<Connection>();
  c->connection = xcb_connect(display.constData(), nullptr);
  c->window = static_cast<xcb_window_t>(window);
  if (c->failed() || !takesRgb32(c->connection, c->window)) {
    return nullptr;
  }
  c->gc = xcb_generate_id(c->connection);
  const quint32 noExposures = 0;
  // With graphics exposures left on, the server would answer each copy with an event that nobody
  // here uses.
  xcb_create_gc(c->connection, c->gc, c->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // The limit is counted in 4-byte units: 65535 units are 262140 bytes.
  c->maxRequestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c->connection)) * 4;
  if (c->failed() || c->maxRequestBytes <= kHeaderBytes) {
    return nullptr;
  }
  return std::unique_ptr<DirectDrawing>(new DirectDrawing(std::move(c)));
}

DirectDrawing::DirectDrawing(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

// Runs while m_connection still exists; the member is destroyed after this body, and that closes
// the connection.
DirectDrawing::~DirectDrawing() {
  if (!m_connection->failed()) {
    xcb_free_gc(m_connection->connection, m_connection->gc);
    xcb_flush(m_connection->connection);
  }
}

void DirectDrawing::putImage(const QImage& image, const QRect& part, const QPoint& to) {
  putImageInto(m_connection->window, image, part, to);
}

void DirectDrawing::putImage(quint32 pixmap, const QImage& image, const QRect& part, const QPoint& to) {
  if (pixmap != 0) {
    putImageInto(pixmap, image, part, to);
  }
}

// Sends the part in horizontal bands, each small enough for one request. An image of another
// format, or a part wholly outside the image, draws nothing.
void DirectDrawing::putImageInto(quint32 drawable, const QImage& image, const QRect& part, const QPoint& to) {
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return;
  }
  const QRect source = part & image.rect();
  if (source.isEmpty()) {
    return;
  }
  // Moves the target by what was clipped off the left and top: a part starting at x = -10 and
  // drawn to x = 100 really starts at image column 0 and lands at 110.
  const QPoint target = to + (source.topLeft() - part.topLeft());
  const auto width = static_cast<std::size_t>(source.width());
  const std::size_t rowBytes = width * 4;
  // Whole rows of the image go as they are; a narrower part is packed.
  const bool packed = static_cast<std::size_t>(image.bytesPerLine()) != rowBytes;
  // Rows that fit in one request. With 262140 bytes and a width of 1920, (262140 - 24) / 7680
  // gives 34, so 100 rows go as 34, 34 and 32.
  const int band =
      static_cast<int>(std::max<std::size_t>(1, (m_connection->maxRequestBytes - kHeaderBytes) / rowBytes));
  for (int top = 0; top < source.height(); top += band) {
    const int rows = std::min(band, source.height() - top);
    const int y = source.top() + top;
    const std::uint8_t* data = image.constScanLine(y) + static_cast<std::size_t>(source.left()) * 4;
    if (packed) {
      // The server expects the rows without gaps, so those of a narrower part are copied together.
      // The buffer can be reused for the next band, as xcb is done with the data when
      // xcb_put_image returns.
      m_rows.resize(width * rows);
      for (int r = 0; r < rows; ++r) {
        std::memcpy(m_rows.data() + width * r,
                    image.constScanLine(y + r) + static_cast<std::size_t>(source.left()) * 4, rowBytes);
      }
      data = reinterpret_cast<const std::uint8_t*>(m_rows.data());
    }
    // The depth must equal that of the drawable. At depth 24 the top byte of each word is ignored,
    // so alpha has no effect and premultiplied colours are shown as they are.
    xcb_put_image(m_connection->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, m_connection->gc,
                  static_cast<std::uint16_t>(source.width()), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(target.x()), static_cast<std::int16_t>(target.y() + top), 0, 24,
                  static_cast<std::uint32_t>(rowBytes * rows), data);
  }
}

// Returns 0 on failure, which the other pixmap methods take as "do nothing". The size limit of
// 32767 keeps positions inside the pixmap within the signed 16-bit coordinates of the drawing
// requests.
quint32 DirectDrawing::createPixmap(const QSize& size) {
  if (size.isEmpty() || size.width() > 0x7fff || size.height() > 0x7fff) {
    return 0;
  }
  xcb_connection_t* c = m_connection->connection;
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  // Checked, so that a refused pixmap is known now rather than as errors
  // of every later drawing.
  const xcb_void_cookie_t cookie =
      xcb_create_pixmap_checked(c, 24, pixmap, m_connection->window, static_cast<std::uint16_t>(size.width()),
                                static_cast<std::uint16_t>(size.height()));
  // Waits for the server's answer, so creating a pixmap costs a round trip, unlike drawing to it.
  if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
    std::free(error);
    return 0;
  }
  return m_connection->failed() ? 0 : pixmap;
}

void DirectDrawing::freePixmap(quint32 pixmap) {
  if (pixmap != 0) {
    xcb_free_pixmap(m_connection->connection, pixmap);
  }
}

// Source and destination may overlap, since the server copies as if through a separate buffer. To
// scroll up by 20 rows, pass the area starting at y = 20 with dy = -20.
void DirectDrawing::copyArea(quint32 pixmap, const QRect& area, int dx, int dy) {
  if (pixmap != 0) {
    copy(pixmap, pixmap, area, area.topLeft() + QPoint(dx, dy));
  }
}

void DirectDrawing::copyToWindow(quint32 pixmap, const QRect& area, const QPoint& to) {
  if (pixmap != 0) {
    copy(pixmap, m_connection->window, area, to);
  }
}

// Coordinates and sizes are narrowed to 16 bits, so callers must keep them within that range.
void DirectDrawing::copy(quint32 from, quint32 to, const QRect& area, const QPoint& target) {
  if (area.isEmpty()) {
    return;
  }
  xcb_copy_area(m_connection->connection, from, to, m_connection->gc, static_cast<std::int16_t>(area.x()),
                static_cast<std::int16_t>(area.y()), static_cast<std::int16_t>(target.x()),
                static_cast<std::int16_t>(target.y()), static_cast<std::uint16_t>(area.width()),
                static_cast<std::uint16_t>(area.height()));
}

bool DirectDrawing::flush() {
  // Emptied regularly, or unread events would pile up in memory for as long as the connection
  // lives.
  m_connection->dropEvents();
  return xcb_flush(m_connection->connection) > 0 && !m_connection->failed();
}

bool DirectDrawing::sync() {
  xcb_connection_t* c = m_connection->connection;
  // The focus itself is of no interest. The server handles the requests of a connection in order,
  // so this reply shows that all those sent before it are done.
  ReplyPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // Done after the wait, because reading the reply may also have brought in errors of earlier
  // requests.
  m_connection->dropEvents();
  return reply != nullptr && !m_connection->failed();
}

// The same round trip on the toolkit's connection. Order holds only within one connection, so this
// makes sure that what the toolkit has sent is handled before requests sent later through
// DirectDrawing. False without an X11 connection or a reply.
bool syncToolkitDisplay() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 == nullptr ? nullptr : x11->connection();
  if (c == nullptr) {
    return false;
  }
  ReplyPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return reply != nullptr;
}

}  // namespace platform
