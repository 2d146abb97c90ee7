#include "platform/display/directdrawing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>

#include <X11/Xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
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
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) {
    return false;
  }
  ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!geometry || !attributes || geometry->depth != 24) {
    return false;
  }
  bool wordPerPixel = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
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
  xcb_create_gc(c->connection, c->gc, c->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  c->maxRequestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c->connection)) * 4;
  if (c->failed() || c->maxRequestBytes <= kHeaderBytes) {
    return nullptr;
  }
  return std::unique_ptr<DirectDrawing>(new DirectDrawing(std::move(c)));
}

std::unique_ptr<SharedImage> SharedImage::create(QSize size) {
  if (size.isEmpty()) {
    return nullptr;
  }
  const auto bytes = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
  const int segment = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment < 0) {
    return nullptr;
  }
  void* address = shmat(segment, nullptr, 0);
  // Marked for removal at once: it goes when the last process detaches,
  // even if this one ends abruptly. Linux still lets the X server attach.
  shmctl(segment, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) {
    return nullptr;
  }
  return std::unique_ptr<SharedImage>(new SharedImage(segment, address, size));
}

SharedImage::SharedImage(int segment, void* address, QSize size)
    : m_segment(segment),
      m_address(address),
      m_size(size) {
  static std::atomic<quint64> serials{0};
  m_serial = ++serials;
}

SharedImage::~SharedImage() {
  shmdt(m_address);
}

QImage SharedImage::image() const {
  return QImage(static_cast<uchar*>(m_address), m_size.width(), m_size.height(), m_size.width() * 4,
                QImage::Format_RGB32);
}

DirectDrawing::DirectDrawing(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {}

DirectDrawing::~DirectDrawing() {
  if (!m_connection->failed()) {
    for (const auto& [serial, attachment] : m_shared) {
      if (attachment.segment != 0) {
        xcb_shm_detach(m_connection->connection, attachment.segment);
      }
    }
    xcb_free_gc(m_connection->connection, m_connection->gc);
    xcb_flush(m_connection->connection);
  }
}

void DirectDrawing::putImage(const QImage& image, const QRect& part, const QPoint& to) {
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return;
  }
  const QRect source = part & image.rect();
  if (source.isEmpty()) {
    return;
  }
  const QPoint target = to + (source.topLeft() - part.topLeft());
  const auto width = static_cast<std::size_t>(source.width());
  const std::size_t rowBytes = width * 4;
  // Whole rows of the image go as they are; a narrower part is packed.
  const bool packed = static_cast<std::size_t>(image.bytesPerLine()) != rowBytes;
  const int band =
      static_cast<int>(std::max<std::size_t>(1, (m_connection->maxRequestBytes - kHeaderBytes) / rowBytes));
  for (int top = 0; top < source.height(); top += band) {
    const int rows = std::min(band, source.height() - top);
    const int y = source.top() + top;
    const std::uint8_t* data = image.constScanLine(y) + static_cast<std::size_t>(source.left()) * 4;
    if (packed) {
      m_rows.resize(width * rows);
      for (int r = 0; r < rows; ++r) {
        std::memcpy(m_rows.data() + width * r,
                    image.constScanLine(y + r) + static_cast<std::size_t>(source.left()) * 4, rowBytes);
      }
      data = reinterpret_cast<const std::uint8_t*>(m_rows.data());
    }
    xcb_put_image(m_connection->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->window, m_connection->gc,
                  static_cast<std::uint16_t>(source.width()), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(target.x()), static_cast<std::int16_t>(target.y() + top), 0, 24,
                  static_cast<std::uint32_t>(rowBytes * rows), data);
  }
}

bool DirectDrawing::putShared(const SharedImage& shared, const QRect& part, const QPoint& to) {
  xcb_connection_t* c = m_connection->connection;
  auto found = m_shared.find(shared.serial());
  if (found == m_shared.end()) {
    Attachment attachment;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (extension != nullptr && extension->present != 0) {
      const xcb_shm_seg_t segment = xcb_generate_id(c);
      ReplyPtr<xcb_generic_error_t> error(xcb_request_check(
          c, xcb_shm_attach_checked(c, segment, static_cast<std::uint32_t>(shared.segment()), 1)));
      attachment.segment = error ? 0 : segment;
    }
    found = m_shared.emplace(shared.serial(), attachment).first;
  }
  Attachment& attachment = found->second;
  const QSize size = shared.size();
  const QRect source = part & QRect(QPoint(0, 0), size);
  if (attachment.segment == 0) {
    return false;
  }
  if (source.isEmpty()) {
    return true;
  }
  const QPoint target = to + (source.topLeft() - part.topLeft());
  xcb_shm_put_image(c, m_connection->window, m_connection->gc, static_cast<std::uint16_t>(size.width()),
                    static_cast<std::uint16_t>(size.height()), static_cast<std::uint16_t>(source.x()),
                    static_cast<std::uint16_t>(source.y()), static_cast<std::uint16_t>(source.width()),
                    static_cast<std::uint16_t>(source.height()), static_cast<std::int16_t>(target.x()),
                    static_cast<std::int16_t>(target.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                    attachment.segment, 0);
  attachment.marker = xcb_get_input_focus(c).sequence;
  attachment.pending = true;
  return true;
}

void DirectDrawing::waitUntilRead(const SharedImage& shared) {
  const auto found = m_shared.find(shared.serial());
  if (found == m_shared.end() || !found->second.pending) {
    return;
  }
  found->second.pending = false;
  // Requests are done in order: the reply to the one after the put means
  // the put is done.
  ReplyPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(
      m_connection->connection, xcb_get_input_focus_cookie_t{found->second.marker}, nullptr));
}

void DirectDrawing::copyArea(const QRect& area, int dx, int dy) {
  if (area.isEmpty()) {
    return;
  }
  xcb_copy_area(m_connection->connection, m_connection->window, m_connection->window, m_connection->gc,
                static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                static_cast<std::int16_t>(area.x() + dx), static_cast<std::int16_t>(area.y() + dy),
                static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()));
}

bool DirectDrawing::flush() {
  m_connection->dropEvents();
  return xcb_flush(m_connection->connection) > 0 && !m_connection->failed();
}

bool DirectDrawing::sync() {
  xcb_connection_t* c = m_connection->connection;
  ReplyPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  m_connection->dropEvents();
  return reply != nullptr && !m_connection->failed();
}

}  // namespace platform
