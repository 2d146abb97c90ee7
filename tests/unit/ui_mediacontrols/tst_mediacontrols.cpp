// Which of the desktop's commands go through the playback toggle, in each
// state of the player: a media key's Stop must never start the radio, nor
// Play stop it.

#include "ui/mediacontrols.h"

#include <QTest>

// Checks mediaCommandToggles as a plain table of decisions: a command and three flags of the
// player go in, and out comes whether the playback toggle is to be pressed. No player or desktop
// connection is involved. The declaration lets MediaCommand travel through QTest's data columns.
Q_DECLARE_METATYPE(MediaCommand)

class MediaControlsTest : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The toggle only flips the state, so a command passes when the flip leads where the command
  // asks: Play passes when stopped and is held back when playing.
  void commandsThroughTheToggle_data() {
    QTest::addColumn<MediaCommand>("command");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("attempt");
    QTest::addColumn<bool>("reconnecting");
    QTest::addColumn<bool>("toggles");
    using C = MediaCommand;
    QTest::newRow("stopped: Play starts") << C::Play << false << false << false << true;
    QTest::newRow("stopped: PlayPause starts") << C::PlayPause << false << false << false << true;
    QTest::newRow("stopped: Pause starts nothing") << C::Pause << false << false << false << false;
    QTest::newRow("stopped: Stop starts nothing") << C::Stop << false << false << false << false;
    QTest::newRow("playing: Play keeps playing") << C::Play << true << false << false << false;
    QTest::newRow("playing: PlayPause stops") << C::PlayPause << true << false << false << true;
    QTest::newRow("playing: Pause stops") << C::Pause << true << false << false << true;
    QTest::newRow("playing: Stop stops") << C::Stop << true << false << false << true;
    QTest::newRow("connecting: Play starts no second") << C::Play << false << true << false << false;
    QTest::newRow("connecting: Stop is the toggle's to ignore") << C::Stop << false << true << false << false;
    QTest::newRow("connecting: PlayPause is the toggle") << C::PlayPause << false << true << false << true;
    // A reconnection also counts as an attempt, so both flags are set. The third one alone changes
    // the answer for Stop: held back while first connecting, let through while reconnecting.
    QTest::newRow("reconnecting: Play lets it go on") << C::Play << false << true << true << false;
    QTest::newRow("reconnecting: Stop ends it") << C::Stop << false << true << true << true;
    QTest::newRow("reconnecting: Pause ends it") << C::Pause << false << true << true << true;
  }
  void commandsThroughTheToggle() {
    QFETCH(MediaCommand, command);
    QFETCH(bool, playing);
    QFETCH(bool, attempt);
    QFETCH(bool, reconnecting);
    QFETCH(bool, toggles);
    // The braces fill the state by position: playing, attempt, reconnecting.
    QCOMPARE(mediaCommandToggles(command, {playing, attempt, reconnecting}), toggles);
  }
};

// The decision needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(MediaControlsTest)
#include "tst_mediacontrols.moc"
