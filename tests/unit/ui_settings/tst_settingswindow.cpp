// The settings window on its own: what it shows from the store, its
// enabling rules and slider labels, what "OK" writes back, the skin preview
// and its undoing, the buffer's refusal, and the real autostart tool.
// Runs without a display (offscreen platform).

#include "core/rejestr.h"
#include "core/settings.h"
#include "platform/autostart/desktopentry.h"
#include "platform/skory/appearance.h"
#include "platform/skory/skinlibrary.h"
#include "ui/settingUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Opens the settings window on a temporary folder, works its widgets from code and compares what
// it shows with what ends up in the store. A typical test puts values under kKlucz, builds the
// window with the environment from otoczenie(), calls OkButtonClick() and then save(), and reads
// the result through liczba() and tekst(). The order counts: stored values must be in place before
// the window is built, and the results are read after save(). Skin previews asked for by the
// window reach a callback that collects them in m_podglady, which init() empties.
const QString kKlucz = QStringLiteral("Eterofon");
const QString kNazwa = QStringLiteral("Eterofon");

// The arguments of one call to the applySkin callback, kept so that a test can compare them field
// by field. An empty nazwa is what choosing the row "(domyślna)" produces, as skinPreview()
// checks.
struct Podglad {
  QString nazwa;
  int odcien = 0;
  int nasycenie = 0;
};

}  // namespace

