/*
 * Answers one HTTP request with a scripted reply: a page, a playlist, a redirect, or an MP3 stream
 * that can stall, drop, trickle or carry ICY titles. Incoming bytes gather in readRequest() until
 * the header ends, and start() then picks the branch. startAudio() must run before sendAudio(),
 * since it sets the metadata interval that sendAudio() counts down. Continuous streams send a
 * burst at once and leave the rest to tick(), which works from the same byte counter.
 */
#include "session.h"

#include <algorithm>

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>

namespace {

constexpr qint64 kBurstBytes = 32 * 1024;
constexpr int kTickMs = 50;
constexpr qint64 kBytesPerTick = 16000 * kTickMs / 1000;  // 128 kbit/s
// 3000 / 50 = 60 ticks' worth of audio. tick() compares bytes sent, not ticks, so "drop" ends once
// 32768 + 60 * 800 = 80768 bytes are out.
constexpr int kDropAfterTicks = 3000 / kTickMs;
constexpr int kSoakDropAfterTicks = 60000 / kTickMs;

const QByteArray kHtml =
    "<!DOCTYPE html><html><head><title>Error</title></head>"
    "<body><h1>Service unavailable</h1></body></html>\n";

// Titles the "icy" scenario cycles through: one with ";" and quotes, one in
// ISO-8859-2 (not UTF-8), one in UTF-8.
QByteArray icyTitle(int n) {
  static const QByteArray titles[] = {
      "Artysta - Utw\xc3\xb3r; cz\xc4\x99\xc5\x9b\xc4\x87 2 ';' koniec",
      "Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1",
      "Zefirada - Poranek",
  };
  return titles[n % 3];
}

// An HLS playlist of one segment at `segment`, as written.
QByteArray hlsPlaylist(const QByteArray& segment) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXT-X-MEDIA-SEQUENCE:0\n"
         "#EXTINF:4.0,\n" +
         segment + "\n#EXT-X-ENDLIST\n";
}

}  // namespace

