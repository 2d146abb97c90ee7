// Text from outside shown as written in every window that shows it: one
// stream title and one programme name, both markup naming a picture, go
// through the main window's programme row, the schedule window, the live
// reminder, the new-episode notice and a message box. None is drawn as
// markup, and the picture is never opened. Runs without a display
// (offscreen platform).

#include "schedule/ramowka.h"
#include "ui/liveUnit.h"
#include "ui/rssUnit.h"
#include "ui/scheduleUnit.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/mainview.h"
#include "ui/widgets/plaintext.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Every open or read of one file.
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

// What a label or a tool tip of `text` in `format` shows.
QString shown(const QString& text, Qt::TextFormat format = Qt::AutoText) {
  if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
    return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText().replace(QChar::Nbsp, u' ');
}

}  // namespace

class OutsideTextTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();
  void programmeRow();
  void scheduleWindow();
  void liveReminder();
  void newEpisodeNotice();
  void messageBox();

private:
  // Draws the window and every tool tip in it, and checks that each label
  // shows its text as written.
  void walk(QWidget* window);

  QTemporaryDir m_dir;
  QString m_title;  // a stream or feed title
  QString m_name;   // a programme's name
  std::unique_ptr<FileWatch> m_watch;
};

void OutsideTextTest::initTestCase() {
  QVERIFY(m_dir.isValid());
  const QString picture = m_dir.filePath(QStringLiteral("picture.png"));
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(picture));
  m_title = QStringLiteral("<b>x</b><img src=%1>").arg(picture);
  m_name = QStringLiteral("Rock & <i>Roll</i> <img src=\"%1\">").arg(picture);
}

void OutsideTextTest::init() {
  m_watch = std::make_unique<FileWatch>(m_dir.filePath(QStringLiteral("picture.png")));
  QVERIFY(m_watch->valid());
}

void OutsideTextTest::cleanup() {
  QToolTip::hideText();
  QVERIFY2(!m_watch->touched(), "the picture named in the text was read");
}

void OutsideTextTest::walk(QWidget* window) {
  window->show();
  window->grab();
  const QList<QLabel*> labels = window->findChildren<QLabel*>();
  for (const QLabel* label : labels) {
    QVERIFY2(!shown(label->text(), label->textFormat()).contains(QChar::ObjectReplacementCharacter),
             qPrintable(label->text()));
    QVERIFY2(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()),
             qPrintable(label->text()));
  }
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->toolTip().isEmpty())
      continue;
    QToolTip::showText(widget->mapToGlobal(QPoint(1, 1)), widget->toolTip(), widget);
    QVERIFY(QToolTip::isVisible());
  }
}

// The labels as the controller fills them from the schedule: what is on
// now, what comes next and when (the next slot's start as the document
// gives it), with the full texts in tool tips.
void OutsideTextTest::programmeRow() {
  QWidget window;
  auto* view = new MainView(&window);
  view->TerazLabel->setText(m_name);
  view->TerazLabel->setToolTip(plaintext::toolTip(QStringLiteral("06:00: ") + m_name));
  view->NastepnaLabel->setText(m_title);
  view->NastepnaLabel->setToolTip(plaintext::toolTip(QStringLiteral("<b>7: ") + m_title));
  view->NastepnaOpisLabel->setText(QStringLiteral(" <b>7 "));
  walk(&window);
  QCOMPARE(shown(view->NastepnaOpisLabel->text(), view->NastepnaOpisLabel->textFormat()),
           QStringLiteral(" <b>7 "));
  QCOMPARE(shown(view->TerazLabel->toolTip()), QStringLiteral("06:00: ") + m_name);
  QCOMPARE(shown(view->NastepnaLabel->toolTip()), QStringLiteral("<b>7: ") + m_title);
}

void OutsideTextTest::scheduleWindow() {
  TRamowka ramowka;
  const QDateTime now = QDateTime::currentDateTime();
  const int today = now.date().dayOfWeek() % 7;
  TAudycja slot;
  slot.Start = QStringLiteral("00:00:00");
  slot.Koniec = QStringLiteral("23:59:59");
  slot.Tytul = m_name;
  slot.Opis = m_title;
  slot.Link = QStringLiteral("http://example.org/?a=<b>&b=") + m_title;
  ramowka.Dni[today].Audycje = {slot};
  TRamowkaForma window(ramowka, QString(), [now] { return now; });
  walk(&window);
  QVERIFY(window.RamowkaCheckListBox->item(0)->text().endsWith(m_name));
  QCOMPARE(shown(window.OpisLabel->text(), window.OpisLabel->textFormat()), m_title);
  QCOMPARE(shown(window.UrlLabel->toolTip()), slot.Link);
}

void OutsideTextTest::liveReminder() {
  TNaZywoForma window(QStringLiteral("<b>7"), m_name, m_title, m_name);
  walk(&window);
  QVERIFY(shown(window.InformacjaLabel->text(), window.InformacjaLabel->textFormat()).contains(m_name));
  QVERIFY(shown(window.OpisLabel->text(), window.OpisLabel->textFormat()).startsWith(m_title));
}

void OutsideTextTest::newEpisodeNotice() {
  TRssForma window(QStringLiteral("http://example.org/"), m_title);
  walk(&window);
  QCOMPARE(shown(window.OpisLabel()->text(), window.OpisLabel()->textFormat()), m_title);
}

// The box is read while it is open, then closed.
void OutsideTextTest::messageBox() {
  Qt::TextFormat format = Qt::AutoText;
  std::function<void()> read = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, this, read);
      return;
    }
    format = box->textFormat();
    box->grab();
    box->reject();
  };
  QTimer::singleShot(0, this, read);
  plaintext::message(QMessageBox::Critical, QStringLiteral("Eterofon"), m_title);
  QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(OutsideTextTest)
#include "tst_outsidetext.moc"
