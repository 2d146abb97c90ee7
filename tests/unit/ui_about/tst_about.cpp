// The about window without a display (offscreen platform): what it shows,
// the texts it reads beside the program, its pages, its links and how it
// ends.

#include "core/parametry.h"
#include "core/rejestr.h"
#include "ui/about/textfile.h"
#include "ui/aboutUnit.h"
#include "ui/aboutwidgets.h"
#include "ui/offthread/frametick.h"
#include "ui/widgets/linklabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

// Stands in for the desktop's browser: records what would have been opened.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  // Holds the addresses in the order they arrived. init() empties it, and linksOpenOnlyWeb()
  // empties it again between its two clicks.
  QList<QUrl> opened;
public Q_SLOTS:
  // QDesktopServices finds this slot by the name given to setUrlHandler, so renaming it or
  // changing its parameter breaks the link at run time, not at compile time.
  void open(const QUrl& url) { opened.append(url); }
};

class AboutTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() {
    // Comes first because klucz() and the windows under test read their texts through constants().
    decodeConstantTexts();
    // "file" is caught too. If the window did pass on a local path, the test would see it in the
    // list, and no desktop program would be started.
    for (const char* scheme : {"http", "https", "file"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
  }

  // Gives each test and data row its own empty directory, which serves both as settings store and
  // as program directory.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
    m_catcher.opened.clear();
  }

  void decode_data();
  void decode();
  void documentationPath_data();
  void documentationPath();
  void freshInstallation();
  void readsTextsBesideTheProgram();
  void pagesPauseTheEffect();
  void escapeClosesWithOkAndStops();
  void everyEndingStops_data();
  void everyEndingStops();
  void linksOpenOnlyWeb_data();
  void linksOpenOnlyWeb();

private:
  // No test creates this file. Only its path matters, since the window looks for the documentation
  // and the history beside it.
  QString program() const { return m_dir->filePath(QStringLiteral("eterofon")); }
  // Takes raw bytes so that a test controls the encoding exactly. The file closes when the
  // function returns, so its content is on disk before a window reads it.
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QString klucz() { return constants().KluczUstawien; }

  std::unique_ptr<QTemporaryDir> m_dir;
  UrlCatcher m_catcher;
};

// The decoder tries UTF-8 first and falls back to Windows-1250 for bytes that are not valid UTF-8.
// Rows cover both ways, the optional byte-order mark and empty input.
void AboutTest::decode_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  const QString polish = QStringLiteral("Zażółć gęślą jaźń — Łódź");
  QTest::newRow("utf-8") << polish.toUtf8() << polish;
  // The three-byte mark in front must be dropped, not kept as an invisible first character.
  QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + polish.toUtf8() << polish;
  // The same words in Windows-1250 (no dash there: "-").
  QTest::newRow("windows-1250") << QByteArray(
                                       "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 - \xA3\xF3\x64\x9F")
                                << QStringLiteral("Zażółć gęślą jaźń - Łódź");
  QTest::newRow("1250 quotes and euro") << QByteArray("\x84tak\x94 \x80") << QStringLiteral("„tak” €");
  // C5 opens a two-byte UTF-8 sequence, but the text ends there. The whole text is then read as
  // Windows-1250, where that byte is "Ĺ", and no replacement character appears.
  QTest::newRow("cut utf-8 falls back") << QByteArray("ab\xC5") << QStringLiteral("abĹ");
  QTest::newRow("empty") << QByteArray() << QString();
}

void AboutTest::decode() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QCOMPARE(programtext::decode(bytes), text);
}

void AboutTest::documentationPath_data() {
  QTest::addColumn<QString>("program");
  QTest::addColumn<QString>("documentation");
  QTest::newRow("no extension") << "/opt/eterofon/eterofon"
                                << "/opt/eterofon/eterofon.txt";
  QTest::newRow("extension") << "/opt/eterofon/eterofon.bin"
                             << "/opt/eterofon/eterofon.txt";
  // Only the part after the last dot of the file name is replaced: "radio.v2.run" becomes
  // "radio.v2.txt". The dot in the directory "e.t" must not count.
  QTest::newRow("dots in name") << "/opt/e.t/radio.v2.run"
                                << "/opt/e.t/radio.v2.txt";
}

