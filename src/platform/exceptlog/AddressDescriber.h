#pragma once
// Describes a code address for the log: the module and the offset in it,
// the function, the source file and line where debug information allows,
// and the address itself, e.g.
//   eterofon+0x1f2a3 TRegulatorForma::FormCreate() at mainUnit.cpp:120 Find error: 000055d0c8a1f2a3
//   libQt6Core.so.6+0x2c1e0 QObject::event(QEvent*) (no debug info) Find error: 00007f3a5e22c1e0
// Symbols come from the modules' debug information and symbol tables,
// read once into one state shared by every thread.

#include <cstdint>

class RecordText;

class AddressDescriber {
public:
  // Creates the shared state; called once at installation. Before that,
  // descriptions carry the module and the address only.
  static void prepare() noexcept;
  static void describe(std::uintptr_t address, RecordText& text) noexcept;
};
