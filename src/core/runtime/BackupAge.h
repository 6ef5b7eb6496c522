#pragma once

#include "core/runtime/RunNotice.h"
#include "core/runtime/RunRecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <optional>

namespace harbex {

class ProgressReport;

// How old the last good copy of a list is, from its run records: the alert
// when it got too old, and the status line the main window shows.
class BackupAge {
    Q_DECLARE_TR_FUNCTIONS(BackupAge)

public:
    // The limits the alert takes, in days (the setting StaleAfterDays is
    // kept within them).
    static constexpr int kMinLimitDays = 2;
    static constexpr int kMaxLimitDays = 365;
    // The alert comes at most once in so many hours, however often the
    // scheduled runs look.
    static constexpr int kAlertEveryHours = 24;

    // The notice that the newest complete run of the list ended limitDays or
    // more before now (or, with none yet, that the runs have failed that
    // long), saying why when the records tell: the destination was missing,
    // or the runs since did not go through. None while the backup is fresh,
    // and none for a list that never ran.
    static std::optional<RunNotice> staleNotice(const std::optional<RunRecord>& record, const QDateTime& now,
                                                int limitDays);

    // "Last backup: …" for the window's status line.
    static QString statusText(const std::optional<RunRecord>& record, const QDateTime& now);

    // Reads the list's records and, when the backup is stale and the user
    // was not told in the last kAlertEveryHours, tells them: on the desktop
    // (desktop is null without a desktop session), or as a report line
    // where nothing on the desktop shows it. Notes the alert's time. true
    // when an alert was given.
    static bool alertIfStale(RunRecords& records, const QString& listPath, const QDateTime& now, int limitDays,
                             DesktopNotifier* desktop, ProgressReport& progress);
};

} // namespace harbex
