// eterofon-testserver: a scripted HTTP/ICY server on 127.0.0.1 for tests.
// See README.md beside this file for the command line and the scenarios.
#include "testserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A few seconds of a sine as real MP3 bytes, made by ffmpeg (no ID3 or Xing
// header, so the file loops cleanly).
QByteArray makeMp3(int frequency, int seconds) {
  // The folder and the MP3 in it are deleted when the function returns, so the bytes are handed
  // back in memory.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sine.mp3"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"),
                QStringLiteral("-loglevel"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(frequency).arg(seconds),
                QStringLiteral("-af"),
                QStringLiteral("volume=4"),
                QStringLiteral("-ac"),
                QStringLiteral("2"),
                QStringLiteral("-c:a"),
                QStringLiteral("libmp3lame"),
                QStringLiteral("-b:a"),
                QStringLiteral("128k"),
                QStringLiteral("-write_xing"),
                QStringLiteral("0"),
                QStringLiteral("-id3v2_version"),
                QStringLiteral("0"),
                QStringLiteral("-y"),
                path});
  // waitForFinished also returns false when ffmpeg cannot be started or needs more than 30
  // seconds. Either way the caller gets an empty array, which is its sign of failure.
  if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
    return {};
  }
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Prepares everything that can fail before announcing the port: first the audio, then the
// certificate, then the listening socket. Each failure writes a line to stderr and returns 1, so a
// script that has read the PORT line knows the server is listening with its audio ready.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Scripted HTTP/ICY radio server for tests"));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                    QStringLiteral("port"), QStringLiteral("0")});
  parser.addOption({QStringLiteral("frequency"), QStringLiteral("Frequency of the sine served (Hz)."),
                    QStringLiteral("hz"), QStringLiteral("1000")});
  parser.addOption({QStringLiteral("tls"),
                    QStringLiteral("Speak HTTPS with this PEM certificate (key: --key)."),
                    QStringLiteral("file")});
  parser.addOption({QStringLiteral("key"), QStringLiteral("PEM RSA key of the --tls certificate."),
                    QStringLiteral("file")});
  parser.addPositionalArgument(QStringLiteral("scenario"),
                               QStringLiteral("Scenario for paths that name none."));
  // Ends the program by itself for --help or an unknown option.
  parser.process(app);

  // Four seconds at 128 kbit/s are about 128000 * 4 / 8 = 64000 bytes, made once and handed to the
  // server.
  const QByteArray mp3 = makeMp3(parser.value(QStringLiteral("frequency")).toInt(), 4);
  if (mp3.isEmpty()) {
    std::fprintf(stderr, "eterofon-testserver: ffmpeg could not make the MP3\n");
    return 1;
  }
  const QStringList args = parser.positionalArguments();
  // Only the first positional argument counts; without one the scenario is "icy".
  TestServer server(mp3, args.isEmpty() ? QStringLiteral("icy") : args.first());
  // Without --tls the second half is not evaluated, and --key has no effect.
  if (parser.isSet(QStringLiteral("tls")) &&
      !server.useTls(parser.value(QStringLiteral("tls")), parser.value(QStringLiteral("key")))) {
    std::fprintf(stderr, "eterofon-testserver: cannot read the certificate or its key\n");
    return 1;
  }
  if (!server.listen(static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt()))) {
    std::fprintf(stderr, "eterofon-testserver: cannot listen\n");
    return 1;
  }
  // Printed after listen, because with --port 0 the number is not known before.
  std::printf("PORT %u\n", server.port());
  // Output to a pipe is buffered, and the event loop below keeps running, so without the flush a
  // waiting test might not see the line.
  std::fflush(stdout);
  return app.exec();
}
