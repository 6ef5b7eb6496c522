#pragma once

#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

namespace harbex {

class CancelRequest;
class EventPump;
class FileSystem;
class ProgressReport;
struct TreeScan;

// Where a copy's failures go as they happen (the common error box, as a rule).
using FailureSink = std::function<void(const Failure&)>;

// Whether a failure lies with the destination as a whole rather than with
// one file: no space, quota, a read-only or failing volume. A copy that meets
// one is worth nothing and is discarded. A failure met reading the source is
// never one.
bool isDestinationFailure(const FsError& error);

// How often a file that changes while it is copied is copied again before the
// copy counts it as failed.
inline constexpr int kCopyAttempts = 3;

// Copying items into the store and stored copies back out of it.
class TreeCopy {
    Q_DECLARE_TR_FUNCTIONS(TreeCopy)

public:
    struct Result {
        int filesCopied = 0;
        QStringList failedFiles;    // files that could not be copied
        QStringList failedFolders;  // folders that could not be created or listed
        bool cancelled = false;     // stopped by the cancel request before the end
        FsError destinationFailure; // the destination could take no more: the copy stopped there
        bool complete() const
        {
            return !cancelled && !destinationFailure && failedFiles.isEmpty() && failedFolders.isEmpty();
        }
    };

    // The cancel request may be null: nothing then stops a copy.
    TreeCopy(FileSystem& fs, ProgressReport& progress, EventPump* events, const CancelRequest* cancel,
             FailureSink onFailure);

    // Copies one file into the store, showing it as the current step. The
    // source's size, times and identity are compared before and after: a file
    // that changed meanwhile is copied again (kCopyAttempts in all), and
    // fails when it keeps changing, its torn copy removed.
    Failure copyFile(const QString& target, const QString& source);
    // Copies the tree a walk saw into the target folder: with subFolders its
    // whole tree, otherwise the files directly in its root. Links are stored
    // as links; special files are skipped with a report line. Folders keep
    // their own times. Each file is checked against changes as copyFile does.
    // Stops before the next file on a cancel, and at once on a destination
    // failure.
    Result copyTree(const QString& target, const TreeScan& tree, bool subFolders);
    // Copies a stored copy back out into a folder under the item's own name
    // (a folder copy merges into an existing folder); each file is written
    // beside its target and renamed over it. quiet: no progress step. false
    // when that did not go through, or when the stored name would leave the
    // folder ("", ".", ".." or a name holding "/").
    bool extractCopy(const QString& copy, const QString& targetFolder, bool quiet);

private:
    FileSystem& m_fs;
    ProgressReport& m_progress;
    EventPump* m_events;
    const CancelRequest* m_cancel;
    FailureSink m_onFailure;
};

} // namespace harbex
