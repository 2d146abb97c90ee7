/*
 * Walks through a chain of asynchronous D-Bus calls, with m_step telling which answer is awaited.
 * bind() probes the interface, onVersion() asks for a session, and onResponse() takes the
 * session's path and then asks for the shortcut; a second Response completes the binding. Errors
 * on the way end in fail(), which releases what is held before it emits refused(). Only one
 * request is watched at a time, in m_requestPath.
 */
#include "platform/hotkey/portalshortcut.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Sent when binding and compared in onActivated(), so both must use the same text.
const QString kShortcutId = QStringLiteral("toggle-playback");
// The longest that release() may block its thread while closing a session.
constexpr int kCloseTimeoutMs = 500;

// One entry of the a(sa{sv}) list BindShortcuts takes.
struct ShortcutEntry {
  QString id;
  QVariantMap properties;
};

// The order of the fields gives the D-Bus signature (sa{sv}); the reading operator below must
// follow the same order.
QDBusArgument& operator<<(QDBusArgument& out, const ShortcutEntry& entry) {
  out.beginStructure();
  out << entry.id << entry.properties;
  out.endStructure();
  return out;
}

// Nothing here reads such an entry, but registering the type with Qt D-Bus requires both
// operators.
const QDBusArgument& operator>>(const QDBusArgument& in, ShortcutEntry& entry) {
  in.beginStructure();
  in >> entry.id >> entry.properties;
  in.endStructure();
  return in;
}

QDBusConnection bus() {
  return QDBusConnection::sessionBus();
}

// The portal names request and session objects after the caller's unique
// bus name: ":1.42" becomes "1_42".
QString senderPart() {
  return bus().baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Takes the handle as an object path or as plain text; a value that is neither gives an empty
// string, which onResponse() treats as failure.
QString handleText(const QVariant& value) {
  if (value.userType() == qMetaTypeId<QDBusObjectPath>())
    return value.value<QDBusObjectPath>().path();
  return value.toString();
}

}  // namespace

// Has to stand outside the unnamed namespace, because the macro specializes a Qt template.
Q_DECLARE_METATYPE(ShortcutEntry)

PortalShortcut::PortalShortcut(QObject* parent)
    : QObject(parent) {
  qDBusRegisterMetaType<ShortcutEntry>();
  // The list needs its own registration: it is the list, not the single entry, that is passed as
  // an argument.
  qDBusRegisterMetaType<QList<ShortcutEntry>>();
}

PortalShortcut::~PortalShortcut() {
  release();
}

void PortalShortcut::bind() {
  release();
  if (!bus().isConnected()) {
    // Emitted before bind() returns, so a caller can hear the refusal before it sees its own call
    // finish.
    Q_EMIT refused();
    return;
  }
  m_step = Step::Probing;
  QDBusMessage get = QDBusMessage::createMethodCall(
      kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kInterface << QStringLiteral("version");
  auto* call = new QDBusPendingCallWatcher(bus().asyncCall(get), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, &PortalShortcut::onVersion);
}

void PortalShortcut::onVersion(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  // Drops a reply that arrives after release() has set the step back to Idle.
  if (m_step != Step::Probing)
    return;
  const QDBusPendingReply<QDBusVariant> reply = *call;
  // Only the presence of the property counts; its value is not compared with anything.
  if (reply.isError())
    return fail();
  createSession();
}

void PortalShortcut::createSession() {
  m_step = Step::CreatingSession;
  // In process 1234 the first token is "eterofon1234_1" and the next one ends in _2, so successive
  // requests get different object paths.
  const QString token =
      QStringLiteral("eterofon%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
  const QVariantMap options{{QStringLiteral("handle_token"), token},
                            {QStringLiteral("session_handle_token"), token}};
  request(QStringLiteral("CreateSession"), {options}, token);
}

void PortalShortcut::bindShortcut() {
  m_step = Step::Binding;
  const QString token =
      QStringLiteral("eterofon%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
  // The trigger is only a preference: the portal or the user may settle on another key, and
  // activated() then reports that one.
  const ShortcutEntry entry{kShortcutId,
                            {{QStringLiteral("description"), QStringLiteral("Włącz/wyłącz radio")},
                             {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+F12")}}};
  const QVariantMap options{{QStringLiteral("handle_token"), token}};
  // The explicit fromValue() calls keep the D-Bus types: an object path, not a string, and a list
  // of structures.
  request(QStringLiteral("BindShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(QList<ShortcutEntry>{entry}),
           QString(), options},
          token);
}

void PortalShortcut::request(const QString& method, const QList<QVariant>& arguments, const QString& token) {
  // Subscribes before the call is sent, as the Response could otherwise come too early. For the
  // bus name ":1.42" the path ends in /request/1_42/eterofon1234_1.
  watchRequest(kPath + QStringLiteral("/request/") + senderPart() + QLatin1Char('/') + token);
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalShortcut::onRequestSent);
}

// An older portal may name the request object otherwise: the Response is
// then awaited on the object it names.
void PortalShortcut::onRequestSent(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  if (m_step != Step::CreatingSession && m_step != Step::Binding)
    return;
  const QDBusPendingReply<QDBusObjectPath> reply = *call;
  if (reply.isError())
    return fail();
  if (reply.value().path() != m_requestPath)
    watchRequest(reply.value().path());
}

void PortalShortcut::watchRequest(const QString& path) {
  // Drops the earlier subscription first, so that only the request named by m_requestPath can
  // reach onResponse().
  unwatchRequest();
  m_requestPath = path;
  bus().connect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(onResponse(uint, QVariantMap)));
}

void PortalShortcut::unwatchRequest() {
  if (m_requestPath.isEmpty())
    return;
  // Must repeat the arguments of the connect() in watchRequest(), or the subscription would stay
  // in place.
  bus().disconnect(kService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this,
                   SLOT(onResponse(uint, QVariantMap)));
  m_requestPath.clear();
}

// Response 0 is success; 1 the user cancelled; 2 any other end.
void PortalShortcut::onResponse(uint response, const QVariantMap& results) {
  // A request object answers once, so its subscription ends here, before bindShortcut() sets up
  // the next.
  unwatchRequest();
  if (response != 0)
    return fail();
  if (m_step == Step::CreatingSession) {
    m_session = handleText(results.value(QStringLiteral("session_handle")));
    if (m_session.isEmpty())
      return fail();
    // Subscribed before binding is requested, so that no press after the binding is lost. The
    // signal comes from the portal's common object, not from the session's, hence the session
    // check in onActivated().
    bus().connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    return bindShortcut();
  }
  if (m_step == Step::Binding) {
    m_step = Step::Bound;
    m_bound = true;
    Q_EMIT bound();
  }
}

void PortalShortcut::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                 const QVariantMap&) {
  if (m_bound && session.path() == m_session && id == kShortcutId)
    Q_EMIT activated();
}

void PortalShortcut::fail() {
  // Releasing first leaves the object Idle, so a receiver of refused() may call bind() again at
  // once.
  release();
  Q_EMIT refused();
}

// Returns to Idle from any step and emits nothing itself. m_session must stay set until Close has
// been sent, since it names the object to call.
void PortalShortcut::release() {
  unwatchRequest();
  if (!m_session.isEmpty()) {
    bus().disconnect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Waited for (briefly): at exit nothing would send a queued call any more.
    bus().call(
        QDBusMessage::createMethodCall(kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                       QStringLiteral("Close")),
        QDBus::Block, kCloseTimeoutMs);
    m_session.clear();
  }
  m_bound = false;
  m_step = Step::Idle;
}
