// Start-up, closing and shut-down of the controller.

#include "ui/mainUnit.h"

#include "core/metody.h"
#include "core/parametry.h"
#include "core/rejestr.h"
#include "platform/audio/engine.h"
#include "platform/hotkey/GlobalHotKey.h"
#include "platform/taskbar/TaskbarEntry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSet>

#include <cstdio>

namespace {

constexpr int kSzerokosc = 339;
constexpr int kWysokosc = 156;
constexpr std::uint32_t kWersjaSilnika = 0x0204;

QString klucz() {
  return Stale().KluczUstawien;
}

// The engine's version as reported, or as forced by
// ETEROFON_TEST_AUDIO_VERSION (a number such as 0x02030000), which lets a
// test show the wrong-version path; nothing else reads that variable.
std::uint32_t wersjaSilnika() {
  bool ok = false;
  const std::uint32_t wymuszona = qEnvironmentVariable("ETEROFON_TEST_AUDIO_VERSION").toUInt(&ok, 0);
  return ok ? wymuszona : audio::Engine::version();
}

}  // namespace

void NieZbudowane(const char* krok) {
  static QSet<QByteArray> zgloszone;
  if (zgloszone.contains(krok))
    return;
  zgloszone.insert(krok);
  std::fprintf(stderr, "eterofon: %s: not built yet\n", krok);
}

TRegulatorForma::TRegulatorForma(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Eterofon"));
  setFixedSize(kSzerokosc, kWysokosc);
  StartTimer.setSingleShot(true);
  connect(&StartTimer, &QTimer::timeout, this, &TRegulatorForma::StartTimerTimer);
  connect(&RssTimer, &QTimer::timeout, this, &TRegulatorForma::RssTimerTimer);
  m_goracyKlawisz = new GlobalHotKey(this);
  // The hot key is the second way, beside the window and the tray, to
  // start and stop playback.
  connect(m_goracyKlawisz, &GlobalHotKey::activated, this, &TRegulatorForma::PrzelaczOdtwarzanie);
  UtworzKontrolki();
}

TRegulatorForma::~TRegulatorForma() {
  if (m_utworzona)
    FormDestroy();
}

bool TRegulatorForma::FormCreate(const QStringList& argumenty) {
  InstalujHakEscape();
  Ustawienia = CzytajUstawieniaStartowe(klucz());
  UmiescOkno();
  SekundySluchania = Ustawienia.czasSluchania;
  if (Ustawienia.naWierzchu == 1) {
    ZawszeNaWierzchu = true;
    ZastosujNaWierzchu();
  }
  ZapisStatusow = Ustawienia.zapisujStatusy == 1;
  PlikStatusow = Ustawienia.statusyPlik;
  const QString wersja = WersjaPliku(QCoreApplication::applicationFilePath());
  NapisDomyslny =
      ZlozNapisDomyslny(QDate::currentDate(), Stale().NazwaProgramu, wersja, Stale().NapisSpecjalny);
  PokazNapisPrzewijany(NapisDomyslny);
  AgentSieciowy = ZlozAgentSieciowy(Stale().NazwaProgramu, wersja, Stale().AdresStronyProgramu);
  Harmonogram = Ustawienia.ramowkaHarmonogram;
  UchwytOknaGlownego = winId();
  if (!SprawdzWersjeSilnika())
    return false;
  SekundyPodpowiedzi = SekundyZMilisekund(Ustawienia.czasWyswietlaniaPodpowiedzi);
  ZarejestrujGoracyKlawisz();
  const QString przelacznik = PrzelacznikWiersza(argumenty);
  ObsluzPrzelacznik(przelacznik);
  PodniesLicznik();
  RssTimer.setInterval(Ustawienia.czasAktualizacjiRss);
  // A timer of 0 ms or less would run all the time; such a value means off.
  if (Ustawienia.aktualizacjaRss == 1 && Ustawienia.czasAktualizacjiRss > 0)
    RssTimer.start();
  PrzypomnieniaNaZywo = Ustawienia.powiadomieniaNaZywo == 1;
  CzasPrzypomnienia = SekundyZMilisekund(Ustawienia.czasPowiadomienNaZywo);
  UtworzWidmo();
  InicjujDzwiek();
  m_utworzona = true;
  if (przelacznik == QLatin1String("/a"))
    OtworzOknoInformacji();
  ZastosujSkore();
  return true;
}

