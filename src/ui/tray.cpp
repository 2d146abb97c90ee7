/*
 * Turns the tray icon's signals and the menu's items into requests for the owner, and opens the
 * chat and call addresses itself. A click raises m_klikniecieIkony and starts a 500 ms timer;
 * showHideRequested goes out when that time is up, unless a double click or dropPendingClick()
 * cancels it first. A balloon runs on a second timer, which starts once the icon reports the
 * balloon as shown and hides it at the end.
 */
#include "ui/tray.h"

#include "core/parametry.h"
#include "platform/system/links.h"
#include "platform/zasobnik/trayicon.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/traymenu.h"

#include <QThread>

#include <utility>

namespace {

constexpr int kClickDelayMs = 500;  // ms between a tray click and its effect
constexpr int kPressPauseMs = 50;   // ms the main thread sleeps on a tray press

}  // namespace

Tray::Tray(QWidget* menuParent)
    : QObject(menuParent),
      m_menu(new TrayMenu(menuParent)),
      m_icon(new zasobnik::TrayIcon(this)) {
  // The order matters: showPlaying() picks index 0 for stopped and 1 for playing.
  m_icon->setIcons({pictures::trayIcon(0), pictures::trayIcon(1)});
  m_icon->setIconIndex(0);
  m_icon->setHint(constants().NazwaProgramu + QStringLiteral(" (zatrzymany)"));
  m_icon->setMenu(m_menu);
  m_icon->setVisible(true);
  m_regulatorTimer.setInterval(kClickDelayMs);
  m_regulatorTimer.setSingleShot(true);
  // No interval is set here, because it depends on m_sekundyPodpowiedzi at the moment a balloon
  // appears.
  m_schowajTimer.setSingleShot(true);
  connectIcon();
  connectMenu();
}

void Tray::connectIcon() {
  connect(m_icon, &zasobnik::TrayIcon::pressed, this, &Tray::CoolTrayIconMouseDown);
  connect(m_icon, &zasobnik::TrayIcon::clicked, this, &Tray::CoolTrayIconClick);
  connect(m_icon, &zasobnik::TrayIcon::doubleClicked, this, &Tray::CoolTrayIconDblClick);
  connect(m_icon, &zasobnik::TrayIcon::balloonShown, this, &Tray::CoolTrayIconBalloonHintShow);
  connect(&m_regulatorTimer, &QTimer::timeout, this, &Tray::RegulatorTimerTimer);
  connect(&m_schowajTimer, &QTimer::timeout, this, &Tray::SchowajTimerTimer);
}

void Tray::connectMenu() {
  connect(m_menu->StatusMenuItem, &QAction::triggered, this, &Tray::toggleRequested);
  connect(m_menu->RegulacjaMenuItem, &QAction::triggered, this, &Tray::showHideRequested);
  connect(m_menu->ZadzwonMenuItem, &QAction::triggered, this, &Tray::ZadzwonMenuItemClick);
  connect(m_menu->KopiujMenuItem, &QAction::triggered, this, &Tray::copyRequested);
  connect(m_menu->RamowkaMenuItem, &QAction::triggered, this, &Tray::scheduleRequested);
  connect(m_menu->UstawieniaMenuItem, &QAction::triggered, this, &Tray::settingsRequested);
  connect(m_menu->InformacjeMenuItem, &QAction::triggered, this, &Tray::aboutRequested);
  connect(m_menu->ChatMenuItem, &QAction::triggered, this, &Tray::ChatMenuItemClick);
  connect(m_menu->ZakonczMenuItem, &QAction::triggered, this, &Tray::quitRequested);
}

// ---- Clicks ----

void Tray::CoolTrayIconMouseDown() {
  QThread::msleep(kPressPauseMs);
}

void Tray::CoolTrayIconClick() {
  // Starting a running timer restarts it, so clicks at 0 and 300 ms give a single signal, at about
  // 800 ms.
  m_klikniecieIkony = true;
  m_regulatorTimer.start();
}

// The double click runs the menu's default item; its first click must not
// also show or hide the window.
void Tray::CoolTrayIconDblClick() {
  dropPendingClick();
  // Without a default item the double click only cancels the waiting click.
  if (QAction* defaultItem = m_menu->defaultAction())
    defaultItem->trigger();
}

void Tray::RegulatorTimerTimer() {
  m_regulatorTimer.stop();
  // The flag is cleared before the signal goes out, so a slot that asks KlikniecieIkony() already
  // gets false.
  if (std::exchange(m_klikniecieIkony, false))
    Q_EMIT showHideRequested();
}

void Tray::dropPendingClick() {
  m_klikniecieIkony = false;
  m_regulatorTimer.stop();
}

// ---- The icon, the hint and the balloons ----

void Tray::setHint(const QString& text) {
  m_icon->setHint(text);
}

void Tray::showPlaying(bool playing) {
  m_icon->setIconIndex(playing ? 1 : 0);
  m_menu->showPlaying(playing);
}

void Tray::showBalloon(const QString& text, zasobnik::BalloonIcon icon) {
  m_icon->showBalloon(constants().NazwaProgramu, text, icon, m_sekundyPodpowiedzi, true);
}

// With no display time the balloon stays until the desktop removes it.
void Tray::CoolTrayIconBalloonHintShow() {
  // The display time is read when the balloon appears, so a changed setting counts from the next
  // one shown. With 5 seconds the timer gets 5000 ms, and a newer balloon starts the count afresh.
  if (m_sekundyPodpowiedzi <= 0)
    return;
  m_schowajTimer.setInterval(m_sekundyPodpowiedzi * 1000);
  m_schowajTimer.start();
}

void Tray::SchowajTimerTimer() {
  m_schowajTimer.stop();
  m_icon->hideBalloon();
}

// ---- The menu's addresses ----

void Tray::ChatMenuItemClick() {
  links::open(constants().AdresCzatu, links::WebSchemes);
}

void Tray::ZadzwonMenuItemClick() {
  links::open(constants().AdresSkype, links::CallSchemes);
}