// `mp3` is held by reference, so the caller's array must outlive the session. The socket becomes a
// child of the session, and the session deletes itself on disconnect, which takes the socket with
// it.
Session::Session(QTcpSocket* socket, const QByteArray& mp3, QString defaultScenario, QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_mp3(mp3),
      m_defaultScenario(std::move(defaultScenario)) {
  socket->setParent(this);
  connect(socket, &QTcpSocket::readyRead, this, &Session::readRequest);
  connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
  connect(&m_timer, &QTimer::timeout, this, &Session::tick);
}

void Session::readRequest() {
  // A set scenario means the request was already answered; later bytes are read and thrown away so
  // they do not pile up in the socket.
  if (!m_scenario.isEmpty()) {
    m_socket->readAll();
    return;
  }
  m_request += m_socket->readAll();
  // The header may arrive in pieces, so it is collected until a blank line, with either CRLF or
  // bare LF line ends.
  if (!m_request.contains("\r\n\r\n") && !m_request.contains("\n\n")) {
    return;
  }
  m_wantsMetadata = m_request.toLower().contains("icy-metadata: 1");
  // "GET /end.mp3 HTTP/1.0" gives "end.mp3" and then "end". A path with a query keeps its suffix,
  // because there ".mp3" belongs to the address passed in.
  const QList<QByteArray> words = m_request.left(m_request.indexOf('\n')).split(' ');
  QString path = words.size() > 1 ? QString::fromLatin1(words[1]).mid(1) : QString();
  if (!path.contains(QLatin1Char('?')) && path.endsWith(QLatin1String(".mp3")))
    path.chop(4);  // as an HLS segment's address needs: /end.mp3 is /end
  start(path.isEmpty() ? m_defaultScenario : path);
}

void Session::reply(const QByteArray& status, const QByteArray& type, const QByteArray& body) {
  m_socket->write("HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  m_socket->disconnectFromHost();
}

void Session::startAudio(const QByteArray& statusLine, qint64 metaInt) {
  // The interval counts only if the client asked for metadata; 0 turns the blocks off and leaves
  // out icy-metaint, so header and stream agree.
  m_metaInt = m_wantsMetadata ? metaInt : 0;
  m_untilMeta = m_metaInt;
  const QByteArray bitrate = m_scenario == QLatin1String("hugebr") ? "99999999999999999999999" : "128";
  QByteArray name = "Zefirada Test";
  if (m_scenario == QLatin1String("agent")) {
    // The request's User-Agent comes back as the station's name.
    for (const QByteArray& line : m_request.split('\n')) {
      if (line.toLower().startsWith("user-agent:")) {
        name = line.mid(11).trimmed();
      }
    }
  }
  QByteArray head = statusLine + "\r\nContent-Type: audio/mpeg\r\nicy-name:" + name +
                    "\r\nicy-br:" + bitrate + "\r\nicy-genre:Test; \xb1\xe6 bytes\r\n";
  if (m_metaInt > 0) {
    head += "icy-metaint:" + QByteArray::number(m_metaInt) + "\r\n";
  }
  if (m_scenario == QLatin1String("slowhead")) {
    m_trickle = head + "\r\n" + nextAudio(kBurstBytes);
  } else {
    m_socket->write(head + "\r\n");
  }
}

// Continues the MP3 where the last call stopped and wraps at its end. With a 1000-byte file at
// position 900, a request for 300 takes 100, wraps to 0 and takes 200. The file must not be empty,
// as the position is taken modulo its size.
QByteArray Session::nextAudio(qint64 bytes) {
  QByteArray out;
  if (m_scenario == QLatin1String("garbage")) {
    out.resize(bytes);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(out.data()),
                                          static_cast<qsizetype>(bytes / 4));
    return out;
  }
  while (out.size() < bytes) {
    const qint64 n = std::min(bytes - out.size(), m_mp3.size() - m_mp3Pos);
    out += m_mp3.mid(m_mp3Pos, n);
    m_mp3Pos = (m_mp3Pos + n) % m_mp3.size();
  }
  return out;
}

// Builds one ICY block: a length byte counting units of 16, then the text padded with zeros.
// "StreamTitle='Sinus';" is 20 bytes, so the count is (20 + 15) / 16 = 2, 12 zeros are added and
// 33 bytes go out.
QByteArray Session::nextMetadata() {
  QByteArray text;
  const int block = m_block++;
  if (m_scenario == QLatin1String("meta0")) {
    return QByteArray(1, '\0');
  }
  if (m_scenario == QLatin1String("meta4080")) {
    // The 15 bytes of wrapping bring the text to 4080 = 255 * 16, the most a one-byte count can
    // express.
    text = "StreamTitle='" + QByteArray(4080 - 15, 'x') + "';";
  } else if (m_scenario == QLatin1String("titles") || m_scenario == QLatin1String("soak")) {
    text = "StreamTitle='Tytu\xc5\x82 " + QByteArray::number(block) + "';";
  } else if (m_scenario == QLatin1String("icy")) {
    text = "StreamTitle='" + icyTitle(block) + "';StreamUrl='';";
  } else {
    text = "StreamTitle='Sinus';";
  }
  const qsizetype blocks = (text.size() + 15) / 16;
  text.append(QByteArray(blocks * 16 - text.size(), '\0'));
  return char(blocks) + text;
}

// Sends `bytes` audio bytes with metadata blocks where they fall due.
void Session::sendAudio(qint64 bytes) {
  while (bytes > 0) {
    // Cuts at the next metadata point, so one call may write several blocks. With interval 8192,
    // the 32768-byte burst becomes four runs of audio, each followed by a block; an unfinished
    // countdown carries over to the next call.
    const qint64 n = m_metaInt > 0 ? std::min(bytes, m_untilMeta) : bytes;
    m_socket->write(nextAudio(n));
    m_sentAudio += n;
    bytes -= n;
    if (m_metaInt > 0 && (m_untilMeta -= n) == 0) {
      m_socket->write(nextMetadata());
      m_untilMeta = m_metaInt;
    }
  }
}

void Session::tick() {
  if (!m_trickle.isEmpty()) {
    m_socket->write(m_trickle.left(1));
    m_trickle.remove(0, 1);
    return;
  }
  if (m_scenario == QLatin1String("drop") && m_sentAudio >= kBurstBytes + kBytesPerTick * kDropAfterTicks) {
    m_timer.stop();
    // abort() discards unsent data and closes at once, unlike disconnectFromHost(), which lets
    // pending bytes go out first.
    m_socket->abort();
    return;
  }
  if (m_scenario == QLatin1String("soak") &&
      m_sentAudio >= kBurstBytes + kBytesPerTick * kSoakDropAfterTicks) {
    m_timer.stop();
    m_socket->abort();
    return;
  }
  // Paced by the clock, not by the count of ticks: on a busy machine ticks
  // come late, and the stream must not fall behind real time because of it.
  const qint64 due = kBurstBytes + m_clock.elapsed() * kBytesPerTick / kTickMs;
  sendAudio(std::max<qint64>(0, due - m_sentAudio));
}

void Session::start(const QString& scenario) {
  // Set before any branch, because startAudio(), nextAudio() and nextMetadata() read it.
  m_scenario = scenario;
  // The target of "moved" and the segment of "hls" come percent-encoded in
  // the query and go out as they are, whatever their scheme.
  const QByteArray query =
      QUrl::fromPercentEncoding(scenario.section(QLatin1Char('='), 1).toLatin1()).toUtf8();
  if (scenario.startsWith(QLatin1String("moved?to="))) {
    m_socket->write("HTTP/1.0 302 Found\r\nLocation: " + query + "\r\nContent-Length: 0\r\n\r\n");
    m_socket->disconnectFromHost();
  } else if (scenario.startsWith(QLatin1String("hls?segment="))) {
    reply("200 OK", "application/vnd.apple.mpegurl", hlsPlaylist(query));
  } else if (scenario.startsWith(QLatin1String("hlsbare?segment="))) {
    reply("200 OK", "application/octet-stream", hlsPlaylist(query));
  } else if (scenario == QLatin1String("html")) {
    reply("200 OK", "text/html; charset=utf-8", kHtml);
  } else if (scenario == QLatin1String("error")) {
    reply("503 Service Unavailable", "text/html", kHtml);
  } else if (scenario == QLatin1String("soak.pls")) {
    reply("200 OK", "audio/x-scpls",
          "[playlist]\r\nNumberOfEntries=1\r\nFile1=http://127.0.0.1:" +
              QByteArray::number(m_socket->localPort()) + "/soak\r\nVersion=2\r\n");
  } else if (scenario == QLatin1String("playlist")) {
    reply("200 OK", "audio/x-scpls", "[playlist]\r\nNumberOfEntries=0\r\nVersion=2\r\n");
  } else if (scenario == QLatin1String("redirect")) {
    m_socket->write("HTTP/1.0 302 Found\r\nLocation: /sine\r\nContent-Length: 0\r\n\r\n");
    m_socket->disconnectFromHost();
  } else if (scenario == QLatin1String("silent")) {
    // No timer is started, so the client gets a header and then an open, quiet connection.
    startAudio("HTTP/1.0 200 OK", 8192);
  } else if (scenario == QLatin1String("stall")) {
    startAudio("HTTP/1.0 200 OK", 8192);
    sendAudio(24 * 1024);
  } else if (scenario == QLatin1String("end")) {
    startAudio("HTTP/1.0 200 OK", 8192);
    sendAudio(m_mp3.size());
    m_socket->disconnectFromHost();
  } else if (scenario == QLatin1String("truncated")) {
    startAudio("HTTP/1.0 200 OK", 0);
    m_socket->write(m_mp3.left(300));
    m_socket->disconnectFromHost();
  } else if (scenario == QLatin1String("slowhead")) {
    startAudio("HTTP/1.0 200 OK", 0);
    m_timer.start(kTickMs);
  } else if (scenario == QLatin1String("slowaudio")) {
    startAudio("HTTP/1.0 200 OK", 0);
    m_trickle = nextAudio(kBurstBytes);
    m_timer.start(kTickMs);
  } else if (scenario == QLatin1String("icy") || scenario == QLatin1String("sine") ||
             scenario == QLatin1String("drop") || scenario == QLatin1String("garbage") ||
             scenario == QLatin1String("meta0") || scenario == QLatin1String("meta4080") ||
             scenario == QLatin1String("titles") || scenario == QLatin1String("hugebr") ||
             scenario == QLatin1String("agent") || scenario == QLatin1String("soak")) {
    // The interval sets how dense the titles are: 16 puts 2048 blocks in the burst, while 16000
    // spaces the 4080-byte ones a second of audio apart.
    startAudio(scenario == QLatin1String("icy") ? "ICY 200 OK" : "HTTP/1.0 200 OK",
               scenario == QLatin1String("meta4080") ? 16000
               : scenario == QLatin1String("titles") ? 16
               : scenario == QLatin1String("soak")   ? 1600
                                                     : 8192);
    sendAudio(kBurstBytes);
    m_clock.start();
    m_timer.start(kTickMs);
  } else {
    reply("404 Not Found", "text/html", kHtml);
  }
}
