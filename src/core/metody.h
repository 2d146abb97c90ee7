#pragma once
// Small stateless routines shared by the controller and every window.

#include <QString>
#include <QStringList>
#include <cstdint>

// Default path of a notification sound beside the executable: kind 1 is the
// new-podcast sound ("nowy_rss.mp3"), kind 2 the live reminder ("na_zywo.mp3").
QString SciezkaDzwieku(std::uint8_t kind);

// True when the text is a well-formed XML document (no external entities are
// resolved).
bool PoprawnyXml(const QString& text);

// PoprawnyXml of the file's content as it is (line breaks kept). Throws
// std::ios_base::failure when the file cannot be opened or read.
bool PoprawnyPlikXml(const QString& fileName);

// "" stays ""; a path ending in the separator is returned unchanged; any
// other path gets the separator appended. The separator is "/" here.
QString DodajUkosnik(const QString& path);

// Whether the system reports an internet connection ("connected" when no
// backend can tell).
bool PolaczenieInternetowe();

// `number` formatted with at least `digits` digits, zero-padded on the left.
QString DopelnijZerami(int number, int digits);

// hh:mm:ss, hours not limited to two digits (360000 gives 100:00:00).
QString CzasSluchaniaTekst(int seconds);

// The program's per-user temporary folder ($XDG_CACHE_HOME/<NazwaProgramu>,
// mode 700, created when missing) with a trailing separator; the empty text
// when it cannot be had.
QString KatalogTymczasowy();

// True when the file exists, can be read and holds only text bytes.
bool PlikTekstowy(const QString& fileName);

// The plain text of one scrambled constant text.
QString Odszyfruj(const QString& text);
// The adding direction, used by the build to scramble the constant texts.
QString scrambleText(const QString& text);

// The four-part version stored in the executable's version note, as
// "%d.%d.%d.%d", or "—" when the file is missing or has no note.
QString WersjaPliku(const QString& fileName);

// The text cut to `maxLength` characters with "..." appended, or unchanged.
// A character is one as the reader sees it, never a half of one.
QString Skroc(const QString& text, std::uint8_t maxLength);

// True when the desktop draws drop shadows under windows (a compositing
// manager runs).
bool CienOkna();

// Shell folder by its Windows CSIDL number (5: the user's documents folder);
// the empty text when unknown.
QString KatalogSpecjalny(int csidl);

// Appends the names of all entries of `folder` (ending with a separator)
// to `list`, except "." and "..".
void ListaKatalogow(const QString& folder, QStringList& list);

// Starts the program and waits until it ends. Returns the empty text when it
// ran; when it could not be started, the error text, which the window that
// called it shows in a message box.
QString UruchomICzekaj(const QString& program, const QString& parameters);

// The same with an argument list passed as it is (no shell, no splitting),
// waiting at most `limitMs`; a program still running then is ended and the
// text says so.
QString UruchomICzekaj(const QString& program, const QStringList& parameters, int limitMs);
