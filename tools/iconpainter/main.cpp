// Build-time tool: paints the program's icon, the same picture as the tray
// icon, into an icon-theme tree, with no display needed.
//
//   eterofon_iconpainter <folder> <icon name> <size>...
//
// writes <folder>/<size>x<size>/apps/<icon name>.png for each size.

#include "ui/widgets/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

namespace {

bool paint(const QString& folder, const QString& name, int size) {
  const QString sized = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
  if (!QDir().mkpath(sized)) {
    std::fprintf(stderr, "iconpainter: cannot create %s\n", qPrintable(sized));
    return false;
  }
  const QString file = sized + u'/' + name + QStringLiteral(".png");
  const QPixmap icon = pictures::programIcon(size);
  if (icon.size() != QSize(size, size) || !icon.save(file, "PNG")) {
    std::fprintf(stderr, "iconpainter: cannot write %s\n", qPrintable(file));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 4) {
    std::fputs("usage: eterofon_iconpainter <folder> <icon name> <size>...\n", stderr);
    return 2;
  }
  for (qsizetype i = 3; i < args.size(); ++i) {
    bool number = false;
    const int size = args.at(i).toInt(&number);
    if (!number || size < 8 || size > 1024) {
      std::fprintf(stderr, "iconpainter: not a size: %s\n", qPrintable(args.at(i)));
      return 2;
    }
    if (!paint(args.at(1), args.at(2), size)) {
      return 1;
    }
  }
  return 0;
}
