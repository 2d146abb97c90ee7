#pragma once
// Builds the schedule model from the bytes of a schedule document.

#include "schedule/ramowka.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct ScheduleParse {
  enum class Outcome {
    Complete,
    VersionMismatch,  // programmes read, every day empty
    Error,            // stopped part-way; what was filled before stays
  };
  ScheduleModel model;
  Outcome outcome = Outcome::Complete;
  QString error;  // what stopped the parse, for tests and diagnostics
};

// nullopt when the bytes are not a well-formed XML document: the caller then
// keeps its previous model. Otherwise the model built from scratch, complete
// or as far as the document allowed. `wersjaRamowki` is the schedule version the
// document must carry; `harmonogram` the stored marks ("d,hh:mm:ss|...").
std::optional<ScheduleParse> WczytajRamowke(const QByteArray& document, const QString& wersjaRamowki,
                                            const QString& harmonogram);

// Orders one day's slots by their Start text, ordinal and stable.
void SortujDzien(QList<TAudycja>& audycje);

// The value that stores the marks of the whole week: "d,Start" for every
// marked slot, day by day from Sunday, in list order, joined by "|".
QString buildHarmonogram(const TRamowka& ramowka);
