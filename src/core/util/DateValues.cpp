#include "core/util/DateValues.h"

#include <QLocale>

namespace harbex {

QDateTime wallClockFromEpoch(qint64 secondsSinceEpoch)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime);
    // The fields are relabelled, not converted: two hours east of UTC, epoch second 0 reads 02:00
    // and is held as 02:00 UTC, which is epoch second 7200.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QDateTime makeDate(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

QDateTime dateMissing()
{
    return makeDate(1000, 1, 1);
}

QDateTime dateTreeStart()
{
    return makeDate(1900, 1, 1);
}

QDateTime dateZero()
{
    return makeDate(1899, 12, 30);
}

QString formatCommentDate(const QDateTime& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy-hh:mm:ss"));
}

QString formatGeneralDate(const QDateTime& date)
{
    const QLocale locale;
    QString text = locale.toString(date.date(), QLocale::ShortFormat);
    // Some locales (the Arabic ones) put right-to-left marks between the
    // parts of a short date; the windows show a date as one left-to-right
    // unit, where such a mark would reverse its parts.
    text.remove(QChar(0x200F));
    text.remove(QChar(0x200E));
    text.remove(QChar(0x061C));
    if (date.time() != QTime(0, 0))
        text += QLatin1Char(' ') + date.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

} // namespace harbex
