#include "platform/zasobnik/trayicon.h"

#include "platform/zasobnik/desktopnotifier.h"
#include "platform/zasobnik/traytexts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>

namespace zasobnik {

namespace {

constexpr int kWatcherAnswerMs = 2000;

// Qt puts its tray icons on a StatusNotifierItem host when one is registered
// with the watcher as the first icon is made, and docks them in an XEmbed
// tray, drawing their hints itself, otherwise. Asked just before Qt asks;
// without a clear answer the hint is treated as Qt's to draw, the form that
// is safe on both.
bool statusNotifierHostRegistered() {
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(watcher).value()) {
    return false;
  }
  QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, kWatcherAnswerMs);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

}  // namespace

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent),
      m_qtDrawsHint(!statusNotifierHostRegistered()),
      m_icon(new QSystemTrayIcon(this)),
      m_notifier(new DesktopNotifier(this)) {
  connect(m_icon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
  connect(m_notifier, &DesktopNotifier::shown, this, &TrayIcon::balloonShown);
}

TrayIcon::~TrayIcon() {
  m_notifier->hide();
}

void TrayIcon::setIcons(const QList<QIcon>& icons) {
  m_icons = icons;
  setIconIndex(m_iconIndex);
}

void TrayIcon::setIconIndex(int index) {
  m_iconIndex = index;
  if (index >= 0 && index < m_icons.size()) {
    m_icon->setIcon(m_icons.at(index));
  }
}

void TrayIcon::setHint(const QString& hint) {
  const QString cut = cutText(hint, HintLimit);
  if (cut != m_hint) {
    m_hint = cut;
    m_icon->setToolTip(hintText(cut, m_qtDrawsHint));
  }
}

void TrayIcon::setMenu(QMenu* menu) {
  m_icon->setContextMenu(menu);
}

void TrayIcon::setVisible(bool visible) {
  m_icon->setVisible(visible);
}

bool TrayIcon::isVisible() const {
  return m_icon->isVisible();
}

void TrayIcon::showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds,
                           bool showInformation) {
  if (icon == BalloonIcon::Information && !showInformation) {
    return;
  }
  if (!DesktopNotifier::serviceAvailable()) {
    showFallbackBalloon(title, text, icon, timeoutSeconds);
    return;
  }
  DesktopNotifier::Balloon balloon;
  balloon.title = title;
  balloon.text = text;
  balloon.error = icon == BalloonIcon::Error;
  balloon.timeoutMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1;
  m_notifier->show(balloon);
}

void TrayIcon::hideBalloon() {
  m_notifier->hide();
}

void TrayIcon::activated(int reason) {
  // Measured before `pressed`, whose handler may pause the thread.
  const bool secondClick = reason == QSystemTrayIcon::Trigger && completesDoubleClick();
  Q_EMIT pressed();
  switch (reason) {
  case QSystemTrayIcon::Trigger:
    if (secondClick) {
      Q_EMIT doubleClicked();
    } else {
      Q_EMIT clicked();
    }
    break;
  case QSystemTrayIcon::DoubleClick:
    m_lastClick.invalidate();
    Q_EMIT doubleClicked();
    break;
  case QSystemTrayIcon::Context:
    Q_EMIT contextMenuRequested();
    break;
  default:
    break;
  }
}

// An XEmbed icon reports a double click as a click followed by a double
// click; a StatusNotifierItem host has no double click and sends one
// activation per click. A click that follows an unpaired one within the
// desktop's double-click interval completes a double click.
bool TrayIcon::completesDoubleClick() {
  const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  if (m_lastClick.isValid() && m_lastClick.elapsed() < interval) {
    m_lastClick.invalidate();
    return true;
  }
  m_lastClick.start();
  return false;
}

// Qt's own balloon reads its text as plain text only when it does not look
// like markup, so this path is used only when nothing better exists, and
// its texts are escaped as rich text.
void TrayIcon::showFallbackBalloon(const QString& title, const QString& text, BalloonIcon icon,
                                   int timeoutSeconds) {
  const auto kind = icon == BalloonIcon::Error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information;
  m_icon->showMessage(fallbackBalloonText(title, BalloonTitleLimit),
                      fallbackBalloonText(text, BalloonTextLimit), kind,
                      timeoutSeconds > 0 ? timeoutSeconds * 1000 : 10000);
  Q_EMIT balloonShown();
}

}  // namespace zasobnik
