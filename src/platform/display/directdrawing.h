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
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

namespace platform {

// Pixels of a Format_RGB32 image in memory the X server can read in place
// (shared memory), for frames put many times a second: putShared() sends
// only a request, not the pixels.
class SharedImage {
public:
  // Null when no shared memory can be made.
  static std::unique_ptr<SharedImage> create(QSize size);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // A new image over the shared pixels, no copy: what is painted into it
  // lands in the shared memory. It must not outlive this object.
  QImage image() const;
  QSize size() const { return m_size; }
  int segment() const { return m_segment; }
  // Tells images apart for as long as the program runs.
  quint64 serial() const { return m_serial; }

private:
  SharedImage(int segment, void* address, QSize size);

  int m_segment;
  void* m_address;
  QSize m_size;
  quint64 m_serial;
};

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
  // Like putImage() for a shared image, whose pixels the server reads in
  // place, at the latest before the next sync() or waitUntilRead() of it
  // returns: until then they must stay as they are. False when the server
  // cannot read them (another machine, say): putImage() them then.
  bool putShared(const SharedImage& image, const QRect& part, const QPoint& to);
  // Waits until the server has read what putShared() sent of `image`.
  void waitUntilRead(const SharedImage& image);
  // The pixels of `area` moved by (dx, dy) inside the window.
  void copyArea(const QRect& area, int dx, int dy);
  // Sends what is queued. False once the connection has failed.
  bool flush();
  // Sends what is queued and waits until the server has done it. False once
  // the connection has failed.
  bool sync();

private:
  struct Connection;
  explicit DirectDrawing(std::unique_ptr<Connection> connection);

  // A shared image as this connection's server knows it.
  struct Attachment {
    quint32 segment = 0;      // the server's name for it; 0 when it cannot read it
    bool pending = false;     // a put of it may not have been read yet
    unsigned int marker = 0;  // the request after that put, whose reply says it was
  };

  std::unique_ptr<Connection> m_connection;
  std::vector<quint32> m_rows;             // a part's rows, packed, when the image's rows are wider
  std::map<quint64, Attachment> m_shared;  // by the images' serials
};

}  // namespace platform
