// libFuzzer target for the autostart entry: the command read out of any
// entry's text, and the Exec= quoting, which must give back the arguments
// it was made from.
#include "platform/autostart/desktopentry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const std::optional<QStringList> command = autostart::entryCommand(text)) {
    if (autostart::execArguments(autostart::execValue(*command)) != command) {
      std::abort();
    }
  }
  // The same bytes as arguments, one between NUL bytes, through a whole entry.
  const QStringList arguments = text.split(QChar(0));
  if (autostart::entryCommand(autostart::entryText(QStringLiteral("Eterofon"), arguments)) != arguments) {
    std::abort();
  }
  return 0;
}
