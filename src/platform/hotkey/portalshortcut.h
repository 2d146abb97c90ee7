#pragma once
// The hot key through the desktop portal (org.freedesktop.portal.Desktop on
// the session bus, interface org.freedesktop.portal.GlobalShortcuts), for
// sessions where no X server grab exists (Wayland). The portal answers each
// request later, with a Response signal on a request object of its own, and
// may first ask the user; so binding ends in bound() or refused(), and every
// press of the bound key arrives as activated(). Main thread only.
//
// The steps: the interface's version property (is it offered at all?),
// CreateSession, then BindShortcuts with one shortcut whose preferred
// trigger is Ctrl+Alt+F12. Closing the session releases the shortcut.

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusPendingCallWatcher;

class PortalShortcut : public QObject {
  Q_OBJECT
public:
  explicit PortalShortcut(QObject* parent = nullptr);
  ~PortalShortcut() override;

  // Starts binding; a binding already under way or made is released first.
  void bind();
  // Closes the portal session; safe when there is none.
  void release();
  bool isBound() const { return m_bound; }

Q_SIGNALS:
  void bound();
  // No portal, no GlobalShortcuts interface, or the portal (or the user)
  // said no.
  void refused();
  // The bound key was pressed.
  void activated();

private Q_SLOTS:
  void onResponse(uint response, const QVariantMap& results);
  void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);

private:
  enum class Step { Idle, Probing, CreatingSession, Binding, Bound };

  void onVersion(QDBusPendingCallWatcher* call);
  void createSession();
  void bindShortcut();
  // Sends a request whose answer comes as Response on a request object; the
  // object's path is known in advance, so the answer cannot be missed.
  void request(const QString& method, const QList<QVariant>& arguments, const QString& token);
  void onRequestSent(QDBusPendingCallWatcher* call);
  void watchRequest(const QString& path);
  void unwatchRequest();
  void fail();

  Step m_step = Step::Idle;
  QString m_requestPath;  // the request whose Response is awaited
  QString m_session;      // the session's object path, once created
  bool m_bound = false;
  int m_serial = 0;  // makes each token unique in this process
};
