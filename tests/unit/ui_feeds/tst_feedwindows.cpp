// The new-episode notice and the update window, offscreen.

#include "feeds/installersignature.h"
#include "tinyhttpserver.h"
#include "ui/rssUnit.h"
#include "ui/updatesUnit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Records what would have gone to the desktop's opener.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  // Collects addresses across calls; init() empties it so that each test and data row compares
  // only its own.
  QList<QUrl> opened;
public Q_SLOTS:
  // Called by name through setUrlHandler, so the slot's name and its QUrl parameter have to stay
  // as they are.
  void open(const QUrl& url) { opened.append(url); }
};

class TestFeedWindows : public QObject {
  Q_OBJECT

  UrlRecorder m_opener;
  // One directory and one server serve the whole run, so routes and request counts carry over from
  // test to test. The tests therefore use different paths.
  QTemporaryDir m_dir;
  TinyHttpServer m_server;

  // Answers the next message box with `button` and keeps its caption and
  // which button was its default.
  void answerNextBox(QMessageBox::StandardButton button, QString* caption,
                     QMessageBox::StandardButton* defaultButton) {
    // Must be called before the blocking exec(). Each time the event loop finds no message box on
    // top, the function queues itself again with the same arguments. The two pointers have to stay
    // valid until a box appears.
    QTimer::singleShot(0, this, [=, this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box)
        return answerNextBox(button, caption, defaultButton);
      *caption = box->windowTitle();
      *defaultButton =
          box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
      // Clicked last, since the click ends the box and its caption and default button have to be
      // read before that.
      box->button(button)->click();
    });
  }

