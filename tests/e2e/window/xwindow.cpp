/*
 * Reads window facts by running command-line tools and searching their text output, and sends
 * input through xdotool. Queries go through e2e::run, where a missing result becomes an empty
 * string, so a failed lookup reads as zeros or "not found". The finders walk the windows of a
 * process and tell them apart by size and map state, asking xwininfo afresh each time. Input
 * functions return nothing, so callers must look at the screen or window state to learn whether
 * the input had an effect.
 */
#include "xwindow.h"

#include "Desktop.h"

#include <QProcess>
#include <QRegularExpression>

namespace xwindow {

namespace {

// Takes the first "name: number" in the text; a missing name gives 0, because the empty capture
// converts to 0.
int field(const QString& info, const QString& name) {
  const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
  return pattern.match(info).captured(1).toInt();
}

QString info(const QString& id) {
  return e2e::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).value_or(QString());
}

QStringList windows(qint64 pid) {
  return e2e::windowsOf(pid, QStringLiteral(".*"));
}

QString xdotool(const QStringList& args) {
  return e2e::run(QStringLiteral("xdotool"), args).value_or(QString());
}

}  // namespace

QRect geometry(const QString& id) {
  const QString text = info(id);
  return QRect(field(text, QStringLiteral("Absolute upper-left X")),
               field(text, QStringLiteral("Absolute upper-left Y")), field(text, QStringLiteral("Width")),
               field(text, QStringLiteral("Height")));
}

bool isViewable(const QString& id) {
  return !id.isEmpty() && info(id).contains(QLatin1String("Map State: IsViewable"));
}

QString mainWindow(qint64 pid) {
  for (const QString& id : e2e::windowsOf(pid, QStringLiteral("^Eterofon$"))) {
    // The title alone is not enough: another window may carry it, so the exact size decides.
    if (geometry(id).size() == QSize(341, 180)) {
      return id;
    }
  }
  return {};
}

QString trayIcon(qint64 pid) {
  for (const QString& id : windows(pid)) {
    const QRect place = geometry(id);
    if (place.width() > 8 && place.width() <= 64 && isViewable(id)) {
      return id;
    }
  }
  return {};
}

int popupCount(qint64 pid) {
  int count = 0;
  for (const QString& id : windows(pid)) {
    const QString text = info(id);
    // All three tests use one xwininfo answer, so they describe the same moment. A width of 50 is
    // not counted, 51 is.
    if (text.contains(QLatin1String("Override Redirect State: yes")) &&
        text.contains(QLatin1String("Map State: IsViewable")) && field(text, QStringLiteral("Width")) > 50) {
      ++count;
    }
  }
  return count;
}

bool hasState(const QString& id, const QString& atom) {
  // The atom is matched as a substring of xprop's output, so pass its full name.
  return e2e::run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")})
      .value_or(QString())
      .contains(atom);
}

void click(const QPoint& at, int button, int repeat) {
  xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
           QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
           QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

void key(const QString& name) {
  xdotool({QStringLiteral("key"), name});
}

void wheel(const QPoint& at, bool up, int steps) {
  // X11 reports wheel turns as clicks of button 4 (up) and 5 (down).
  xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
           QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(steps),
           QStringLiteral("--delay"), QStringLiteral("30"), up ? QStringLiteral("4") : QStringLiteral("5")});
}

void drag(const QPoint& from, const QPoint& to) {
  // The button stays pressed after this xdotool process exits; only the last call releases it.
  xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
           QStringLiteral("mousedown"), QStringLiteral("1")});
  // QPoint division rounds to whole pixels, so ten steps can miss the target: a distance of 14
  // gives steps of 1 and ends at 10. The final move below goes to the exact point.
  const QPoint step = (to - from) / 10;
  QPoint at = from;
  for (int i = 0; i < 10; ++i) {
    at += step;
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
  }
  xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
           QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

QImage grab(const QRect& area) {
  QProcess import;
  import.start(
      QStringLiteral("import"),
      {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
       QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
       QStringLiteral("png:-")});
  import.waitForFinished(10000);
  // If import fails to start or writes nothing, the data is empty and the result is a null image.
  return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

}  // namespace xwindow
