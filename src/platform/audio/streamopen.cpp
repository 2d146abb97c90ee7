// Opening a stream and its demux thread.
#include "platform/address/webaddress.h"
#include "platform/audio/httpsource.h"
#include "platform/audio/icyprotocol.h"
#include "platform/audio/stream.h"

#include <QUrl>

#include "platform/audio/ffmpeg.h"

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace audio {
namespace {

constexpr int kIoBufferBytes = 4096;
constexpr int kMaxProbePackets = 64;
constexpr std::int64_t kMaxOpenBytes = 96 * 1024;
constexpr std::int64_t kFileQueueBytes = 128 * 1024;
// Bounds of the network buffer: no setting or server claim makes it larger.
constexpr long long kMaxKbps = 1536;  // above any radio stream's bitrate (CD-quality PCM)
constexpr std::int64_t kMaxBufferMs = 60000;
constexpr std::int64_t kMinQueueBytes = 8 * 1024;
constexpr std::int64_t kMaxQueueBytes = 8 * 1024 * 1024;
// A live stream is never sought in, yet the demuxer indexes every frame for
// seeking, up to 1 MiB by default: 24 bytes a frame, 20 minutes of MP3.
constexpr unsigned kStreamIndexBytes = 4096;
// With the buffer at least half full, the reader lets this much of the
// stream gather in the socket before it wakes: a station that sends a
// segment every 90 ms wakes it four times a second instead of eleven.
constexpr std::int64_t kGatherMs = 250;

// FFmpeg's protocols for an address from outside, given to every open of
// one and inherited by its nested opens (an HLS playlist's segments, a
// demuxer's references): http and https, the tcp and tls beneath them,
// crypto for encrypted HLS segments over those, and httpproxy for https
// through the proxy the environment names. A local file, a pipe or a raw
// socket named by a server never opens.
constexpr char kWebProtocols[] = "http,https,tcp,tls,crypto,httpproxy";
// A sound file the program plays from the disk opens as a file and nothing else.
constexpr char kFileProtocols[] = "file";

// The demuxer for a Content-Type; null when it does not say (then probe).
// Probing an Icecast MP3 stream that starts mid-frame takes seconds.
const AVInputFormat* formatFor(const std::string& contentType) {
  static const struct {
    const char* type;
    const char* format;
  } table[] = {
      {"audio/mpeg", "mp3"},    {"audio/mp3", "mp3"},  {"audio/x-mpeg", "mp3"}, {"audio/mpeg3", "mp3"},
      {"audio/aac", "aac"},     {"audio/aacp", "aac"}, {"audio/x-aac", "aac"},  {"application/ogg", "ogg"},
      {"audio/ogg", "ogg"},     {"audio/opus", "ogg"}, {"audio/vorbis", "ogg"}, {"audio/flac", "flac"},
      {"audio/x-flac", "flac"}, {"audio/wav", "wav"},  {"audio/x-wav", "wav"},
  };
  for (const auto& row : table) {
    if (contentType == row.type) {
      return ff().av_find_input_format(row.format);
    }
  }
  return nullptr;
}

bool isPlaylistType(const std::string& type) {
  return type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl" ||
         type == "audio/x-mpegurl" || type == "audio/mpegurl";
}

bool isNotAudio(const std::string& type) {
  return type.rfind("text/", 0) == 0 || type == "application/json" || type == "application/xhtml+xml" ||
         type.rfind("image/", 0) == 0;
}

Error errorFromAv(int code) {
  if (code == AVERROR(ETIMEDOUT)) {
    return Error::Timeout;
  }
  if (code == AVERROR_HTTP_NOT_FOUND || code == AVERROR_HTTP_FORBIDDEN || code == AVERROR_HTTP_BAD_REQUEST ||
      code == AVERROR_HTTP_UNAUTHORIZED || code == AVERROR_HTTP_OTHER_4XX ||
      code == AVERROR_HTTP_SERVER_ERROR) {
    return Error::Http;
  }
  if (code == AVERROR(ECONNREFUSED) || code == AVERROR(EHOSTUNREACH) || code == AVERROR(ENETUNREACH) ||
      code == AVERROR(ECONNRESET) || code == AVERROR(EIO)) {
    return Error::Connect;
  }
  return Error::FileFormat;
}

}  // namespace

int Stream::interruptThunk(void* opaque) {
  const auto* stream = static_cast<Stream*>(opaque);
  return stream->m_aborted || stream->openTimedOut() ? 1 : 0;
}

bool Stream::openTimedOut() const {
  return m_opening && std::chrono::steady_clock::now() >= m_openDeadline;
}

void Stream::setHttp(std::unique_ptr<HttpSource> http) {
  std::lock_guard lock(m_httpMutex);
  m_http.swap(http);
  // The old source goes here, under the lock, so abort() never sees it half gone.
}

int Stream::readNetworkThunk(void* opaque, std::uint8_t* buffer, int size) {
  return static_cast<Stream*>(opaque)->readNetwork(buffer, size);
}

// Called by FFmpeg on the opener's thread, then on the demux thread.
int Stream::readNetwork(std::uint8_t* buffer, int size) {
  if (m_opening && m_http->received() > kMaxOpenBytes) {
    m_readError = Error::FileFormat;  // that much without one good frame: not audio
  }
  if (m_readError != Error::Ok && !m_played) {
    return AVERROR(EIO);  // FFmpeg may read again after an error: answer at once
  }
  const bool wellAhead = !m_opening && m_playing && m_queue.buffered() >= m_queue.capacity() / 2;
  m_http->setLowWater(wellAhead ? m_gatherBytes : 1);
  for (;;) {
    const int n = m_http->read(reinterpret_cast<char*>(buffer), size);
    if (n > 0) {
      return n;
    }
    if (n == HttpSource::TimedOut) {
      if (m_played) {
        continue;  // the mixer shows the stall; the data may come back
      }
      m_readError = m_opening ? Error::Timeout : Error::NoData;
      return AVERROR(ETIMEDOUT);
    }
    if (n == HttpSource::Closed) {
      m_readError = Error::Ended;
      return AVERROR_EOF;
    }
    m_readError = n == HttpSource::Interrupted ? Error::Unknown : Error::Ended;
    return n == HttpSource::Interrupted ? AVERROR_EXIT : AVERROR(EIO);
  }
}

void Stream::onMetadata(std::string_view block) {
  std::function<void()> callback;
  {
    std::lock_guard lock(m_metaMutex);
    m_metadata = QByteArray(block.data(), static_cast<qsizetype>(block.size()));
    callback = m_callback;
  }
  if (callback && !m_opening) {
    callback();
  }
}

Error Stream::openUrl(const QString& address, const NetConfig& config) {
  const QUrl url(address);
  if (!webaddress::allowed(url)) {
    return Error::FileOpen;
  }
  m_openDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config.openMs);
  {
    auto http = std::make_unique<HttpSource>(config.userAgent.toStdString(), config.timeoutMs);
    http->setDeadline(m_openDeadline);
    setHttp(std::move(http));
  }
  // After publishing the source: an abort from now on interrupts it.
  if (m_aborted) {
    return Error::Init;
  }
  const Error error = m_http->open(url);
  if (error != Error::Ok) {
    return m_aborted ? Error::Init : error;
  }
  if (m_http->otherScheme()) {
    const std::string target = m_http->url().toString().toStdString();
    setHttp(nullptr);
    return openFfmpegUrl(target, config);
  }
  const icy::ResponseHead& head = m_http->head();
  for (const std::string& line : head.lines) {
    m_headers.append(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
  }
  if (isPlaylistType(head.contentType)) {
    setHttp(nullptr);
    return openFfmpegUrl(url.toString().toStdString(), config);
  }
  if (isNotAudio(head.contentType)) {
    return Error::FileFormat;
  }
  // The decoding libraries, loading since launch, are needed from here on.
  if (!loadFfmpeg()) {
    return Error::Init;
  }
  m_http->setMetadataHandler([this](std::string_view block) { onMetadata(block); });
  auto* ioBuffer = static_cast<std::uint8_t*>(ff().av_malloc(kIoBufferBytes));
  AVIOContext* pb =
      ff().avio_alloc_context(ioBuffer, kIoBufferBytes, 0, this, &Stream::readNetworkThunk, nullptr, nullptr);
  if (!pb) {
    ff().av_free(ioBuffer);
    return Error::Unknown;
  }
  pb->seekable = 0;
  Error result = openDemuxer(m_http->url().toString().toUtf8().constData(), pb, head.contentType);
  if (result == Error::Ok) {
    std::int64_t headerBitrate = 0;
    for (const std::string& line : head.lines) {
      if (line.size() > 7 && strncasecmp(line.c_str(), "icy-br:", 7) == 0) {
        // strtoll saturates; the claim is bounded before it is multiplied.
        headerBitrate =
            std::clamp<long long>(std::strtoll(line.c_str() + 7, nullptr, 10), 0, kMaxKbps) * 1000;
      }
    }
    setCapacity(config.bufferMs, headerBitrate);
  }
  return result;
}

// https, HLS and whatever else FFmpeg's own protocols handle: the same agent
// and buffer length as our own client, the open bounded in all by the
// interrupt callback.
Error Stream::openFfmpegUrl(const std::string& url, const NetConfig& config) {
  if (!webaddress::allowed(QUrl(QString::fromStdString(url)))) {
    return Error::FileOpen;
  }
  if (!loadFfmpeg()) {
    return Error::Init;
  }
  m_format = ff().avformat_alloc_context();
  m_format->interrupt_callback = {&Stream::interruptThunk, this};
  m_format->max_index_size = kStreamIndexBytes;
  AVDictionary* options = nullptr;
  ff().av_dict_set(&options, "protocol_whitelist", kWebProtocols, 0);
  ff().av_dict_set(&options, "icy", "1", 0);
  ff().av_dict_set(&options, "user_agent", config.userAgent.toUtf8().constData(), 0);
  ff().av_dict_set_int(&options, "rw_timeout", static_cast<std::int64_t>(config.timeoutMs) * 1000, 0);
  // The server's certificate is checked, as every other request of ours does.
  ff().av_dict_set(&options, "tls_verify", "1", 0);
  if (!config.caFile.isEmpty()) {
    ff().av_dict_set(&options, "ca_file", config.caFile.toUtf8().constData(), 0);
  }
  const int code = ff().avformat_open_input(&m_format, url.c_str(), nullptr, &options);
  ff().av_dict_free(&options);
  if (code < 0) {
    return m_aborted ? Error::Init : (openTimedOut() ? Error::Timeout : errorFromAv(code));
  }
  char* icyHeaders = nullptr;
  if (m_format->pb &&
      ff().av_opt_get(m_format->pb, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN,
                      reinterpret_cast<std::uint8_t**>(&icyHeaders)) >= 0 &&
      icyHeaders) {
    for (const std::string& line : icy::headersFromFfmpeg(icyHeaders)) {
      m_headers.append(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    }
  }
  ff().av_free(icyHeaders);
  if (ff().avformat_find_stream_info(m_format, nullptr) < 0) {
    return m_aborted ? Error::Init : (openTimedOut() ? Error::Timeout : Error::FileFormat);
  }
  const Error error = readFirstAudio();
  if (error == Error::Ok) {
    setCapacity(config.bufferMs, 0);
  }
  return error;
}

Error Stream::openFile(const QString& path) {
  if (!loadFfmpeg()) {
    return Error::Init;
  }
  m_format = ff().avformat_alloc_context();
  m_format->interrupt_callback = {&Stream::interruptThunk, this};
  const QByteArray name = path.toUtf8();
  AVDictionary* options = nullptr;
  ff().av_dict_set(&options, "protocol_whitelist", kFileProtocols, 0);
  const int code = ff().avformat_open_input(&m_format, name.constData(), nullptr, &options);
  ff().av_dict_free(&options);
  if (code < 0) {
    return code == AVERROR(ENOENT) || code == AVERROR(EACCES) || code == AVERROR(EISDIR) ? Error::FileOpen
                                                                                         : Error::FileFormat;
  }
  if (ff().avformat_find_stream_info(m_format, nullptr) < 0) {
    return Error::FileFormat;
  }
  m_queue.setCapacity(kFileQueueBytes);
  return readFirstAudio();
}

Error Stream::openDemuxer(const char* url, AVIOContext* pb, const std::string& contentType) {
  m_format = ff().avformat_alloc_context();
  m_format->pb = pb;
  m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
  m_format->interrupt_callback = {&Stream::interruptThunk, this};
  m_format->max_index_size = kStreamIndexBytes;
  const AVInputFormat* format = formatFor(contentType);
  if (!format && ff().av_probe_input_buffer2(pb, &format, url, nullptr, 0, 64 * 1024) < 0) {
    return m_readError != Error::Ok ? m_readError : Error::FileFormat;
  }
  AVDictionary* options = nullptr;
  ff().av_dict_set(&options, "protocol_whitelist", kWebProtocols, 0);
  const int code = ff().avformat_open_input(&m_format, url, format, &options);
  ff().av_dict_free(&options);
  if (code < 0) {
    // avformat_open_input frees the context on failure, not our I/O.
    ff().av_freep(&pb->buffer);
    ff().avio_context_free(&pb);
    const Error read = m_readError;
    return m_aborted ? Error::Init : (read != Error::Ok && read != Error::Ended ? read : Error::FileFormat);
  }
  return readFirstAudio();
}

// Reads packets until one decodes, so that garbage is refused at once.
Error Stream::readFirstAudio() {
  // Without stream info (not read, to open fast) the rate is not known yet,
  // so the first audio stream is taken as it is.
  for (unsigned i = 0; i < m_format->nb_streams && m_audioIndex < 0; ++i) {
    if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      m_audioIndex = static_cast<int>(i);
    }
  }
  if (m_audioIndex < 0 || !m_decoder.open(m_format->streams[m_audioIndex]->codecpar)) {
    return Error::FileFormat;
  }
  AVPacket* packet = ff().av_packet_alloc();
  Error result = Error::FileFormat;
  for (int tries = 0; tries < kMaxProbePackets && !m_aborted; ++tries) {
    const int code = ff().av_read_frame(m_format, packet);
    if (code < 0) {
      result =
          m_aborted ? Error::Init
          : openTimedOut()
              ? Error::Timeout
              : (m_readError != Error::Ok && m_readError != Error::Ended ? m_readError : Error::FileFormat);
      break;
    }
    const bool ours = packet->stream_index == m_audioIndex;
    const bool decoded = ours && m_decoder.decode(packet, m_pcm);
    ff().av_packet_unref(packet);
    if (decoded && !m_pcm.empty()) {
      result = Error::Ok;
      break;
    }
  }
  ff().av_packet_free(&packet);
  return m_aborted ? Error::Init : result;
}

// The buffer holds bufferMs of sound at the stream's bitrate, bounded
// whatever the setting or the server claims.
void Stream::setCapacity(int bufferMs, std::int64_t headerBitrate) {
  std::int64_t bitrate = m_format->streams[m_audioIndex]->codecpar->bit_rate;
  if (bitrate <= 0) {
    bitrate = headerBitrate > 0 ? headerBitrate : 128000;
  }
  bitrate = std::min<std::int64_t>(bitrate, kMaxKbps * 1000);
  const std::int64_t ms = std::clamp<std::int64_t>(bufferMs, 0, kMaxBufferMs);
  m_queue.setCapacity(std::clamp<std::int64_t>(ms * bitrate / 8000, kMinQueueBytes, kMaxQueueBytes));
  m_gatherBytes = static_cast<int>(std::min(kGatherMs * bitrate / 8000, m_queue.capacity() / 4));
}

void Stream::start() {
  if (m_http) {
    m_http->clearDeadline();
  }
  m_opening = false;
  m_demux = std::thread([this] { demuxLoop(); });
}

void Stream::pollFfmpegMetadata() {
  if (m_http || !m_format->pb) {
    return;
  }
  char* packet = nullptr;
  if (ff().av_opt_get(m_format->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN,
                      reinterpret_cast<std::uint8_t**>(&packet)) >= 0 &&
      packet && *packet && m_lastFfmpegMeta != packet) {
    m_lastFfmpegMeta = packet;
    onMetadata(icy::metadataText(m_lastFfmpegMeta));
  }
  ff().av_free(packet);
}

void Stream::demuxLoop() {
  for (;;) {
    AVPacket* packet = ff().av_packet_alloc();
    const int code = ff().av_read_frame(m_format, packet);
    if (code < 0) {
      ff().av_packet_free(&packet);
      // A server that closes or drops the connection ends the stream (EIO
      // included); a time-out while buffering or broken data fails it.
      const Error read = m_readError;
      const bool failed = !m_aborted && code != AVERROR_EOF && read != Error::Ended;
      m_sourceError = failed ? (read != Error::Ok ? read : errorFromAv(code)) : Error::Ended;
      m_source = failed ? Source::Failed : Source::Ended;
      m_queue.end();
      return;
    }
    pollFfmpegMetadata();
    if (packet->stream_index != m_audioIndex) {
      ff().av_packet_free(&packet);
      continue;
    }
    if (!m_queue.push(packet)) {
      return;
    }
  }
}

void Stream::abort() {
  m_aborted = true;
  {
    std::lock_guard lock(m_httpMutex);
    if (m_http) {
      m_http->interrupt();
    }
  }
  m_queue.abort();
}

void Stream::destroy(Stream* stream) {
  if (!stream->onReaderThread()) {
    delete stream;
    return;
  }
  stream->abort();
  try {
    std::thread([stream] { delete stream; }).detach();
  } catch (const std::system_error&) {
    // No thread to end it: leaving it is better than a thread joining itself.
  }
}

void Stream::join() {
  if (m_demux.joinable()) {
    m_demux.join();
  }
}

Stream::Stream(StreamHandle handle, bool autoFree)
    : m_handle(handle),
      m_autoFree(autoFree) {}

Stream::~Stream() {
  abort();
  join();
  if (m_format) {
    AVIOContext* custom = (m_format->flags & AVFMT_FLAG_CUSTOM_IO) ? m_format->pb : nullptr;
    ff().avformat_close_input(&m_format);
    if (custom) {
      ff().av_freep(&custom->buffer);
      ff().avio_context_free(&custom);
    }
  }
}

}  // namespace audio
