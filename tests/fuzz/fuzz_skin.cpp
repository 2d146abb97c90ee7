// libFuzzer target for skin files: the colours and rules read out of any
// style sheet, shifted by any hue and saturation the settings may hold.
#include "platform/skory/skinlibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int intAt(const std::uint8_t* data) {
  std::int32_t value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHead = 2 * sizeof(std::int32_t);
  if (size < kHead) {
    return 0;
  }
  const QString sheet =
      QString::fromUtf8(reinterpret_cast<const char*>(data + kHead), static_cast<qsizetype>(size - kHead));
  const skory::Skin read = skory::SkinLibrary::fromStyleSheet(QStringLiteral("x"), sheet);
  const skory::Skin skin = read.shifted(intAt(data), intAt(data + sizeof(std::int32_t)));
  for (const QColor& colour : {skin.window, skin.titleBar, skin.titleText, skin.titleButton, skin.buttonHover,
                               skin.closeHover, skin.accent, skin.frame, skin.text, skin.base, skin.button,
                               skin.highlight, skin.highlightedText, skin.disabledText}) {
    if (!colour.isValid()) {
      std::abort();
    }
  }
  // The rules come from the sheet; a shift only rewrites each #rrggbb in place.
  if (read.styleSheet.size() > sheet.size() || skin.styleSheet.size() != read.styleSheet.size()) {
    std::abort();
  }
  static_cast<void>(skin.widgetPalette());
  return 0;
}
