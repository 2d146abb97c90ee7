/*
 * Builds the whole menu once and hands out its entries as public pointers, so the owner connects
 * the actions itself. Qt parenting owns the items and the submenu. Later changes of the playing
 * state go through showPlaying, which rewrites the first caption and switches the copy item. The
 * entries start out as showPlaying(false) would leave them.
 */
#include "ui/widgets/traymenu.h"

#include "ui/widgets/pictures.h"

using pictures::MenuPicture;

TrayMenu::TrayMenu(QWidget* parent)
    : QMenu(parent) {
  const auto item = [](QMenu* menu, MenuPicture picture, const QString& caption) {
    return menu->addAction(pictures::menuIcon(picture), caption);
  };
  // The letter after each & is the access key. No two entries of this menu share one, so a new
  // caption needs a letter still free.
  StatusMenuItem = item(this, MenuPicture::StartStop, QStringLiteral("&Rozpocznij odtwarzanie"));
  setDefaultAction(StatusMenuItem);
  RegulacjaMenuItem = item(this, MenuPicture::Window, QStringLiteral("P&okaż/schowaj okno główne"));
  addSeparator();
  DodatkiMenu = new QMenu(QStringLiteral("Funkcje &dodatkowe"), this);
  DodatkiMenu->setIcon(pictures::menuIcon(MenuPicture::Extras));
  // addMenu returns the action that stands for the submenu, which is a different object from the
  // submenu itself.
  DodatkiMenuItem = addMenu(DodatkiMenu);
  RamowkaMenuItem = item(DodatkiMenu, MenuPicture::Schedule, QStringLiteral("&Ramówka"));
  // Starts disabled, and showPlaying does not touch it.
  RamowkaMenuItem->setEnabled(false);
  addSeparator();
  ZadzwonMenuItem = item(this, MenuPicture::Call, QStringLiteral("Zadzwoń za pomocą &Skype..."));
  addSeparator();
  KopiujMenuItem = item(this, MenuPicture::Copy, QStringLiteral("&Kopiuj status do schowka"));
  KopiujMenuItem->setEnabled(false);
  addSeparator();
  UstawieniaMenuItem = item(this, MenuPicture::Settings, QStringLiteral("&Ustawienia..."));
  InformacjeMenuItem = item(this, MenuPicture::About, QStringLiteral("I&nformacje o programie"));
  addSeparator();
  ChatMenuItem = item(this, MenuPicture::Chat, QStringLiteral("&Chat"));
  addSeparator();
  ZakonczMenuItem = item(this, MenuPicture::Quit, QStringLiteral("&Zakończ"));
}

void TrayMenu::showPlaying(bool playing) {
  // Both captions use R as the access key, so the same key works in either state.
  StatusMenuItem->setText(playing ? QStringLiteral("Zat&rzymaj odtwarzanie")
                                  : QStringLiteral("&Rozpocznij odtwarzanie"));
  KopiujMenuItem->setEnabled(playing);
}
