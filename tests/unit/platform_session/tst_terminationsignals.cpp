/*
 * Raises a real signal in the test process and checks that a TerminationSignals object turns it
 * into exactly one terminationRequested carrying the signal number, and that destroying the object
 * restores the default action.
 */
#include "platform/session/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TerminationSignalsTest : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void signalArrivesOnEventLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
  }

  void signalArrivesOnEventLoop() {
    QFETCH(int, signalNumber);
    TerminationSignals signals_;
    QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
    QCOMPARE(::raise(signalNumber), 0);
    // The handler only writes to the pipe; nothing happens before the loop runs.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
  }

  void defaultsComeBackAfterwards() {
    { TerminationSignals signals_; }
    struct sigaction current = {};
    // With a null new action, sigaction() only reports the current one, so looking at it changes
    // nothing.
    QCOMPARE(::sigaction(SIGTERM, nullptr, &current), 0);
    QVERIFY(current.sa_handler == SIG_DFL);
  }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
