// The icon's hint on an XEmbed tray (the test desktop's tint2), where Qt
// draws the tool tip itself and guesses rich text from the text. A hint
// that looks like markup is shown as written, and a file that it names is
// never opened.
#include "platform/zasobnik/trayicon.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <sys/inotify.h>
#include <unistd.h>

using zasobnik::TrayIcon;

namespace {

// Every open or read of one file, by any process.
class FileWatch {
public:
  explicit FileWatch(const QString& path)
      : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0)
      inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
  }
  ~FileWatch() {
    if (m_fd >= 0)
      close(m_fd);
  }
  bool valid() const { return m_fd >= 0; }
  bool touched() const {
    char events[4096];
    return read(m_fd, events, sizeof events) > 0;
  }

private:
  int m_fd;
};

// What a tool tip of `text` shows: rich text as its document reads it,
// anything else as it is.
QString shown(const QString& text) {
  if (!Qt::mightBeRichText(text))
    return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText().replace(QChar::Nbsp, u' ');
}

// The icon's own window: the only top-level widget of this process besides
// the tool tip.
QWidget* iconWindow() {
  QWidgetList windows = QApplication::topLevelWidgets();
  windows.removeIf([](const QWidget* w) { return w->windowType() == Qt::ToolTip; });
  return windows.size() == 1 && windows.first()->isVisible() ? windows.first() : nullptr;
}

}  // namespace

class TrayToolTipTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void cleanup();
  void markupHintShownAsWritten_data();
  void markupHintShownAsWritten();

private:
  QTemporaryDir m_dir;
  QString m_picture;
  TrayIcon* m_tray = nullptr;
};

void TrayToolTipTest::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    QSKIP("needs the test desktop's X server and tray: scripts/testdesk.sh start, source its env");
  QVERIFY(m_dir.isValid());
  m_picture = m_dir.filePath(QStringLiteral("picture.png"));
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(m_picture));
  m_tray = new TrayIcon(this);
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::red);
  m_tray->setIcons({QIcon(pixmap)});
  m_tray->setHint(QStringLiteral("Eterofon (zatrzymany)"));
  m_tray->setVisible(true);
  QTRY_VERIFY_WITH_TIMEOUT(iconWindow() != nullptr, 10000);
}

void TrayToolTipTest::cleanup() {
  QToolTip::hideText();
  QTRY_VERIFY(!QToolTip::isVisible());
}

void TrayToolTipTest::markupHintShownAsWritten_data() {
  QTest::addColumn<QString>("hint");
  const QString picture = m_picture;
  QTest::newRow("tags and a picture") << QStringLiteral("<b>x</b><img src=%1>").arg(picture);
  QTest::newRow("a title after the name")
      << QStringLiteral("Eterofon: <img src=\"%1\"> & <i>y</i>").arg(picture);
  QTest::newRow("an escape, spaces kept") << QStringLiteral("a &lt;  b\n<img src=%1>").arg(picture);
  QTest::newRow("plain stays plain") << QStringLiteral("Rock & Roll (odtwarzanie)");
}

void TrayToolTipTest::markupHintShownAsWritten() {
  QFETCH(QString, hint);
  FileWatch watch(m_picture);
  QVERIFY(watch.valid());
  m_tray->setHint(hint);
  QCOMPARE(m_tray->hint(), hint);
  QWidget* icon = iconWindow();
  QVERIFY(icon);
  // What the desktop sends when the pointer rests on the icon.
  const QPoint inside(icon->width() / 2, icon->height() / 2);
  QHelpEvent rest(QEvent::ToolTip, inside, icon->mapToGlobal(inside));
  QApplication::sendEvent(icon, &rest);
  QTRY_VERIFY(QToolTip::isVisible());
  QVERIFY2(!watch.touched(), "the hint's picture was read");
  QCOMPARE(shown(QToolTip::text()), hint);
}

// A private session bus with no tray host on it: Qt then docks the icon in
// the X server's tray (XEmbed) and draws its tool tip itself.
int main(int argc, char** argv) {
  QTemporaryFile config;
  if (!config.open())
    return 1;
  config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
  config.flush();
  QProcess bus;
  bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!bus.waitForReadyRead(10000)) {
    qCritical("cannot start a session bus");
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
  int result = 0;
  {
    QApplication app(argc, argv);
    TrayToolTipTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  bus.kill();
  bus.waitForFinished();
  return result;
}

#include "tst_traytooltip.moc"
