#pragma once

#include "core/runtime/RunStatus.h"
#include "core/util/Failure.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace harbex {

struct AppFolders;
class FileSystem;

// What Harbex remembers of the backup runs of one list: when its last
// complete run ended (one that went through: status 0), when it last failed
// and whether that was because the destination was missing, since when the
// destination has been missing, and when the user was last told that the
// backup is getting old. Times are in UTC; an invalid time is "never".
struct RunRecord {
    QDateTime lastComplete;
    QDateTime lastFailure;
    bool destinationMissing = false; // at the last failure
    QDateTime missingSince;          // the first of the runs since the last complete one that found it missing
    QDateTime firstRun;              // the first run recorded at all
    QDateTime lastAlert;
    QString destination; // of the last run

    bool failedSinceComplete() const
    {
        return lastFailure.isValid() && (!lastComplete.isValid() || lastFailure > lastComplete);
    }
};

// How a run of a list ended, as its caller tells the records.
struct RunEnd {
    RunStatus status = RunStatus::Ok;
    bool destinationMissing = false;
    QString destination;
    QDateTime at; // when it ended
};

// The records of every list, in one small file of their own in the data
// folder ($XDG_DATA_HOME/Harbex/run-records.json). Each change reads the
// file, changes it and writes it again atomically, under a lock beside it,
// so two runs that end at once both count.
class RunRecords {
public:
    RunRecords(FileSystem& fs, const AppFolders& folders);

    QString path() const { return m_path; }

    // The record of the list; nullopt when it never ran. A file that cannot
    // be read is the failure; one that holds no records reads as empty.
    Outcome<std::optional<RunRecord>> read(const QString& listPath) const;
    // Counts the end of a run of the list.
    Failure record(const QString& listPath, const RunEnd& end);
    // Notes that the user was told at that time.
    Failure noteAlert(const QString& listPath, const QDateTime& at);

private:
    Failure update(const QString& listPath, const std::function<void(RunRecord&)>& change);

    FileSystem& m_fs;
    QString m_path;
};

} // namespace harbex
