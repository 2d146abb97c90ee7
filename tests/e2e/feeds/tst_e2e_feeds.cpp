// New podcast episodes end to end: the built program under the test desktop,
// its feed served by a real HTTP server of ours, the notice window on the X
// server, the sound in the engine's WAV output, "&Tak" handed to a stand-in
// opener on PATH.

#include "e2e.h"
#include "tinyhttpserver.h"
#include "xwindow.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <functional>

namespace {

const QString kNoticeTitle = QStringLiteral("Nowa audycja offline w radio Zefirada");

QByteArray feed(int guid) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel>\n<item>\n<title>Odcinek " +
         QByteArray::number(guid) + " &amp; go\xc5\x9b\xc4\x87</title>\n<link>http://127.0.0.1:9/odcinek-" +
         QByteArray::number(guid) + "</link>\n<description>&lt;p&gt;Opis&lt;/p&gt;</description>\n" +
         "<guid isPermaLink=\"false\">" + QByteArray::number(guid) + "</guid>\n</item>\n</channel></rss>\n";
}

// Half a second of a 440 Hz tone, 16-bit mono WAV.
bool writeTone(const QString& path) {
  const int rate = 44100, samples = rate / 2;
  QByteArray pcm;
  for (int i = 0; i < samples; ++i) {
    const qint16 v = qint16(12000 * std::sin(2 * M_PI * 440 * i / rate));
    pcm.append(reinterpret_cast<const char*>(&v), 2);
  }
  QByteArray wav = "RIFF";
  auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + pcm.size());
  wav += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  wav += "data";
  u32(pcm.size());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(wav + pcm) == wav.size() + pcm.size();
}

// Whether the PCM written after the header holds anything but silence.
bool heardSomething(const QString& wavPath) {
  QFile f(wavPath);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  const QByteArray data = f.readAll().mid(44);
  for (qsizetype i = 0; i + 1 < data.size(); i += 2)
    if (std::abs(qFromLittleEndian<qint16>(data.constData() + i)) > 1000)
      return true;
  return false;
}

// Waits with the event loop running, so our server answers meanwhile.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
  return QTest::qWaitFor(condition, timeoutMs);
}

}  // namespace

class TestE2eFeeds : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { E2E_REQUIRE_DESKTOP(); }

  void newEpisodeAnnouncedOnce() {
    TinyHttpServer server;
    server.route("/podcast.xml", TinyHttpServer::page(200, feed(1001)));
    e2e::Sandbox box;
    QVERIFY(box.isValid());
    const QString tone = box.path() + QStringLiteral("/dzwiek.wav");
    const QString heard = box.path() + QStringLiteral("/slychac.wav");
    QVERIFY(writeTone(tone));
    box.setSetting(QStringLiteral("UrlRss"), QString::fromLatin1(server.url("/podcast.xml")));
    box.setSetting(QStringLiteral("CzasAktualizacjiRss"), 1000);
    box.setSetting(QStringLiteral("DzwiekRssPlik"), tone);
    box.setSetting(QStringLiteral("SprawdzajAktualizacje"), 0);

    // The desktop's opener, replaced by one that writes down what it got.
    const QString bin = box.path() + QStringLiteral("/bin");
    const QString opened = box.path() + QStringLiteral("/otwarte.txt");
    QVERIFY(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened.toUtf8() + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    e2e::EterofonProcess app(box);
    app.setEnv(QStringLiteral("ETEROFON_AUDIO_SINK"), QStringLiteral("wav:") + heard);
    app.setEnv(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    QVERIFY(app.start());

    auto notices = [&] { return e2e::windowsOf(app.pid(), kNoticeTitle); };
    auto shown = [&] {
      QStringList ids;
      for (const QString& id : notices())
        if (e2e::isWindowVisible(id))
          ids << id;
      return ids;
    };
    QVERIFY2(waitFor([&] { return shown().size() == 1; }, 15000), qPrintable(app.errorOutput()));
    QCOMPARE(box.setting(QStringLiteral("RssGuid")), QStringLiteral("1001"));
    QVERIFY(waitFor([&] { return heardSomething(heard); }, 10000));

    // More ticks of the same feed bring no second notice.
    const int fetches = server.count("/podcast.xml");
    QVERIFY(waitFor([&] { return server.count("/podcast.xml") >= fetches + 3; }, 15000));
    QCOMPARE(shown().size(), 1);

    // A new episode while the first notice stands: a second one over it.
    server.route("/podcast.xml", TinyHttpServer::page(200, feed(1002)));
    QVERIFY(waitFor([&] { return shown().size() == 2; }, 15000));
    QCOMPARE(box.setting(QStringLiteral("RssGuid")), QStringLiteral("1002"));

    // "&Tak" on the top one, then on the one below: each hands its link to
    // the opener and closes.
    for (int left = 2; left > 0; --left) {
      const QRect at = xwindow::geometry(shown().constFirst());
      xwindow::click(at.topLeft() + QPoint(200 + 24, 25 + 90 + 11 + 12));
      QVERIFY(waitFor([&] { return shown().size() == left - 1; }, 10000));
    }
    QVERIFY(waitFor([&] { return QFile(opened).size() >= 64; }, 10000));
    QFile got(opened);
    QVERIFY(got.open(QIODevice::ReadOnly));
    const QString links = QString::fromUtf8(got.readAll());
    QCOMPARE(links, QStringLiteral("http://127.0.0.1:9/odcinek-1002\nhttp://127.0.0.1:9/odcinek-1001\n"));
    QVERIFY(app.terminate());
  }
};

QTEST_GUILESS_MAIN(TestE2eFeeds)
#include "tst_e2e_feeds.moc"
