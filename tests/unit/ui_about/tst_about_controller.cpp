// How the controller opens the about window: "/a" at start (start-up waits
// for it), the tray item as a toggle, and "Zakończ" while it is open.
// Runs without a display (offscreen platform).

#include "core/parametry.h"
#include "core/rejestr.h"
#include "ui/aboutUnit.h"
#include "ui/mainUnit.h"
#include "ui/tray.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

TInformacjeForma* openAbout() {
  const QWidgetList okna = QApplication::topLevelWidgets();
  for (QWidget* okno : okna) {
    auto* forma = qobject_cast<TInformacjeForma*>(okno);
    if (forma && forma->isVisible())
      return forma;
  }
  return nullptr;
}

}  // namespace

class AboutControllerTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase() { decodeConstantTexts(); }

  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
  }

  // A fresh installation: the count already holds this start.
  void startWithAShowsTheListeningTime() {
    ZapiszLiczbe(constants().KluczUstawien, QStringLiteral("CzasSluchania"), 3725);
    TRegulatorForma forma;
    QString czas, uruchomienia;
    bool otwarte = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(openAbout());
      czas = openAbout()->CzasLabel->text();
      uruchomienia = openAbout()->UruchomieniaLabel->text();
      otwarte = forma.state().OknoInformacjiOtwarte;
      openAbout()->ZamknijButton->click();
    });
    QVERIFY(forma.FormCreate({QStringLiteral("eterofon"), QStringLiteral("/a")}));
    QCOMPARE(czas, QStringLiteral("Łączny czas słuchania radia: 01:02:05"));
    QCOMPARE(uruchomienia, QStringLiteral("Uruchomień programu: 1"));
    QVERIFY(otwarte);
    QVERIFY(!forma.state().OknoInformacjiOtwarte);
    QVERIFY(!openAbout());
  }

  void trayItemToggles() {
    TRegulatorForma forma;
    QVERIFY(forma.FormCreate({QStringLiteral("eterofon")}));
    QPointer<TInformacjeForma> okno;
    bool dzialal = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(openAbout());
      okno = openAbout();
      QTRY_VERIFY(okno->Efekt().frameNumber() > 0);
      dzialal = true;
      Q_EMIT forma.tray()->aboutRequested();  // chosen again: closes it
    });
    Q_EMIT forma.tray()->aboutRequested();
    QVERIFY(dzialal);
    QVERIFY(!forma.state().OknoInformacjiOtwarte);
    QVERIFY(okno.isNull());  // freed when it closed

    // It opens again, and the time is appended once to the original caption.
    QString czas;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(openAbout());
      czas = openAbout()->CzasLabel->text();
      openAbout()->ZamknijButton->click();
    });
    Q_EMIT forma.tray()->aboutRequested();
    QCOMPARE(czas, QStringLiteral("Łączny czas słuchania radia: 00:00:00"));
  }

  void quitWhileOpen() {
    TRegulatorForma forma;
    QVERIFY(forma.FormCreate({QStringLiteral("eterofon")}));
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(openAbout());
      forma.ZakonczMenuItemClick();
    });
    Q_EMIT forma.tray()->aboutRequested();
    QVERIFY(forma.state().Zamykanie);
    QVERIFY(!forma.state().OknoInformacjiOtwarte);
    QVERIFY(!openAbout());
  }

private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(AboutControllerTest)
#include "tst_about_controller.moc"
