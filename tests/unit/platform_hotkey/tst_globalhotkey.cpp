// The hot key against a real X server: the test desktop runs with the
// server's keys off, so Ctrl+Alt+F12 reaches clients.

#include "platform/hotkey/GlobalHotKey.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace {

// Gives a program ten seconds and returns true only for a normal exit with code 0. A program that
// can't start, crashes, times out or reports an error gives false.
bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString keyboardOptions() {
  QProcess p;
  p.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
  p.waitForFinished(10000);
  for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n')) {
    // "options:" is 8 characters long, so mid(8) leaves the padded value and trimmed() strips the
    // padding: "options:   a:b" gives "a:b".
    if (line.startsWith(QLatin1String("options:")))
      return line.mid(8).trimmed();
  }
  // Reached when the output has no options line, so an empty result can mean no options or a query
  // that failed.
  return {};
}

// setxkbmap adds options to those already set, so the empty -option comes first to clear them. The
// result is exactly the given string, or no options at all.
bool setKeyboardOptions(const QString& options) {
  QStringList args{QStringLiteral("-option"), QString()};
  if (!options.isEmpty())
    args << QStringLiteral("-option") << options;
  return run(QStringLiteral("setxkbmap"), args);
}

// Another X client holding Ctrl+Alt+F12 (in every lock variant) on the root.
class OtherClient {
public:
  OtherClient()
      : m_c(xcb_connect(nullptr, nullptr)) {}
  // Closing the connection makes the X server drop its grabs, so the key is held just as long as
  // the object lives.
  ~OtherClient() { xcb_disconnect(m_c); }

  // Grabs each keycode that carries F12 on the first screen's root, with any modifiers. The array
  // of keycodes ends with XCB_NO_SYMBOL, and the caller frees it.
  bool grab() {
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(m_c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, XK_F12);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    bool ok = codes && *codes != XCB_NO_SYMBOL;
    for (xcb_keycode_t* k = codes; ok && *k != XCB_NO_SYMBOL; ++k) {
      const auto cookie =
          xcb_grab_key_checked(m_c, 1, root, XCB_MOD_MASK_ANY, *k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      // The check waits for the server's answer, so the grab is in force, or known to be refused,
      // before grab() returns. The error belongs to the caller.
      if (xcb_generic_error_t* e = xcb_request_check(m_c, cookie)) {
        std::free(e);
        ok = false;
      }
    }
    std::free(codes);
    xcb_key_symbols_free(syms);
    return ok;
  }

private:
  xcb_connection_t* m_c;
};

}  // namespace

class GlobalHotKeyTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void init() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("needs the test desktop (scripts/testdesk.sh)");
  }

  void pressReachesHandler_data() {
    QTest::addColumn<bool>("numLock");
    QTest::newRow("plain") << false;
    QTest::newRow("NumLock on") << true;
  }

  void pressReachesHandler() {
    QFETCH(bool, numLock);
    GlobalHotKey key;
    QCOMPARE(key.registerKey(), GlobalHotKey::Result::Registered);
    QSignalSpy spy(&key, &GlobalHotKey::activated);
    if (numLock)
      QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    // The result is kept and verified only after NumLock has been switched back: a failing QVERIFY
    // returns at once and would leave it on for later tests.
    const bool sent = run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+F12")});
    if (numLock)
      run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
    QVERIFY(sent);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
    // Without the modifiers F12 is not ours.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F12")}));
    // Gives the event loop time to deliver an unwanted activation; without the wait, the count
    // would still be 1 even if plain F12 triggered the key.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 1);
  }

  void releasedGrabCanBeTakenAgain() {
    {
      // This object stays alive while the other client grabs, which shows that unregisterKey()
      // frees the key without help from the destructor. The other client disconnects at the end of
      // the block, before the key is registered again.
      GlobalHotKey first;
      QCOMPARE(first.registerKey(), GlobalHotKey::Result::Registered);
      first.unregisterKey();
      QVERIFY(!first.isRegistered());
      OtherClient other;
      QVERIFY(other.grab());
    }
    GlobalHotKey again;
    QCOMPARE(again.registerKey(), GlobalHotKey::Result::Registered);
  }

  void heldByAnotherClientIsRefused() {
    OtherClient other;
    QVERIFY(other.grab());
    GlobalHotKey key;
    QCOMPARE(key.registerKey(), GlobalHotKey::Result::Taken);
    QVERIFY(!key.isRegistered());
  }

  void serverKeysOnIsRefused() {
    const QString saved = keyboardOptions();
    QVERIFY(setKeyboardOptions(QString()));
    GlobalHotKey key;
    const GlobalHotKey::Result result = key.registerKey();
    // Options are restored before any comparison, because a failing QCOMPARE leaves the function
    // and the desktop would keep the cleared options.
    const bool restored = setKeyboardOptions(saved);
    QCOMPARE(result, GlobalHotKey::Result::ServerSwallowed);
    QVERIFY(!key.isRegistered());
    QVERIFY(restored);
    // The same object can try again after a refusal, once the options are back.
    QCOMPARE(key.registerKey(), GlobalHotKey::Result::Registered);
  }
};

int main(int argc, char** argv) {
  // Without a display the tests skip instead of failing to start.
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin in this constructor, so the variable has to be set earlier. With
  // "offscreen", init() then skips each test.
  QGuiApplication app(argc, argv);
  GlobalHotKeyTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_globalhotkey.moc"
