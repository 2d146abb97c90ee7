#pragma once
// The settings store: every setting and every value that outlives a run goes
// through these four routines. Each call is complete in itself (open, one
// read or write, close); nothing is cached, so a value changed in the file by
// hand is seen at the next read. Names are matched without regard to case.
//
// `key` is the settings key path (always constants().KluczUstawien in the
// program); the platform backend decides where it lives on disk.

#include <QString>
#include <stdexcept>

// Raised by ZapiszLiczbe when the value could not be stored; the calling
// operation stops there.
class SettingsWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Stores a text; a failure is swallowed and the old value stays.
void ZapiszTekst(const QString& key, const QString& name, const QString& text);

// The stored text, or `fallback` when the value is missing, empty, of another
// kind, or the store cannot be read.
QString CzytajTekst(const QString& key, const QString& name, const QString& fallback);

// The stored integer (a stored 0 is 0), or `fallback` when the value is
// missing, of another kind, or the store cannot be read.
int CzytajLiczbe(const QString& key, const QString& name, int fallback);

// Stores a 32-bit integer; throws SettingsWriteError on failure.
void ZapiszLiczbe(const QString& key, const QString& name, int number);