void AboutTest::documentationPath() {
  QFETCH(QString, program);
  QFETCH(QString, documentation);
  QCOMPARE(programtext::documentationPath(program), documentation);
  // The history has a fixed name in the program's directory, whatever the program itself is
  // called.
  QCOMPARE(programtext::historyPath(program), QFileInfo(program).dir().filePath("historia.txt"));
}

void AboutTest::freshInstallation() {
  // Written before the window is built, because its labels are checked straight after
  // construction.
  ZapiszLiczbe(klucz(), QStringLiteral("IloscUruchomien"), 1);
  TInformacjeForma forma(program(), klucz());
  QCOMPARE(forma.windowTitle(), QStringLiteral("Eterofon — Informacje"));
  QCOMPARE(forma.UruchomieniaLabel->text(), QStringLiteral("Uruchomień programu: 1"));
  QCOMPARE(forma.NazwaLabel->text(), QStringLiteral("Eterofon —"));  // no version note in a missing file
  QCOMPARE(forma.OpcjePageControl->currentWidget(), forma.InformacjeTabSheet);
  QVERIFY(forma.ProgramButton->isChecked());
  QCOMPARE(forma.TytulPanel->text(), QStringLiteral(" Informacje o programie "));
  // With neither text file present, each page shows its own notice in place of the text; a missing
  // file is not an error.
  QCOMPARE(forma.DokumentacjaMemo->toPlainText(),
           QStringLiteral("Plik zawierający dokumentację został usunięty."));
  QCOMPARE(forma.HistoriaMemo->toPlainText(),
           QStringLiteral("Plik zawierający historię zmian został usunięty."));
  QVERIFY(!forma.effect().running());  // the effect starts when the window is shown
}

void AboutTest::readsTextsBesideTheProgram() {
  // Windows line ends go in and single line feeds are expected from the text field.
  write("eterofon.txt", QStringLiteral("Eterofon\r\nOdtwarzacz radia Zefirada.\r\n").toUtf8());
  // These bytes are not valid UTF-8, so this file takes the Windows-1250 way while the
  // documentation beside it is read as UTF-8: the encoding is chosen for each file separately.
  write("historia.txt", QByteArray("Wersja 1.0\n- pierwsze wydanie, \xBF\xF3\xB3ta ikona\n"));
  TInformacjeForma forma(program(), klucz());
  QCOMPARE(forma.DokumentacjaMemo->toPlainText(), QStringLiteral("Eterofon\nOdtwarzacz radia Zefirada.\n"));
  QCOMPARE(forma.HistoriaMemo->toPlainText(),
           QStringLiteral("Wersja 1.0\n- pierwsze wydanie, żółta ikona\n"));
  QVERIFY(forma.DokumentacjaMemo->isReadOnly());
}

void AboutTest::pagesPauseTheEffect() {
  TInformacjeForma forma(program(), klucz());
  forma.show();
  QVERIFY(QTest::qWaitForWindowExposed(&forma));
  RotoZoomer& efekt = forma.effect();
  QVERIFY(efekt.running());
  // Waits for frames to be counted before the pause, so that a standing number later means a
  // paused effect and not one that had yet to begin.
  QTRY_VERIFY(efekt.frameNumber() >= 2);

  forma.HistoriaButton->click();
  QCOMPARE(forma.OpcjePageControl->currentWidget(), forma.HistoriaTabSheet);
  QCOMPARE(forma.TytulPanel->text(), QStringLiteral(" Co nowego? "));
  QVERIFY(!forma.ProgramButton->isChecked());
  // Read directly after the click, so the pause must be complete when click() returns. A frame
  // finished later would raise the number and fail the comparison below.
  const std::int64_t zatrzymana = efekt.frameNumber();
  forma.DokumentacjaButton->click();
  QCOMPARE(forma.OpcjePageControl->currentWidget(), forma.DokumentacjaTabSheet);
  // Time passes while a clock ticks a few times; the effect stays put.
  FrameTick zegar;
  QSignalSpy tykniecia(&zegar, &FrameTick::ticked);
  zegar.hold(this);
  // The second page change happened while the effect was already paused. Eight ticks give it time
  // to show a frame if that change had started it again.
  QTRY_VERIFY(tykniecia.count() >= 8);
  QCOMPARE(efekt.frameNumber(), zatrzymana);

  forma.ProgramButton->click();
  QTRY_VERIFY(efekt.frameNumber() > zatrzymana);
  forma.accept();
}

