// portal-standin: the desktop portal's GlobalShortcuts interface on the
// session bus, as xdg-desktop-portal offers it, for end-to-end tests.
//
//   portal-standin [accept|refuse]
//
// It owns org.freedesktop.portal.Desktop and serves
// /org/freedesktop/portal/desktop: the interface's version property,
// CreateSession and BindShortcuts (each answered by a Response signal on a
// request object named after the caller and its handle_token, sent after
// the method's reply), and Session.Close on the session objects. With
// "refuse" BindShortcuts answers as a user who cancelled (response 1).
//
// Lines on standard output: "ready"; "bound <id> <preferred trigger>" for
// each shortcut bound; "closed" when a session is closed. Lines read from
// standard input: "activate" emits Activated (and Deactivated) for every
// bound shortcut and answers "ok", or "none" when nothing is bound.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
// Both the object that carries the interface and the prefix under which objectPath() builds
// session and request paths, which is why main() registers it with SubPath.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One element of the a(sa{sv}) array that BindShortcuts takes and that its Response gives back
// under "shortcuts".
struct Shortcut {
  QString id;
  QVariantMap properties;
};

// Writes the wire form (sa{sv}). The fields must go out in the same order as operator>> reads
// them, and the structure calls supply the parentheses of the signature.
QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
  out.beginStructure();
  out << s.id << s.properties;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
  in.beginStructure();
  in >> s.id >> s.properties;
  in.endStructure();
  return in;
}

// Qt::endl flushes, so a test reading through a pipe gets each line at once instead of when a
// buffer fills.
void say(const QString& line) {
  QTextStream(stdout) << line << Qt::endl;
}

}  // namespace

// Has to stand at global scope, since the macro specialises a Qt template there;
// QVariant::fromValue and qdbus_cast rely on the type being known.
Q_DECLARE_METATYPE(Shortcut)

class Portal : public QDBusVirtualObject {
public:
  explicit Portal(bool accept)
      : m_accept(accept) {}

  // Only the main path is described; session and request paths give an empty string, although
  // calls to them still reach handleMessage().
  QString introspect(const QString& path) const override {
    if (path != kPath)
      return {};
    return QStringLiteral(
        "<interface name=\"org.freedesktop.portal.GlobalShortcuts\">"
        "<method name=\"CreateSession\"><arg type=\"a{sv}\" direction=\"in\"/>"
        "<arg type=\"o\" direction=\"out\"/></method>"
        "<method name=\"BindShortcuts\"><arg type=\"o\" direction=\"in\"/><arg type=\"a(sa{sv})\" "
        "direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
        "<arg type=\"o\" direction=\"out\"/></method>"
        "<signal name=\"Activated\"><arg type=\"o\"/><arg type=\"s\"/><arg type=\"t\"/><arg type=\"a{sv}\"/>"
        "</signal><property name=\"version\" type=\"u\" access=\"read\"/></interface>");
  }

  // Sorts calls by interface and member. Every branch sends or arranges an answer and returns
  // true, because false would make Qt reply with an error of its own. Arguments are read with
  // value(), so a call with too few of them yields invalid variants and falls through to the error
  // at the end.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == "Get" &&
        message.arguments().value(0).toString() == kInterface &&
        message.arguments().value(1).toString() == QLatin1String("version")) {
      // Properties.Get returns a variant, hence the QDBusVariant around the number; uint matches
      // the "u" declared in introspect().
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
      return true;
    }
    if (message.interface() == kInterface && member == QLatin1String("CreateSession"))
      return createSession(message, connection);
    if (message.interface() == kInterface && member == QLatin1String("BindShortcuts"))
      return bindShortcuts(message, connection);
    // Close counts only on the current session's path. Once m_session is cleared, a second Close
    // on the same path no longer matches and gets the UnknownMethod error.
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session") &&
        member == QLatin1String("Close") && message.path() == m_session) {
      m_session.clear();
      m_bound.clear();
      connection.send(message.createReply());
      say(QStringLiteral("closed"));
      return true;
    }
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                             QStringLiteral("not served here")));
    return true;
  }

  // Activated then Deactivated for each bound shortcut; false when none is.
  bool activate() {
    if (m_bound.isEmpty())
      return false;
    // Taken once, so all signals of one activation carry the same timestamp; qulonglong is
    // marshalled as the "t" of the signature.
    const auto now = qulonglong(QDateTime::currentMSecsSinceEpoch());
    for (const QString& id : std::as_const(m_bound)) {
      for (const char* name : {"Activated", "Deactivated"}) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QLatin1String(name));
        signal << QVariant::fromValue(QDBusObjectPath(m_session)) << id << now << QVariantMap();
        QDBusConnection::sessionBus().send(signal);
      }
    }
    return true;
  }

