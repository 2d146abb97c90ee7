#pragma once
// End-to-end test helpers. Include this one header.
//
//   E2E_REQUIRE_DESKTOP();            // in init(): skips without the test desktop
//   e2e::Sandbox box;                 // private HOME, XDG_* folders, TMPDIR
//   box.setSetting("CzasDoRozpoczecia", 5000);
//   e2e::EterofonProcess app(box);
//   QVERIFY(app.start());             // waits for its window
//   e2e::NotifyLog log;               // notifications from now on
//   QVERIFY(e2e::heard());            // sound on the null sink
//   QVERIFY(app.terminate());         // SIGTERM, waits for the end
//   QCOMPARE(box.setting("CzasSluchania"), "0");

#include "Desktop.h"
#include "EterofonProcess.h"
#include "NotifyLog.h"
#include "PrivateBus.h"
#include "Sandbox.h"
#include "Sound.h"

#include <QTest>

// Skips the current test when the test desktop's environment is missing.
#define E2E_REQUIRE_DESKTOP()                                                     \
  do {                                                                            \
    if (!e2e::desktopAvailable())                                                 \
      QSKIP("needs the test desktop: scripts/testdesk.sh start, source its env"); \
  } while (false)