private Q_SLOTS:
  void initTestCase() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_opener, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_opener, "open");
    // Catching "file" as well lets noticeAnswers() prove that a local link was not opened, and
    // keeps the desktop from opening it if it was.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
  }
  void init() { m_opener.opened.clear(); }

  // One line grows the window by 11 pixels and moves the question and the
  // buttons with it; the window sits in the corner; the title is plain text.
  void noticeLayout() {
    TRssForma okno(QStringLiteral("https://z.example/1"), QStringLiteral("<b>Krótki</b>"));
    // The title fits on one line, so the window is its design height plus 11, and the buttons move
    // down by the same amount, from 90 to 101.
    QCOMPARE(okno.size(), TRssForma::designSize + QSize(0, 11));
    QCOMPARE(okno.TakButton()->y(), 90 + 11);
    QCOMPARE(okno.OpisLabel()->textFormat(), Qt::PlainText);
    // The tags stay visible as characters. A title comes from a feed, and as rich text it could
    // change the look of the notice.
    QCOMPARE(okno.OpisLabel()->text(), QStringLiteral("<b>Krótki</b>"));
    QCOMPARE(okno.windowTitle(), QStringLiteral("Nowa audycja offline w radio Zefirada"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::bottomRight() lies one pixel inside the true edge, hence the added (1, 1) on both
    // sides. The frame, with any decoration, ends 15 pixels from the right and bottom of the
    // available area.
    QCOMPARE(okno.frameGeometry().bottomRight() + QPoint(1, 1),
             area.bottomRight() + QPoint(1, 1) - QPoint(15, 15));
  }

  // The window grows by 11 pixels a line of the title.
  void noticeGrowth_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lines");
    // An empty title still takes one line, so the window does not fall back to its bare design
    // size.
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("three lines")
        << QStringLiteral(
               "Rozmowy przy kawie: o wietrze, chmurach i o tym, jak się robi radio w małym mieście")
        << 3;
  }
  void noticeGrowth() {
    QFETCH(QString, title);
    QFETCH(int, lines);
    TRssForma okno(QStringLiteral("https://z.example/1"), title);
    // The label's height follows the real line spacing of its font, while the window grows by a
    // fixed 11 pixels a line. For three lines the window gains 33 and the button sits at 123.
    QCOMPARE(okno.OpisLabel()->height(), lines * QFontMetrics(okno.OpisLabel()->font()).lineSpacing());
    QCOMPARE(okno.size(), TRssForma::designSize + QSize(0, lines * 11));
    QCOMPARE(okno.NieButton()->y(), 90 + lines * 11);
  }

  // The result tells which button was pressed, not whether something opened: a refused link with
  // "yes" still ends as Accepted.
  void noticeAnswers_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("result");
    QTest::newRow("yes, http") << QStringLiteral("http://z.example/odcinek") << true << true
                               << int(QDialog::Accepted);
    QTest::newRow("yes, https") << QStringLiteral("https://z.example/odcinek") << true << true
                                << int(QDialog::Accepted);
    QTest::newRow("yes, file link") << QStringLiteral("file:///etc/passwd") << true << false
                                    << int(QDialog::Accepted);
    QTest::newRow("yes, no scheme") << QStringLiteral("z.example/odcinek") << true << false
                                    << int(QDialog::Accepted);
    QTest::newRow("no") << QStringLiteral("http://z.example/odcinek") << false << false
                        << int(QDialog::Rejected);
  }
  void noticeAnswers() {
    QFETCH(QString, link);
    QFETCH(bool, yes);
    TRssForma okno(link, QStringLiteral("Tytuł"));
    // Queued before exec(), which blocks; the click arrives once the notice's own event loop runs.
    // Using the notice as context drops the call if the notice is gone.
    QTimer::singleShot(0, &okno, [&] { (yes ? okno.TakButton() : okno.NieButton())->click(); });
    // QTEST runs exec() and compares its return value with the "result" column, so the opener is
    // checked after the notice has closed.
    QTEST(okno.exec(), "result");
    QFETCH(bool, opened);
    QCOMPARE(m_opener.opened, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
  }

  // Two notices at once: the second opens over the first, both close.
  void noticesStack() {
    int depth = 0, deepest = 0;
    // This runs inside the first notice's event loop and counts depth 1. It queues the inner step,
    // then opens the second notice, whose loop runs that step and counts depth 2.
    QTimer::singleShot(0, this, [&] {
      ++depth;
      deepest = std::max(deepest, depth);
      QTimer::singleShot(0, this, [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        auto* top = qobject_cast<TRssForma*>(QApplication::activeModalWidget());
        QVERIFY(top);
        top->NieButton()->click();
      });
      TRssForma::PokazNowaAudycje(QStringLiteral("http://z.example/2"), QStringLiteral("Druga"));
      // Reached only after the second notice was answered and its call returned, so the first one
      // is the active modal window again and can be closed.
      auto* first = qobject_cast<TRssForma*>(QApplication::activeModalWidget());
      QVERIFY(first);
      first->NieButton()->click();
    });
    TRssForma::PokazNowaAudycje(QStringLiteral("http://z.example/1"), QStringLiteral("Pierwsza"));
    QCOMPARE(deepest, 2);
    // A loose limit on the top-level widgets remaining after both calls; it leaves room for ones
    // that do not belong to this test.
    QVERIFY(QApplication::topLevelWidgets().count() < 5);
  }

  // "&Tak" on an answer that is not the installer: the progress shows, then
  // the error question, "Tak" its default; "Tak" there opens the program's
  // page. An error page that arrives whole is such an answer.
  void updateFailure_data() {
    // An answer that arrives whole but is no installer gives one caption, whatever its status
    // code. An answer without a length counts as a lost connection and gives another.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("caption");
    const QString notInstaller =
        QStringLiteral("Błąd podczas pobierania inforamcji o aktualizacjach programu Eterofon");
    QTest::newRow("HTML page") << QByteArray("/html") << notInstaller;
    QTest::newRow("404 page") << QByteArray("/nothing-here") << notInstaller;
    QTest::newRow("no length") << QByteArray("/no-length") << QStringLiteral("Brak połączenia z serwerem");
  }
  void updateFailure() {
    QFETCH(QByteArray, path);
    m_server.route("/html", TinyHttpServer::page(200, "<html><body>Błąd</body></html>"));
    m_server.route("/nothing-here", TinyHttpServer::page(404, "<html><body>404</body></html>"));
    TinyHttpServer::Route noLength = TinyHttpServer::page(200, "\x01\x02");
    // The length header is left out for this route, so the client has nothing to compare the
    // received size with.
    noLength.withoutLength = true;
    m_server.route("/no-length", noLength);
    // A freshly made key pair supplies a well-formed public key, so the failure comes from the
    // answer and not from an unusable key.
    const auto keys = installer::generateKeyPair();
    QVERIFY(keys);
    UpdateWindowTexts texts{
        {QStringLiteral("Eterofon-test"), m_dir.filePath(QStringLiteral("instalator.run")), keys->publicKey,
         QStringLiteral("1.0.0.0")},
        QStringLiteral("http://z.example/eterofon.html")};
    TAktualizacjeForma okno(texts,
                            UpdateOffer{QStringLiteral("2.0.0.0"), QString::fromLatin1(m_server.url(path))});
    QCOMPARE(okno.ProgressBar()->isHidden(), true);
    QString caption;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Armed before the window opens. Its first tries find the update window, not a message box,
    // and queue again until the error question appears.
    answerNextBox(QMessageBox::Yes, &caption, &defaultButton);
    // Checks the change of layout in the same step as the click, before the event loop can deliver
    // an answer: buttons hidden, progress visible, label moved to 110.
    QTimer::singleShot(0, &okno, [&] {
      okno.TakButton()->click();
      QVERIFY(okno.TakButton()->isHidden() && okno.NieButton()->isHidden());
      QVERIFY(!okno.ProgressBar()->isHidden());
      QCOMPARE(okno.WylaczenieLabel()->text(), QStringLiteral("Pobieram nową wersję programu..."));
      QCOMPARE(okno.WylaczenieLabel()->y(), 110);
    });
    // Returns after the download has failed and the error question was answered, so the caption
    // and the default button are filled in by then.
    okno.exec();
    QTEST(caption, "caption");
    QCOMPARE(defaultButton, QMessageBox::Yes);
    // "Yes" on the error question must open the program's page from the texts, not the download
    // address of the offer.
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("http://z.example/eterofon.html"))});
  }

  // Declining must end the window as Rejected without contacting the server.
  void updateNo() {
    UpdateWindowTexts texts{
        {QStringLiteral("Eterofon-test"), m_dir.filePath(QStringLiteral("i.run")), {}, {}},
        QStringLiteral("http://z.example/eterofon.html")};
    TAktualizacjeForma okno(texts,
                            UpdateOffer{QStringLiteral("2.0.0.0"), QString::fromLatin1(m_server.url("/x"))});
    QCOMPARE(okno.size(), TAktualizacjeForma::designSize);
    QTimer::singleShot(0, &okno, [&] { okno.NieButton()->click(); });
    QCOMPARE(okno.exec(), int(QDialog::Rejected));
    // The server counts requests by path. Zero for the offer's address shows that neither opening
    // the window nor declining started a download.
    QCOMPARE(m_server.count("/x"), 0);
  }
};

// These tests create real windows, so they need the full QApplication that this macro sets up.
QTEST_MAIN(TestFeedWindows)
#include "tst_feedwindows.moc"
