#pragma once
// The program's icon in the notification area: an icon chosen by index, a
// hint, mouse signals and balloons. The icon itself is QSystemTrayIcon
// (StatusNotifierItem when a host runs, else XEmbed); balloons go to the
// desktop's notification service, and to QSystemTrayIcon's own balloon only
// when no such service exists.

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace zasobnik {

class DesktopNotifier;

enum class BalloonIcon { Information = 1, Error = 3 };

class TrayIcon : public QObject {
  Q_OBJECT

public:
  explicit TrayIcon(QObject* parent = nullptr);
  ~TrayIcon() override;

  void setIcons(const QList<QIcon>& icons);
  void setIconIndex(int index);
  int iconIndex() const { return m_iconIndex; }

  // Kept to 127 characters and shown as written, whoever draws it.
  void setHint(const QString& hint);
  QString hint() const { return m_hint; }

  // The pop-up menu, shown by a right click (or by the tray host).
  void setMenu(QMenu* menu);
  void setVisible(bool visible);
  bool isVisible() const;

  // A balloon titled `title` (63 characters at most) with `text` (255 at
  // most, shown as plain text) for `timeoutSeconds` seconds (0: the
  // service's own time). An information balloon is shown only when
  // `showInformation` is true; an error balloon always.
  void showBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds,
                   bool showInformation);
  void hideBalloon();

Q_SIGNALS:
  void pressed();  // any mouse button, before the signals below
  void clicked();  // left click
  // A left double click; its second click is no click. Hosts that report
  // only activations (StatusNotifierItem) give two activations within the
  // desktop's double-click interval instead.
  void doubleClicked();
  void contextMenuRequested();
  void balloonShown();

private:
  void activated(int reason);
  bool completesDoubleClick();
  void showFallbackBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds);

  const bool m_qtDrawsHint;  // XEmbed: Qt draws the hint, guessing its format
  QSystemTrayIcon* m_icon;
  DesktopNotifier* m_notifier;
  QString m_hint;
  QList<QIcon> m_icons;
  int m_iconIndex = 0;
  QElapsedTimer m_lastClick;  // the click that may begin a double click; invalid when none
};

}  // namespace zasobnik
