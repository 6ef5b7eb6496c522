#pragma once

#include <QDateTime>
#include <QString>

namespace harbex {

// Dates of items and packages are local wall-clock readings in whole seconds.
// They are held as QDateTime in UTC form, so that the fields stored in a
// comment file and read back compare equal to the item's own date exactly,
// whatever the time zone rules say about the hour in between.
QDateTime wallClockFromEpoch(qint64 secondsSinceEpoch);
QDateTime makeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// 1 January 1000: the date of something that does not exist.
QDateTime dateMissing();
// 1 January 1900: where the newest date of a tree starts.
QDateTime dateTreeStart();
// 30 December 1899: what a failed dating returns.
QDateTime dateZero();

// "dd/mm/yyyy-hh:mm:ss", the form of comment files in every locale.
QString formatCommentDate(const QDateTime& date);
// The general date form of the list views: the short date, then the time
// unless it is midnight.
QString formatGeneralDate(const QDateTime& date);

} // namespace harbex
