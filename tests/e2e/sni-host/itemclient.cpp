/*
 * Asks the StatusNotifierWatcher on the session bus for its registered items and talks to the last
 * one. An item is a single "service/path" string, split again for each message. Both printProperty
 * and call begin by looking up the newest item, so they follow whatever is registered at that
 * moment and return false when there is none. Property values become one line of text on standard
 * output: tooltips are taken apart, and pictures are reduced to a digest that can be compared.
 */
#include "itemclient.h"

#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTextStream>

namespace itemclient {

namespace {

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

struct Pixmap {
  int width = 0;
  int height = 0;
  QByteArray data;
};

// Splits at the first slash, which stays with the path: ":1.42/StatusNotifierItem" gives ":1.42"
// and "/StatusNotifierItem". Blocks for up to 5 seconds; a failure comes back as a message that is
// not a ReplyMessage, so callers must check the type.
QDBusMessage callItem(const QString& item, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
  const int slash = item.indexOf(u'/');
  QDBusMessage call = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), interface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// True means only that the message was queued for sending; whether the item handled it is not
// known here.
bool sendToItem(const QString& item, const QString& interface, const QString& method,
                const QVariantList& arguments) {
  const int slash = item.indexOf(u'/');
  QDBusMessage call = QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), interface, method);
  call.setArguments(arguments);
  // An item whose service has gone must not be started anew by the bus.
  call.setAutoStartService(false);
  return QDBusConnection::sessionBus().send(call);
}

// Reads from the argument's current position and leaves it just past the array, which readToolTip
// depends on. The fields must be taken in the order width, height, data.
QList<Pixmap> readPixmaps(const QDBusArgument& argument) {
  QList<Pixmap> pixmaps;
  argument.beginArray();
  while (!argument.atEnd()) {
    Pixmap pixmap;
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.data;
    argument.endStructure();
    pixmaps.append(pixmap);
  }
  argument.endArray();
  return pixmaps;
}

QString pixmapDigest(const QList<Pixmap>& pixmaps) {
  const Pixmap* largest = nullptr;
  for (const Pixmap& pixmap : pixmaps) {
    // Compares areas, so 48 x 48 (2304) wins over 22 x 22 (484); of equal areas the first is kept.
    if (largest == nullptr || pixmap.width * pixmap.height > largest->width * largest->height) {
      largest = &pixmap;
    }
  }
  if (largest == nullptr) {
    return {};
  }
  // The hash covers the picture's bytes alone, not its width and height.
  return QString::fromLatin1(QCryptographicHash::hash(largest->data, QCryptographicHash::Md5).toHex());
}

// ToolTip is (icon name, pixmaps, title, description).
QStringList readToolTip(const QDBusArgument& argument) {
  QString icon;
  QString title;
  QString description;
  argument.beginStructure();
  argument >> icon;
  // The pictures are not wanted, but they must be read to get to the title behind them.
  readPixmaps(argument);
  argument >> title >> description;
  argument.endStructure();
  return {title, description};
}

QString describe(const QString& property, const QVariant& value) {
  // Structures and arrays of structures arrive still packed in a QDBusArgument and have to be
  // unpacked by hand, according to the property's name.
  if (value.canConvert<QDBusArgument>()) {
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (property == u"ToolTip" || property == u"ToolTipText") {
      return readToolTip(argument).value(property == u"ToolTip" ? 0 : 1);
    }
    if (property.endsWith(QLatin1String("Pixmap"))) {
      return pixmapDigest(readPixmaps(argument));
    }
    return QStringLiteral("(structure)");
  }
  if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>()) {
    return value.value<QDBusObjectPath>().path();
  }
  return value.toString();
}

}  // namespace

QString newestItem() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return {};
  }
  const QStringList items = reply.arguments().first().value<QDBusVariant>().variant().toStringList();
  // The watcher appends new items at the end, so the last is the newest.
  return items.isEmpty() ? QString() : items.last();
}

bool printProperty(const QString& property) {
  const QString item = newestItem();
  if (item.isEmpty()) {
    return false;
  }
  // "ToolTipText" is a name of this client only: the item is asked for "ToolTip", and describe
  // then picks the description instead of the title.
  const QString name = property == u"ToolTipText" ? QStringLiteral("ToolTip") : property;
  const QDBusMessage reply = callItem(item, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {ItemInterface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return false;
  }
  const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
  QTextStream(stdout) << describe(property, value) << Qt::endl;
  return true;
}

// With a count of 3, two calls are sent and the third waits for its reply. With 1 or less the loop
// is skipped and one call is still made.
bool call(const QString& method, int x, int y, int count) {
  const QString item = newestItem();
  if (item.isEmpty()) {
    return false;
  }
  // All but the last call are sent without waiting, so the item receives
  // them back to back, as a host passes on a quick double click.
  for (int i = 1; i < count; ++i) {
    if (!sendToItem(item, ItemInterface, method, {x, y})) {
      return false;
    }
  }
  const QDBusMessage reply = callItem(item, ItemInterface, method, {x, y});
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace itemclient