private:
  // Builds the path from the caller's unique bus name without its colon and with dots replaced, as
  // a dot is not allowed in an object path. For example, kind "request", caller ":1.42" and token
  // "t1" give /org/freedesktop/portal/desktop/request/1_42/t1.
  static QString objectPath(const QString& kind, const QDBusMessage& message, const QString& token) {
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
  }

  // The reply first, then the Response, as the portal does.
  // `said` is printed once the Response is out.
  static void respond(const QDBusConnection& connection, const QDBusMessage& message, const QString& request,
                      uint response, const QVariantMap& results, const QStringList& said = {}) {
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    // The 10 ms timer lets the method reply go out first, so the caller can learn the request path
    // before its Response arrives. Everything is captured by value because the handler has
    // returned, and its locals are gone, by the time this runs.
    QTimer::singleShot(10, [connection, request, response, results, said] {
      QDBusMessage signal = QDBusMessage::createSignal(
          request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
      signal << response << results;
      connection.send(signal);
      for (const QString& line : said)
        say(line);
    });
  }

  bool createSession(const QDBusMessage& message, const QDBusConnection& connection) {
    // An a{sv} argument arrives as a QDBusArgument still to be demarshalled, so qdbus_cast is
    // needed to get the map.
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    const QString sessionToken = options.value(QStringLiteral("session_handle_token")).toString();
    if (token.isEmpty() || sessionToken.isEmpty()) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.InvalidArgument"),
                                               QStringLiteral("tokens missing")));
      return true;
    }
    // Set before the reply, so a BindShortcuts that follows at once finds its session. Only one
    // session is held: a later CreateSession replaces the path. "refuse" has no effect here, only
    // on binding.
    m_session = objectPath(QStringLiteral("session"), message, sessionToken);
    // The portal hands the session's path back as a string.
    respond(connection, message, objectPath(QStringLiteral("request"), message, token), 0,
            {{QStringLiteral("session_handle"), m_session}});
    return true;
  }

  // Arguments by position: 0 the session, 1 the shortcuts, 3 the options with handle_token.
  // Argument 2, a string, is not read. Errors are sent as the direct reply, while acceptance and
  // refusal both go through respond().
  bool bindShortcuts(const QDBusMessage& message, const QDBusConnection& connection) {
    const QList<QVariant> args = message.arguments();
    const QString session = qdbus_cast<QDBusObjectPath>(args.value(0)).path();
    const auto shortcuts = qdbus_cast<QList<Shortcut>>(args.value(1));
    const QVariantMap options = qdbus_cast<QVariantMap>(args.value(3));
    const QString request = objectPath(QStringLiteral("request"), message,
                                       options.value(QStringLiteral("handle_token")).toString());
    // The isEmpty() test matters before any session exists: m_session is then empty too, and a
    // missing session argument would otherwise compare equal to it.
    if (session != m_session || session.isEmpty()) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("no such session")));
      return true;
    }
    // Checked after the session, so an unknown session gets NotFound even in "refuse" mode.
    // Nothing is added to m_bound, and a later "activate" then answers "none".
    if (!m_accept) {
      respond(connection, message, request, 1, {});
      return true;
    }
    QList<Shortcut> bound;
    QStringList said;
    for (const Shortcut& s : shortcuts) {
      const QString trigger = s.properties.value(QStringLiteral("preferred_trigger")).toString();
      // Only the id is kept, as activate() needs nothing else. The preferred trigger is granted
      // unchanged and returned as trigger_description.
      m_bound.append(s.id);
      bound.append({s.id,
                    {{QStringLiteral("description"), s.properties.value(QStringLiteral("description"))},
                     {QStringLiteral("trigger_description"), trigger}}});
      // An id "toggle-playback" with trigger "CTRL+ALT+F12" gives "bound toggle-playback
      // CTRL+ALT+F12". Both values go into one arg() call, so a "%2" inside the id is not
      // substituted.
      said.append(QStringLiteral("bound %1 %2").arg(s.id, trigger));
    }
    respond(connection, message, request, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}},
            said);
    return true;
  }

  bool m_accept;
  QString m_session;
  QStringList m_bound;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Both the element and its list need registering before the first message is handled, or QtDBus
  // could not marshal them.
  qDBusRegisterMetaType<Shortcut>();
  qDBusRegisterMetaType<QList<Shortcut>>();
  // Any argument other than "refuse", or none, means accept.
  const bool accept = argc < 2 || QByteArray(argv[1]) != "refuse";
  Portal portal(accept);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object is registered before the name is claimed, so a client that sees the name appear
  // finds the object already served.
  if (!bus.registerVirtualObject(kPath, &portal, QDBusConnection::SubPath) ||
      !bus.registerService(kService)) {
    QTextStream(stderr) << "portal-standin: cannot serve on the session bus" << Qt::endl;
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char line[64] = {};
    // Reads at most 63 bytes and takes them as one command, so the sender should wait for the
    // answer before writing the next. End of input or a read error ends the program.
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0)
      return app.quit();
    if (QByteArray(line, n).trimmed() == "activate")
      say(portal.activate() ? QStringLiteral("ok") : QStringLiteral("none"));
  });
  // Printed only after the name is owned and the notifier is set up, so a test may start its
  // client on seeing it.
  say(QStringLiteral("ready"));
  return app.exec();
}