// Qt Test calls the private slots by itself: a slot ending in _data fills the table for the slot
// of the same name without the suffix, which then runs once per row. The helpers sit in the plain
// private section so that they are not taken for tests.
class SettingsWindowTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  // Qt Test runs this before each test function and each data row, so every row gets its own
  // folder and an empty preview list. If a check fails here, the body of that test is not run.
  void init() {
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its directory
    // with the contents.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Set before the test builds a window or writes a value, so that lookups through
    // XDG_CONFIG_HOME land in the temporary folder rather than in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    m_skory = m_dir->filePath(QStringLiteral("skins"));
    QDir().mkpath(m_skory);
    // freshStore() expects exactly these two files besides the default row, and skinPreview()
    // picks them by name, so adding or renaming a skin here means changing those tests too.
    for (const char* plik : {"Niebieska.qss", "Zielona.qss"}) {
      QFile f(m_skory + QLatin1Char('/') + QLatin1String(plik));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("QWidget { background-color: #203a80; }\n");
    }
    m_podglady.clear();
  }

  // Every page's texts and the values shown for an empty store.
  void freshStore() {
    TUstawieniaForma okno(otoczenie());
    QCOMPARE(okno.windowTitle(), QStringLiteral("Eterofon — Ustawienia"));
    QCOMPARE(okno.size(), QSize(547, 267));
    // families() gives the names that were asked for, not the font that was found, so this holds
    // on a machine without Tahoma.
    QCOMPARE(okno.font().families().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(okno.font().pointSize(), 8);
    QCOMPARE(okno.TreeView->currentItem()->text(0), QStringLiteral("Program"));
    QCOMPARE(okno.PageControl->currentWidget(), okno.InfoTabSheet);
    QCOMPARE(okno.InfoLabel->text(),
             QStringLiteral("Podstawowe ustawienia umożliwiające dostosowanie działania programu"));
    QCOMPARE(okno.TytulPanel->text(), QStringLiteral(" Program "));
    QVERIFY(okno.ZasobnikCheckBox->isChecked());
    QVERIFY(!okno.ZapamietujPozycjeCheckBox->isChecked());
    QVERIFY(!okno.UruchamiajCheckBox->isChecked());
    // Disabled because the autostart box checked above is unticked; enablingRules() covers the
    // same link in both directions.
    QVERIFY(!okno.OdtwarzajCheckBox->isEnabled());
    QVERIFY(okno.AktualizacjeCheckBox->isChecked());
    QCOMPARE(okno.BuforEdit->text(), QStringLiteral("5000"));
    QCOMPARE(okno.RssTrackBar->value(), 0);
    QCOMPARE(okno.CzasAktualizacjiLabel->text(), QStringLiteral("Sprawdzaj kanał RSS co 5 minut"));
    QCOMPARE(okno.PowiadomieniaLiveTrackBar->value(), 0);
    // The folder part depends on the environment, so the default paths are compared by their
    // endings.
    QVERIFY(okno.RssDzwiekPlikEdit->text().endsWith(QStringLiteral("/nowy_rss.mp3")));
    QVERIFY(okno.PowiadomieniaLivePlikEdit->text().endsWith(QStringLiteral("/na_zywo.mp3")));
    QVERIFY(okno.StatusyEdit->text().endsWith(QStringLiteral("/eterofon_statusy.txt")));
    QVERIFY(!okno.StatusyEdit->isEnabled());
    QStringList wiersze;
    for (int i = 0; i < okno.SkoraListBox->count(); ++i)
      wiersze << okno.SkoraListBox->item(i)->text();
    // value(0) gives an empty string for an empty list, so the comparison fails and leaves the
    // test before removeFirst() could run on a list with no rows.
    QCOMPARE(wiersze.value(0), QStringLiteral("(domyślna)"));
    wiersze.removeFirst();
    // Sorted because the test does not demand an order for the files, just that the default row
    // comes before them.
    wiersze.sort();
    QCOMPARE(wiersze, (QStringList{"Niebieska.qss", "Zielona.qss"}));
    QCOMPARE(okno.SkoraListBox->currentRow(), 0);
  }

  // The tree's nodes by absolute index: the page, the title, an information
  // text; a stored index outside 0..10 selects the first node.
  void pages_data() {
    // The word "info" in the third column is a marker, not an object name: those nodes share
    // InfoTabSheet and differ in the title and the text shown there. Other rows name the page as
    // pageName() spells it.
    QTest::addColumn<int>("zakladka");
    QTest::addColumn<QString>("tytul");
    QTest::addColumn<QString>("strona");
    QTest::newRow("0") << 0 << " Program "
                       << "info";
    QTest::newRow("1") << 1 << " Ogólne "
                       << "OgolneTabSheet";
    QTest::newRow("2") << 2 << " Uruchamianie "
                       << "UruchamianieTabSheet";
    QTest::newRow("3") << 3 << " Aktualizacje "
                       << "AktualizacjeTabSheet";
    QTest::newRow("4") << 4 << " Skóra "
                       << "KolorystykaTabSheet";
    QTest::newRow("5") << 5 << " Zaawansowane "
                       << "ZaawansowaneTabSheet";
    QTest::newRow("6") << 6 << " Dodatki "
                       << "info";
    QTest::newRow("7") << 7 << " Zapis statusów "
                       << "NarzedziaTabSheet";
    QTest::newRow("8") << 8 << " Usługi "
                       << "info";
    QTest::newRow("9") << 9 << " RSS "
                       << "RssTabSheet";
    QTest::newRow("10") << 10 << " Audycje \"Na Żywo\" "
                        << "PowiadomieniaTabSheet";
    // 11 and -1 lie just outside both ends of the valid range, so they must give the same title
    // and page as row 0.
    QTest::newRow("11") << 11 << " Program "
                        << "info";
    QTest::newRow("-1") << -1 << " Program "
                        << "info";
  }

  void pages() {
    QFETCH(int, zakladka);
    QFETCH(QString, tytul);
    QFETCH(QString, strona);
    ZapiszLiczbe(kKlucz, QStringLiteral("UstawieniaZakladka"), zakladka);
    TUstawieniaForma okno(otoczenie());
    QCOMPARE(okno.TytulPanel->text(), tytul);
    QWidget* pokazana = okno.PageControl->currentWidget();
    if (strona == QLatin1String("info")) {
      QCOMPARE(pokazana, okno.InfoTabSheet);
      QVERIFY(!okno.InfoLabel->text().isEmpty());
    } else {
      QCOMPARE(pageName(okno, pokazana), strona);
    }
    // Besides the look, the index reported must be the corrected one: a stored 7 gives 7, while a
    // stored 11 or -1 gives 0.
    QCOMPARE(okno.selectedPage(), zakladka >= 0 && zakladka <= 10 ? zakladka : 0);
  }

  // "OK" without changes writes every value back, with the intervals on
  // their sliders' steps and the defaults for empty paths; the tool is not
  // run (it is missing here, so running it would report an error).
  void okWithoutChanges() {
    // 420000 ms is 7 minutes, between two steps of the slider, so it comes back as 300000 (5
    // minutes). The 1200000 below is 20 minutes, exactly on a step, and must survive unchanged.
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasAktualizacjiRss"), 420000);
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasPowiadomienNaZywo"), 1200000);
    // There is no autostart entry in the fresh folder, so the window opens with this box unticked
    // in spite of the stored 1, and 0 is what gets written back.
    ZapiszLiczbe(kKlucz, QStringLiteral("OdtwarzajPrzyUruchamianiu"), 1);
    ZapiszTekst(kKlucz, QStringLiteral("DzwiekRssPlik"), QString());
    SettingsEnvironment o = otoczenie();
    o.tool = m_dir->filePath(QStringLiteral("brak"));
    TUstawieniaForma okno(o);
    okno.OkButtonClick();
    QCOMPARE(okno.result(), int(QDialog::Accepted));
    // save() does the writing and returns the values the program needs at once. An empty toolError
    // proves the missing tool was not started, since the autostart box still matches the entry's
    // state.
    const AppliedSettings w = okno.save();
    QVERIFY(w.toolError.isEmpty());
    QCOMPARE(liczba("CzasAktualizacjiRss"), 300000);
    QCOMPARE(w.czasAktualizacjiRss, 300000);
    QCOMPARE(liczba("CzasPowiadomienNaZywo"), 1200000);
    // The store holds milliseconds and this field seconds: 1200000 / 1000 = 1200.
    QCOMPARE(w.czasPrzypomnienia, 1200);
    QCOMPARE(liczba("OdtwarzajPrzyUruchamianiu"), 0);
    // With no skin stored, the text of the default row itself is written, not an empty string.
    QCOMPARE(tekst("Skora"), QStringLiteral("(domyślna)"));
    QCOMPARE(liczba("BuforOdczytu"), 5000);
    QCOMPARE(liczba("PokazujDymki"), 1);
    QCOMPARE(liczba("AktualizacjaRss"), 1);
    QCOMPARE(liczba("DzwiekRss"), 1);
    QVERIFY(tekst("DzwiekRssPlik").endsWith(QStringLiteral("/nowy_rss.mp3")));
    QVERIFY(tekst("StatusyPlik").endsWith(QStringLiteral("_statusy.txt")));
    QVERIFY(w.aktualizacjaRss && w.przypomnieniaNaZywo && !w.zapisStatusow);
  }

  // Stored interval -> slider position and label -> interval written back.
  void rssSlider_data() {
    // Position p stands for (p + 1) * 5 minutes, rounded down from the stored value and held
    // within 0..10. For example, 900000 ms is 15 minutes and gives position 2, 0 is raised to
    // position 0, and 24 hours is cut to position 10, which writes back 55 minutes or 3300000 ms.
    QTest::addColumn<int>("zapisany");
    QTest::addColumn<int>("pozycja");
    QTest::addColumn<QString>("opis");
    QTest::addColumn<int>("zapisze");
    QTest::newRow("900000") << 900000 << 2 << "Sprawdzaj kanał RSS co 15 minut" << 900000;
    QTest::newRow("420000") << 420000 << 0 << "Sprawdzaj kanał RSS co 5 minut" << 300000;
    QTest::newRow("0") << 0 << 0 << "Sprawdzaj kanał RSS co 5 minut" << 300000;
    QTest::newRow("above") << 24 * 3600000 << 10 << "Sprawdzaj kanał RSS co 55 minut" << 3300000;
  }

  void rssSlider() {
    QFETCH(int, zapisany);
    QFETCH(int, pozycja);
    QFETCH(QString, opis);
    QFETCH(int, zapisze);
    // The name ends in "RSS" here and in "Rss" when it is read back below. The 900000 row could
    // not reach position 2 if the window missed the value under this spelling.
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasAktualizacjiRSS"), zapisany);
    TUstawieniaForma okno(otoczenie());
    QCOMPARE(okno.RssTrackBar->value(), pozycja);
    QCOMPARE(okno.CzasAktualizacjiLabel->text(), opis);
    okno.OkButtonClick();
    okno.save();
    QCOMPARE(liczba("CzasAktualizacjiRss"), zapisze);
  }

  void liveSlider_data() {
    // Position p stands for (p + 1) * 2 minutes, so position 9 is 20 minutes or 1200000 ms. The
    // rows also cover the Polish plural, "minuty" for 2 and 4 but "minut" for 6 and 20.
    QTest::addColumn<int>("pozycja");
    QTest::addColumn<QString>("opis");
    QTest::addColumn<int>("zapisze");
    QTest::newRow("0") << 0 << "Powiadamiaj 2 minuty przed rozpoczęciem audycji \"Na Żywo\"" << 120000;
    QTest::newRow("1") << 1 << "Powiadamiaj 4 minuty przed rozpoczęciem audycji \"Na Żywo\"" << 240000;
    QTest::newRow("2") << 2 << "Powiadamiaj 6 minut przed rozpoczęciem audycji \"Na Żywo\"" << 360000;
    QTest::newRow("9") << 9 << "Powiadamiaj 20 minut przed rozpoczęciem audycji \"Na Żywo\"" << 1200000;
  }

  // Moving the slider rewrites its label at once; "OK" stores its interval
  // and gives the reminder's lead time in seconds.
  void liveSlider() {
    QFETCH(int, pozycja);
    QFETCH(QString, opis);
    QFETCH(int, zapisze);
    // Opens the slider at position 9, so the rows 0, 1 and 2 really move it. In row 9 setValue()
    // changes nothing, and the label must already be right from the opening.
    ZapiszLiczbe(kKlucz, QStringLiteral("CzasPowiadomienNaZywo"), 1200000);
    TUstawieniaForma okno(otoczenie());
    okno.PowiadomieniaLiveTrackBar->setValue(pozycja);
    QCOMPARE(okno.PowiadomieniaLiveCzasLabel->text(), opis);
    okno.OkButtonClick();
    const AppliedSettings w = okno.save();
    QCOMPARE(liczba("CzasPowiadomienNaZywo"), zapisze);
    QCOMPARE(w.czasPrzypomnienia, zapisze / 1000);
  }

  // Each box enables and disables its dependants, at opening and on a click.
  void enablingRules() {
    ZapiszLiczbe(kKlucz, QStringLiteral("AktualizacjaRss"), 0);
    ZapiszLiczbe(kKlucz, QStringLiteral("DzwiekRss"), 1);
    ZapiszLiczbe(kKlucz, QStringLiteral("DzwiekNaZywo"), 0);
    ZapiszLiczbe(kKlucz, QStringLiteral("ZapisujStatusy"), 1);
    TUstawieniaForma okno(otoczenie());
    QVERIFY(!okno.RssTrackBar->isEnabled());
    QVERIFY(!okno.CzasAktualizacjiLabel->isEnabled());
    QVERIFY(!okno.RssDzwiekCheckBox->isEnabled());
    // The sound box is disabled here but still ticked, and its path field follows the tick, not
    // whether the box itself can be used.
    QVERIFY(okno.RssDzwiekPlikEdit->isEnabled());
    QVERIFY(okno.PowiadomieniaLiveTrackBar->isEnabled());
    QVERIFY(!okno.PowiadomieniaLivePlikEdit->isEnabled());
    QVERIFY(!okno.PowiadomieniaLivePlikBitBtn->isEnabled());
    QVERIFY(okno.StatusyEdit->isEnabled() && okno.StatusyButton->isEnabled());

    const QList<std::pair<QCheckBox*, QList<QWidget*>>> reguly{
        {okno.UruchamiajCheckBox, {okno.OdtwarzajCheckBox, okno.OdtwarzajLabel}},
        {okno.RssCheckBox, {okno.RssTrackBar, okno.CzasAktualizacjiLabel, okno.RssDzwiekCheckBox}},
        {okno.RssDzwiekCheckBox, {okno.RssDzwiekPlikEdit, okno.RssDzwiekPlikBitBtn, okno.RssDzwiekPlikLabel}},
        {okno.PowiadomieniaLiveCheckBox,
         {okno.PowiadomieniaLiveTrackBar, okno.PowiadomieniaLiveCzasLabel,
          okno.PowiadomieniaLiveDzwiekCheckBox}},
        {okno.PowiadomieniaLiveDzwiekCheckBox,
         {okno.PowiadomieniaLivePlikEdit, okno.PowiadomieniaLivePlikBitBtn, okno.PowiadomieniaLivePlikLabel}},
        {okno.StatusyCheckBox,
         {okno.StatusyLabel, okno.StatusySciezkaLabel, okno.StatusyEdit, okno.StatusyButton}},
    };
    for (const auto& [box, zalezne] : reguly) {
      // The first true may match the state the box already has and emit nothing; the false and the
      // second true are real changes in both directions. Each box is left ticked for the entries
      // after it.
      for (const bool stan : {true, false, true}) {
        box->setChecked(stan);
        for (QWidget* w : zalezne)
          QVERIFY2(w->isEnabled() == stan, qPrintable(box->text()));
      }
    }
  }

  // A buffer that is no whole number is refused with a message and the old
  // value; the window stays open.
  void bufferRefused() {
    ZapiszLiczbe(kKlucz, QStringLiteral("BuforOdczytu"), 8000);
    TUstawieniaForma okno(otoczenie());
    // Letters after digits, no text, a fraction, and a number too large for a 32-bit int.
    for (const char* zly : {"12a", "", "1.5", "99999999999"}) {
      okno.BuforEdit->setText(QString::fromLatin1(zly));
      okno.OkButtonClick();
      // Rejected is 0, which is also the result a new dialog starts with, so this shows that the
      // click did not accept the window.
      QCOMPARE(okno.result(), int(QDialog::Rejected));
      // OkButtonClick() has returned while the message is still on screen, so the message must not
      // block; a modal loop would hang the test here.
      QVERIFY(okno.BuforBlad && okno.BuforBlad->isVisible());
      QCOMPARE(okno.BuforEdit->text(), QStringLiteral("8000"));
      QCOMPARE(okno.PageControl->currentWidget(), okno.ZaawansowaneTabSheet);
      okno.BuforBlad->close();
    }
    // Spaces around the number are allowed, and a good value is accepted after the four refusals
    // in the same window.
    okno.BuforEdit->setText(QStringLiteral(" 12000 "));
    okno.OkButtonClick();
    QCOMPARE(okno.result(), int(QDialog::Accepted));
    okno.save();
    QCOMPARE(liczba("BuforOdczytu"), 12000);
  }

  // Enter is "OK" and Escape "Anuluj", also from the buffer's field and the
  // tree.
  void keys() {
    for (const bool zBufora : {false, true}) {
      TUstawieniaForma okno(otoczenie());
      okno.show();
      QWidget* cel = zBufora ? static_cast<QWidget*>(okno.BuforEdit) : okno.TreeView;
      cel->setFocus();
      // The key is sent straight to the given widget, so the test fails if the tree or the field
      // keeps Return for itself instead of letting it reach the dialog.
      QTest::keyClick(cel, Qt::Key_Return);
      QCOMPARE(okno.result(), int(QDialog::Accepted));
    }
    TUstawieniaForma okno(otoczenie());
    okno.show();
    // A new dialog's result is already 0, the value of Rejected; -1 makes sure that it is Escape
    // that sets it.
    okno.setResult(-1);
    QTest::keyClick(okno.BuforEdit, Qt::Key_Escape);
    QCOMPARE(okno.result(), int(QDialog::Rejected));
  }

  // The preview restyles on a new row or slider position, within one tick,
  // and not on ticks that change nothing; the stored skin comes back after
  // "Anuluj".
  void skinPreview() {
    ZapiszTekst(kKlucz, QStringLiteral("Skora"), QStringLiteral("Zielona.qss"));
    ZapiszLiczbe(kKlucz, QStringLiteral("SkoraOdcien"), 10);
    TUstawieniaForma okno(otoczenie());
    QCOMPARE(okno.SkoraListBox->currentItem()->text(), QStringLiteral("Zielona.qss"));
    QCOMPARE(okno.HueTrackBar->value(), 10);
    // A tick straight after the opening must find the stored skin and sliders unchanged and ask
    // for no preview.
    okno.KoloryTimerTimer();
    QVERIFY(m_podglady.isEmpty());

    okno.SkoraListBox->setCurrentItem(
        okno.SkoraListBox->findItems("Niebieska.qss", Qt::MatchExactly).first());
    // A new row is previewed at once, without waiting for the timer.
    QCOMPARE(m_podglady.size(), 1);
    QCOMPARE(m_podglady.last().nazwa, QStringLiteral("Niebieska.qss"));
    okno.HueTrackBar->setValue(60);
    okno.SaturationTrackBar->setValue(30);
    // Both sliders move before the event loop runs again, so a single tick picks up the two
    // changes together: the count goes from 1 to 2, not to 3.
    QTRY_COMPARE(m_podglady.size(), 2);
    QCOMPARE(m_podglady.last().odcien, 60);
    QCOMPARE(m_podglady.last().nasycenie, 30);
    okno.KoloryTimerTimer();
    okno.KoloryTimerTimer();
    QCOMPARE(m_podglady.size(), 2);
    okno.SkoraListBox->setCurrentRow(0);
    QCOMPARE(m_podglady.last().nazwa, QString());

    okno.reject();
    // Gives back the stored name and hue, and 0 for the saturation, which was not stored. The last
    // check shows that the previews left the store alone.
    okno.restoreSkin();
    QCOMPARE(m_podglady.last().nazwa, QStringLiteral("Zielona.qss"));
    QCOMPARE(m_podglady.last().odcien, 10);
    QCOMPARE(m_podglady.last().nasycenie, 0);
    QCOMPARE(tekst("Skora"), QStringLiteral("Zielona.qss"));
  }

  // Under every skin the sliders show the window's own background (no band
  // of another colour around them) and the page's controls its font.
  void skinnedPage_data() {
    QTest::addColumn<QString>("skora");
    QTest::addRow("built-in") << QString();
    QTest::addRow("from the folder") << QStringLiteral("Niebieska.qss");
    QTest::addRow("colours only") << QStringLiteral("Morska.qss");
  }

  void skinnedPage() {
    QFETCH(QString, skora);
    ZapiszTekst(kKlucz, QStringLiteral("Skora"), skora);
    ZapiszLiczbe(kKlucz, QStringLiteral("UstawieniaZakladka"), 4);
    // Written here and not in init(), because freshStore() counts on two skins. The file holds no
    // style rules, just colours inside a comment.
    QFile morska(m_skory + QStringLiteral("/Morska.qss"));
    QVERIFY(morska.open(QIODevice::WriteOnly));
    morska.write("/* eterofon-skin\n window: #16324f; text: #dbe9f6; base: #10263d; */\n");
    morska.close();
    // The program shows the stored skin before the window opens.
    skory::applyToProgram(skory::SkinLibrary::load(m_skory, skora, 0, 0));
    TUstawieniaForma okno(otoczenie());
    QCOMPARE(okno.PageControl->currentWidget(), okno.KolorystykaTabSheet);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    // Taken before the built-in skin is put back, so the pixels below show the skin under test.
    // Putting it back before the checks keeps a failed one from leaving the skin on for later
    // tests.
    const QImage shot = okno.grab().toImage();
    skory::applyToProgram(skory::SkinLibrary::builtIn());
    QCOMPARE(QFontInfo(okno.SkoraListBox->font()).pointSize(), 8);
    const QWidget* strona = okno.KolorystykaTabSheet;
    // The page's background is sampled 3 pixels in from its bottom right corner: on a page of 300
    // x 200 that is (296, 196), then moved into window coordinates because the picture covers the
    // whole window. Using them as pixel positions needs a display scale of 1.
    const QRgb tlo = shot.pixel(strona->mapTo(&okno, strona->rect().bottomRight() - QPoint(3, 3)));
    for (const QSlider* suwak : {okno.HueTrackBar, okno.SaturationTrackBar}) {
      for (const QPoint rog : {QPoint(0, 0), QPoint(suwak->width() - 1, 0)})
        QCOMPARE(QColor(shot.pixel(suwak->mapTo(&okno, rog))).name(), QColor(tlo).name());
    }
  }

  // The box shows the entry's real state; ticking it and "OK" runs the real
  // tool, whose entry then runs this executable with "/s"; unticking removes
  // it. "Odtwarzaj po uruchomieniu" is shown only while autostart is on.
  void autostartBox() {
    ZapiszLiczbe(kKlucz, QStringLiteral("OdtwarzajPrzyUruchamianiu"), 1);
    // The space and the quotation marks in the path make the entry's quoting matter: entryRuns()
    // must find the same file and "/s" as separate arguments.
    const QString plik = m_dir->filePath(QStringLiteral("Moje \"programy\"/eterofon"));
    const QStringList polecenie{plik, QStringLiteral("/s")};
    SettingsEnvironment o = otoczenie();
    o.programFile = plik;
    {
      TUstawieniaForma okno(o);
      QVERIFY(!okno.UruchamiajCheckBox->isChecked());
      // The stored 1 is not shown while there is no autostart entry; the second window below,
      // opened with the entry in place, shows the box ticked.
      QVERIFY(!okno.OdtwarzajCheckBox->isChecked());
      okno.UruchamiajCheckBox->setChecked(true);
      okno.OdtwarzajCheckBox->setChecked(true);
      okno.OkButtonClick();
      const AppliedSettings w = okno.save();
      QCOMPARE(w.toolError, QString());
    }
    QVERIFY(autostart::entryRuns(kNazwa, polecenie));
    {
      TUstawieniaForma okno(o);
      QVERIFY(okno.UruchamiajCheckBox->isChecked());
      QVERIFY(okno.OdtwarzajCheckBox->isChecked() && okno.OdtwarzajCheckBox->isEnabled());
      // Disables the playback box but leaves its tick, which is why 1 is still stored at the end.
      // In okWithoutChanges() the box was unticked from the opening, and 0 was stored.
      okno.UruchamiajCheckBox->setChecked(false);
      okno.OkButtonClick();
      okno.save();
    }
    QVERIFY(!QFile::exists(autostart::entryPath(kNazwa)));
    QCOMPARE(liczba("OdtwarzajPrzyUruchamianiu"), 1);  // a disabled box is stored too
  }

  // A tool that cannot be started is reported; the other values are stored.
  void missingTool() {
    SettingsEnvironment o = otoczenie();
    o.tool = m_dir->filePath(QStringLiteral("brak/eterionadmin"));
    TUstawieniaForma okno(o);
    // The tick now differs from the entry's real state, so save() has to start the tool, and the
    // start fails.
    okno.UruchamiajCheckBox->setChecked(true);
    okno.ZasobnikCheckBox->setChecked(false);
    okno.OkButtonClick();
    const AppliedSettings w = okno.save();
    QVERIFY(!w.toolError.isEmpty());
    QCOMPARE(liczba("PokazujDymki"), 0);
    QCOMPARE(liczba("CzasAktualizacjiRss"), 300000);
  }

private:
  // Built anew for each call, so a test may change tool or programFile in its copy without
  // touching others. The callback holds this, so a window must not outlive the test object.
  SettingsEnvironment otoczenie() {
    SettingsEnvironment o;
    o.key = kKlucz;
    o.nazwaProgramu = kNazwa;
    o.programFile = m_dir->filePath(QStringLiteral("eterofon"));
    o.skinsFolder = m_skory;
    o.tool = QStringLiteral(ETERIONADMIN);
    o.applySkin = [this](const QString& nazwa, int odcien, int nasycenie) {
      m_podglady.append({nazwa, odcien, nasycenie});
    };
    return o;
  }

  // Turns a page into its name so that a failed comparison prints something readable. A page not
  // in the list, InfoTabSheet included, gives an empty string, which matches no row.
  static QString pageName(const TUstawieniaForma& okno, const QWidget* strona) {
    const QList<std::pair<const QWidget*, const char*>> nazwy{
        {okno.OgolneTabSheet, "OgolneTabSheet"},
        {okno.UruchamianieTabSheet, "UruchamianieTabSheet"},
        {okno.AktualizacjeTabSheet, "AktualizacjeTabSheet"},
        {okno.KolorystykaTabSheet, "KolorystykaTabSheet"},
        {okno.ZaawansowaneTabSheet, "ZaawansowaneTabSheet"},
        {okno.NarzedziaTabSheet, "NarzedziaTabSheet"},
        {okno.RssTabSheet, "RssTabSheet"},
        {okno.PowiadomieniaTabSheet, "PowiadomieniaTabSheet"}};
    for (const auto& [w, nazwa] : nazwy) {
      if (w == strona)
        return QString::fromLatin1(nazwa);
    }
    return {};
  }

  // No test expects -12345, so a value that was not written fails its comparison instead of
  // passing for a default.
  static int liczba(const char* nazwa) { return CzytajLiczbe(kKlucz, QLatin1String(nazwa), -12345); }
  static QString tekst(const char* nazwa) { return CzytajTekst(kKlucz, QLatin1String(nazwa), QString()); }

  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_skory;
  QList<Podglad> m_podglady;
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