void TRegulatorForma::UmiescOkno() {
  const QScreen* ekran = QGuiApplication::primaryScreen();
  const QRect obszar = ekran ? ekran->availableGeometry() : QRect(0, 0, 1024, 768);
  move(PolozenieOkna(obszar, frameGeometry().size(), Ustawienia.zapamietujPozycje,
                     Ustawienia.pozycjaOknaGlownego));
}

bool TRegulatorForma::SprawdzWersjeSilnika() {
  if (wersjaSilnika() >> 16 == kWersjaSilnika)
    return true;
  QMessageBox::critical(nullptr, Stale().NazwaProgramu + QStringLiteral(" — błąd krytyczny"),
                        QStringLiteral("Nieprawidłowa wersja biblioteki BASS.DLL"));
  return false;
}

void TRegulatorForma::ZarejestrujGoracyKlawisz() {
  if (m_goracyKlawisz->registerKey() != GlobalHotKey::Result::Registered)
    PokazDymek(QStringLiteral("Nie można zarezerwować gorącego klawisza (Ctrl+Alt+F12)"), IkonaDymka::Blad);
}

void TRegulatorForma::ObsluzPrzelacznik(const QString& przelacznik) {
  if (przelacznik != QLatin1String("/s") || Ustawienia.odtwarzajPrzyUruchamianiu != 1)
    return;
  StartTimer.setInterval(qMax(0, Ustawienia.czasDoRozpoczecia));
  StartTimer.start();
}

void TRegulatorForma::PodniesLicznik() {
  // A store that refuses the write costs the count of this start, not the
  // rest of start-up.
  try {
    PodniesLicznikUruchomien(klucz());
  } catch (const SettingsWriteError& e) {
    std::fprintf(stderr, "eterofon: IloscUruchomien not saved: %s\n", e.what());
  }
}

void TRegulatorForma::StartTimerTimer() {
  StartTimer.stop();
  PrzelaczOdtwarzanie();
}

void TRegulatorForma::ZakonczMenuItemClick() {
  Zamykanie = true;
  ZamknijOknaModalne();
  close();
}

void TRegulatorForma::ZamknijOknaModalne() {
  // A modal window open during start-up (the version message, the about
  // window of "/a") runs a loop of its own that quitting does not end.
  const QWidgetList okna = QApplication::topLevelWidgets();
  for (QWidget* okno : okna) {
    auto* dialog = qobject_cast<QDialog*>(okno);
    if (dialog && dialog->isVisible())
      dialog->reject();
  }
}

void TRegulatorForma::closeEvent(QCloseEvent* event) {
  if (!Zamykanie) {
    event->ignore();
    SchowajOkno();
    return;
  }
  if (m_utworzona)
    ZapiszPrzyZamykaniu();
  event->accept();
  QCoreApplication::quit();
}

void TRegulatorForma::showEvent(QShowEvent* event) {
  skipTaskbar(windowHandle());
  QWidget::showEvent(event);
}

void TRegulatorForma::ZapiszPrzyZamykaniu() {
  // The listening time may fail to save; the position is still tried and the
  // program still ends.
  try {
    ZapiszLiczbe(klucz(), QStringLiteral("CzasSluchania"), SekundySluchania);
  } catch (const SettingsWriteError& e) {
    std::fprintf(stderr, "eterofon: CzasSluchania not saved: %s\n", e.what());
  }
  ZapiszTekst(klucz(), QStringLiteral("PozycjaOknaGlownego"), TekstPozycji(pos()));
}

void TRegulatorForma::FormDestroy() {
  m_utworzona = false;
  try {
    ZapiszLiczbe(klucz(), QStringLiteral("NaWierzchu"), ZawszeNaWierzchu ? 1 : 0);
  } catch (const SettingsWriteError& e) {
    std::fprintf(stderr, "eterofon: NaWierzchu not saved: %s\n", e.what());
  }
  ZwolnijDzwiek();
  m_goracyKlawisz->unregisterKey();
  ZwolnijWidmo();
}
