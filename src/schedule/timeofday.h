#pragma once
// Times of day and day numbers as the schedule uses them.

#include <QDateTime>
#include <QStringView>
#include <optional>

// Seconds since midnight of "h:m" or "h:m:s" (hours 0-23, minutes and
// seconds 0-59, one or two digits each); nullopt for anything else.
std::optional<int> parseTimeOfDay(QStringView text);

// 0 = Sunday, 1 = Monday ... 6 = Saturday.
int dayNumber(const QDate& date);

// The whole seconds since midnight of a moment (milliseconds dropped).
int secondOfDay(const QTime& time);
