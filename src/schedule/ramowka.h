#pragma once
// The schedule model: seven day lists of slots and the list of programmes,
// as built from the station's schedule document.

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// One slot: one broadcast of a programme on one day.
struct TAudycja {
  QString Start;   // hh:mm:ss as the document gives it; the key of a mark
  QString Koniec;  // the next slot's Start, except for the day's last slot
  QString Tytul;
  QString Opis;
  bool Zaznaczona = false;  // marked for the scheduled start
  std::uint8_t Program = 0;
  QString Link;
};

// One programme of the station, independent of its air times.
struct TKanal {
  QString Nazwa;
  QString Opis;
  QString Autor;
  bool NaZywo = false;
  QString Ned;
  QString Link;
  std::uint8_t Id = 0;
};

struct TDzien {
  QList<TAudycja> Audycje;
};

// Indexed by day number: 0 = Sunday, 1 = Monday ... 6 = Saturday.
struct TRamowka {
  std::array<TDzien, 7> Dni;
};

struct TProgramy {
  QList<TKanal> Kanaly;
};

struct ScheduleModel {
  TRamowka Ramowka;
  TProgramy Programy;
};
