#pragma once
// The program's place in the notification area: the icon, its pop-up menu,
// the delay that tells a single click from a double one, and the balloons
// with their display time. What the items and clicks mean is decided by the
// owner, which connects the signals below; only the two addresses of the
// menu (the chat and the call) are opened here. Main thread only.

#include "core/exacttimer.h"
#include "platform/zasobnik/trayicon.h"

#include <QObject>
#include <QString>

class QWidget;
class TrayMenu;

class Tray : public QObject {
  Q_OBJECT
public:
  // `menuParent` is the window the menu belongs to.
  explicit Tray(QWidget* menuParent);

  // SekundyPodpowiedzi: how long a balloon stays, in seconds; 0 or less
  // leaves it to the desktop.
  void setSekundyPodpowiedzi(int seconds) { m_sekundyPodpowiedzi = seconds; }
  int SekundyPodpowiedzi() const { return m_sekundyPodpowiedzi; }

  // A balloon titled with the program's name.
  void showBalloon(const QString& text, zasobnik::BalloonIcon icon);
  // The icon's hint (cut to 127 characters by the tray).
  void setHint(const QString& text);
  // The icon and the menu items of the playing or the stopped state.
  void showPlaying(bool playing);
  // Playback was toggled some other way: a single click still waiting for
  // its delay is dropped.
  void dropPendingClick();
  bool KlikniecieIkony() const { return m_klikniecieIkony; }

  TrayMenu* menu() const { return m_menu; }
  zasobnik::TrayIcon* icon() const { return m_icon; }

Q_SIGNALS:
  void toggleRequested();    // "&Rozpocznij"/"Zat&rzymaj odtwarzanie", the double click
  void showHideRequested();  // "&Regulacja", a single click after its delay
  void copyRequested();      // "&Kopiuj status do schowka"
  void scheduleRequested();  // "&Ramówka"
  void settingsRequested();  // "&Ustawienia..."
  void aboutRequested();     // "&Informacje"
  void quitRequested();      // "&Zakończ"

private:
  void connectIcon();
  void connectMenu();
  void CoolTrayIconMouseDown();
  void CoolTrayIconClick();
  void CoolTrayIconDblClick();
  void RegulatorTimerTimer();
  void CoolTrayIconBalloonHintShow();
  void SchowajTimerTimer();
  void ChatMenuItemClick();
  void ZadzwonMenuItemClick();

  TrayMenu* m_menu;
  zasobnik::TrayIcon* m_icon;
  ExactTimer m_regulatorTimer;     // RegulatorTimer: the single-click delay
  ExactTimer m_schowajTimer;       // SchowajTimer: hides a balloon after its time
  bool m_klikniecieIkony = false;  // KlikniecieIkony: a single click awaits its delay
  int m_sekundyPodpowiedzi = 0;
};
