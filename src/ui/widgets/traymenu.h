#pragma once
// The tray icon's pop-up menu with every item, its caption and picture.

#include <QMenu>

class TrayMenu : public QMenu {
  Q_OBJECT

public:
  explicit TrayMenu(QWidget* parent = nullptr);

  // "Zat&rzymaj odtwarzanie" while playing, "&Rozpocznij odtwarzanie" else;
  // "&Kopiuj status do schowka" only while playing.
  void showPlaying(bool playing);

  QAction* StatusMenuItem;
  QAction* RegulacjaMenuItem;
  QMenu* DodatkiMenu;
  QAction* DodatkiMenuItem;
  QAction* RamowkaMenuItem;
  QAction* ZadzwonMenuItem;
  QAction* KopiujMenuItem;
  QAction* UstawieniaMenuItem;
  QAction* InformacjeMenuItem;
  QAction* ChatMenuItem;
  QAction* ZakonczMenuItem;
};
