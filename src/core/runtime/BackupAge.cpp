/*
 * Judges the age of a list's last complete backup from its run record and words the result for the
 * user. staleNotice decides on elapsed time whether a notice is due and picks its text;
 * alertIfStale reads the record, holds back repeats and delivers the notice. statusText works
 * apart from the limit and counts calendar days instead.
 */
#include "core/runtime/BackupAge.h"

#include "core/runtime/Interaction.h"

namespace harbex {

namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;

int wholeDays(const QDateTime& from, const QDateTime& to)
{
    // Rounds toward zero, so 47 hours count as 1 day. A start later than now gives zero or less,
    // which stays below the smallest limit.
    return int(from.secsTo(to) / kDaySeconds);
}

QString shortTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

std::optional<RunNotice> BackupAge::staleNotice(const std::optional<RunRecord>& record, const QDateTime& now,
                                                int limitDays)
{
    if (!record)
        return std::nullopt;
    // A limit outside the range is pulled to its nearest end: 0 becomes 2 and 1000 becomes 365.
    const int limit = qBound(kMinLimitDays, limitDays, kMaxLimitDays);
    const bool never = !record->lastComplete.isValid();
    // Without a complete run the age counts from the first run, so a list whose runs never
    // succeeded still becomes stale.
    const QDateTime since = never ? record->firstRun : record->lastComplete;
    if (!since.isValid())
        return std::nullopt;
    const int days = wholeDays(since, now);
    if (days < limit)
        return std::nullopt;
    // The missing destination is named only while the failure is newer than the last complete run;
    // otherwise the flag says nothing about the present gap.
    const bool missing = record->failedSinceComplete() && record->destinationMissing;
    const bool failed = record->failedSinceComplete();
    RunNotice notice;
    notice.title = tr("Your files have not been backed up for a while");
    if (never && missing)
        notice.text = tr("Your files have not been backed up yet: the disk holding %1 has not been there for %n days.",
                         nullptr, days)
                          .arg(record->destination);
    else if (never)
        notice.text = tr("Your files have not been backed up yet: the backups of the last %n days did not go through.",
                         nullptr, days);
    else if (missing)
        notice.text =
            tr("Your files were last backed up %n days ago: the disk holding %1 was not there.", nullptr, days)
                .arg(record->destination);
    else if (failed)
        notice.text =
            tr("Your files were last backed up %n days ago: the backups since did not go through.", nullptr, days);
    else
        notice.text = tr("Your files were last backed up %n days ago: no backup has run since.", nullptr, days);
    notice.urgent = true;
    return notice;
}

QString BackupAge::statusText(const std::optional<RunRecord>& record, const QDateTime& now)
{
    QString text;
    if (!record || !record->lastComplete.isValid()) {
        text = tr("Last backup: none yet.");
    } else {
        // Compares local dates, not elapsed hours: a backup at 23:50 looked at 00:10 is
        // "yesterday" although only 20 minutes have passed.
        const QDate last = record->lastComplete.toLocalTime().date();
        const QDate today = now.toLocalTime().date();
        if (last == today)
            text = tr("Last backup: today at %1.").arg(shortTime(record->lastComplete));
        else if (last.addDays(1) == today)
            text = tr("Last backup: yesterday at %1.").arg(shortTime(record->lastComplete));
        else
            text = tr("Last backup: %1 (%n days ago).", nullptr, int(last.daysTo(today)))
                       .arg(record->lastComplete.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    if (record && record->failedSinceComplete()) {
        text += QLatin1Char(' ');
        text += record->destinationMissing
            ? tr("The last run found the disk holding %1 missing.").arg(record->destination)
            : tr("The last run did not go through.");
    }
    return text;
}

bool BackupAge::alertIfStale(RunRecords& records, const QString& listPath, const QDateTime& now, int limitDays,
                             DesktopNotifier* desktop, ProgressReport& progress)
{
    const Outcome<std::optional<RunRecord>> record = records.read(listPath);
    const std::optional<RunNotice> notice = staleNotice(record.value, now, limitDays);
    if (!notice)
        return false;
    // Reading the record is sound here because staleNotice gives no notice without one.
    const QDateTime told = record.value->lastAlert;
    // An alert 23 hours old (82800 of 86400 seconds) keeps this one back; at exactly 24 hours it
    // goes out. A stored time later than now, as after the clock was set back, does not silence
    // the alert.
    if (told.isValid() && told <= now && told.secsTo(now) < qint64(kAlertEveryHours) * 3600)
        return false;
    if (!desktop || !desktop->notify(*notice))
        progress.appendLine(notice->text);
    // Noted whichever way the text went out, so the report line is held to the same interval as
    // the desktop notice.
    records.noteAlert(listPath, now);
    return true;
}

} // namespace harbex
