/*
 * Prints the local date and time as the clock's UTC seconds plus an offset, split by calendar
 * arithmetic done here. Ordinary logging asks the C library for the offset and stores it in a
 * shared atomic; the signal path only reads that value, because localtime_r may need a lock the
 * interrupted thread holds. remember() has to run before the first signal record, or that record
 * shows UTC.
 */
#include "platform/exceptlog/LocalTime.h"

#include "platform/exceptlog/RecordText.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace {

// Seconds east of UTC; written by any thread that formats a time outside a
// signal handler, read by the fatal-signal handler.
std::atomic<long> g_utcOffset{0};

struct DateTime {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

// Proleptic Gregorian calendar from a count of days since 1970-01-01.
DateTime fromEpochSeconds(std::int64_t seconds) noexcept {
  // Division truncates toward zero, so a negative remainder borrows a day: -1 becomes day -1,
  // second 86399, which is 1969-12-31 23:59:59.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Years start in March here, which puts the leap day last. Day 0 gives era 4, day 135080 of the
  // era, year 369 and day 306 of it, month 10 from March: 1970-01-01.
  const std::int64_t shifted = days + 719468;  // days since 0000-03-01
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t dayOfEra = shifted - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  DateTime t{};
  t.day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.month = static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February still belong to the March-based year before, hence the added 1.
  t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = static_cast<unsigned>(rest / 3600);
  t.minute = static_cast<unsigned>(rest / 60 % 60);
  t.second = static_cast<unsigned>(rest % 60);
  return t;
}

void appendTwoDigits(RecordText& text, unsigned value) noexcept {
  const char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  text.append(digits, 2);
}

void appendDateTime(RecordText& text, const DateTime& t) noexcept {
  text.appendDecimal(static_cast<std::uint64_t>(t.year));
  text.append("-");
  appendTwoDigits(text, t.month);
  text.append("-");
  appendTwoDigits(text, t.day);
  text.append(" ");
  appendTwoDigits(text, t.hour);
  text.append(":");
  appendTwoDigits(text, t.minute);
  text.append(":");
  appendTwoDigits(text, t.second);
}

std::int64_t clockSeconds() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

long currentOffset(std::time_t when) noexcept {
  std::tm local{};
  if (!localtime_r(&when, &local))
    return g_utcOffset.load(std::memory_order_relaxed);
  return local.tm_gmtoff;
}

}  // namespace

namespace LocalTime {

void append(RecordText& text) noexcept {
  const std::int64_t now = clockSeconds();
  const long offset = currentOffset(static_cast<std::time_t>(now));
  // Refreshed with each ordinary record, so a later signal record follows a daylight saving change
  // seen here.
  g_utcOffset.store(offset, std::memory_order_relaxed);
  appendDateTime(text, fromEpochSeconds(now + offset));
}

void appendFromSignal(RecordText& text) noexcept {
  const long offset = g_utcOffset.load(std::memory_order_relaxed);
  appendDateTime(text, fromEpochSeconds(clockSeconds() + offset));
}

void remember() noexcept {
  g_utcOffset.store(currentOffset(static_cast<std::time_t>(clockSeconds())), std::memory_order_relaxed);
}

}  // namespace LocalTime