void AboutTest::escapeClosesWithOkAndStops() {
  TInformacjeForma forma(program(), klucz());
  bool dzialal = false;
  // exec() blocks until the window closes, so the steps are queued first and run inside its event
  // loop.
  QTimer::singleShot(0, &forma, [&] {
    QTRY_VERIFY(forma.isActiveWindow());
    QTRY_VERIFY(forma.effect().frameNumber() >= 1);
    dzialal = forma.effect().running();
    // Escape reaches the window even while a text page has the focus.
    forma.HistoriaButton->click();
    forma.HistoriaMemo->setFocus();
    // The key goes to the text field, not the window, and has to travel up from there.
    QTest::keyClick(forma.HistoriaMemo, Qt::Key_Escape);
  });
  // A plain QDialog answers Escape with Rejected; this window must report Accepted, the same
  // result as its close button.
  QCOMPARE(forma.exec(), int(QDialog::Accepted));
  QVERIFY(dzialal);
  QVERIFY(!forma.effect().running());
}

// The numbers select the cases of the switch in everyEndingStops(), so the two lists must change
// together.
void AboutTest::everyEndingStops_data() {
  QTest::addColumn<int>("sposob");
  QTest::newRow("Zamknij") << 0;
  QTest::newRow("title bar") << 1;
  QTest::newRow("rejected at exit") << 2;
  QTest::newRow("freed while open") << 3;
}

void AboutTest::everyEndingStops() {
  QFETCH(int, sposob);
  // Held by pointer so that the last case can destroy the window while its effect is running.
  auto forma = std::make_unique<TInformacjeForma>(program(), klucz());
  forma->show();
  QVERIFY(QTest::qWaitForWindowExposed(forma.get()));
  QTRY_VERIFY(forma->effect().frameNumber() >= 1);
  switch (sposob) {
  case 0:
    forma->ZamknijButton->click();
    QCOMPARE(forma->result(), int(QDialog::Accepted));
    break;
  case 1:
    forma->close();
    break;
  case 2:
    forma->reject();
    forma->reject();  // a second ending is harmless
    break;
  case 3:
    // Passing means that the destructor returns and the process survives. The early return is
    // needed because the checks below would use a null pointer.
    forma.reset();
    return;
  }
  QVERIFY(!forma->isVisible());
  QVERIFY(!forma->effect().running());
}

// Only http and https addresses may reach the desktop's opener. The setting is free text, so the
// other rows hold a local file, a path without a scheme and a script.
void AboutTest::linksOpenOnlyWeb_data() {
  QTest::addColumn<QString>("urlStrona");
  QTest::addColumn<bool>("otwarty");
  QTest::newRow("http") << "http://zefirada.example/" << true;
  QTest::newRow("https") << "https://zefirada.example/ramowka" << true;
  QTest::newRow("local file") << "file:///etc/passwd" << false;
  QTest::newRow("bare path") << "/usr/bin/xterm" << false;
  QTest::newRow("other scheme") << "javascript:alert(1)" << false;
}

void AboutTest::linksOpenOnlyWeb() {
  QFETCH(QString, urlStrona);
  QFETCH(bool, otwarty);
  // The address is stored before the window is built, so the window finds it whenever it reads the
  // setting.
  ZapiszTekst(klucz(), QStringLiteral("UrlStrona"), urlStrona);
  TInformacjeForma forma(program(), klucz());
  forma.show();
  QVERIFY(QTest::qWaitForWindowExposed(&forma));
  QTest::mouseClick(forma.RadioUrlLabel, Qt::LeftButton);
  QCOMPARE(m_catcher.opened, otwarty ? QList<QUrl>{QUrl(urlStrona)} : QList<QUrl>{});
  m_catcher.opened.clear();
  QTest::mouseClick(forma.FacebookImage, Qt::LeftButton, {}, QPoint(32, 32));
  // This address comes from the constants, so it must open in every row, also where the stored
  // address was refused.
  QCOMPARE(m_catcher.opened, QList<QUrl>{QUrl(constants().AdresFacebook)});
  forma.accept();
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
