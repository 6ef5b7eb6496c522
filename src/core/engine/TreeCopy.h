#pragma once

#include "core/util/Failure.h"
#include "core/util/TreeWalk.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

namespace harbex {

class CancelRequest;
class FileSystem;
class ProgressReport;
struct BaselineCopy;
struct ProgressCount;

// Where a copy's failures go as they happen (the common error box, as a rule).
using FailureSink = std::function<void(const Failure&)>;

// Whether a failure lies with the destination as a whole rather than with
// one file: no space, quota, a read-only or failing volume. A copy that meets
// one is worth nothing and is discarded. A failure met reading the source is
// never one.
bool isDestinationFailure(const FsError& error);

// How many threads write the files of a folder copy: a few copies at once
// keep the kernel and the disk busy while one of them waits. With one, the
// job's own thread writes them.
int fileWorkerCount();

// How often a file that changes while it is copied is copied again before the
// copy counts it as failed.
inline constexpr int kCopyAttempts = 3;

// Copying items into the store and stored copies back out of it.
class TreeCopy {
    Q_DECLARE_TR_FUNCTIONS(TreeCopy)

public:
    struct Result {
        int filesCopied = 0;        // files stored, shared ones included
        int filesShared = 0;        // of those, hard-linked from the copy before
        FsError sharingRefused;     // the destination refused such a link: the file was copied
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
    TreeCopy(FileSystem& fs, ProgressReport& progress, const CancelRequest* cancel, FailureSink onFailure);

    // Whether the destination keeps symbolic links (the probe's finding);
    // where it does not, a tree's links are skipped with a report line.
    void setLinksKept(bool kept) { m_linksKept = kept; }

    // Copies one file into the store, showing it as the current step. The
    // source's size, times and identity are compared before and after: a file
    // that changed meanwhile is copied again (kCopyAttempts in all), and
    // fails when it keeps changing, its torn copy removed. A cancel between
    // two chunks stops the copy (ECANCELED), its partial target removed.
    Failure copyFile(const QString& target, const QString& source);
    // Copies the folder tree at root into the target folder, walking it as
    // it copies, folder by folder (FolderCopy.h), with what the walk leaves
    // out left out: with subFolders its whole tree, otherwise the files
    // directly in its root. total is what the first walk counted, for the
    // report's bar. Files, links and
    // folders keep what FileSystem::copyFile keeps (owner, extended
    // attributes, permissions, times, holes); files that are hard links of
    // each other in the tree are stored as hard links of each other. Links
    // are stored as links; special files are skipped with a report line.
    // Each file is checked against changes as copyFile does. Stops on a
    // cancel (between files, and between the chunks of a large file), and at
    // once on a destination failure.
    //
    // The folders are stored by a few worker threads, a whole folder each,
    // while this thread walks, makes the folders, hands them out in the
    // order of the walk, shows each file as the current step and reports
    // what came of it; the workers touch nothing but the file system and
    // read the cancel request themselves.
    //
    // With shareWith (the item's copy before, a folder in the same store),
    // each regular file that holds what the regular file at the same
    // relative path there holds (sameEntry and sameAttributes: what the
    // destination keeps of its state is the same, and its status did not
    // change since that copy's item was read, or its bytes are the stored
    // ones) is not copied again: the new copy gets a hard link to that
    // stored file. Only real folders of that copy are
    // looked into, never through a link. Where the link cannot be made, the
    // file is copied; a refusal of the destination (refusesHardLinks) is
    // noted in the result.
    Result copyTree(const QString& target, const QString& root, bool subFolders, const WalkExclusions& leaveOut,
                    const BaselineCopy* shareWith, const ProgressCount& total);
    // Copies a stored copy back out into a folder under the item's own name
    // (a folder copy merges into an existing folder), with everything the
    // copy kept: owners (as root; a user's restored files are the user's),
    // extended attributes, permissions, times, holes, and the hard links
    // between its files. Each file is written beside its target and renamed
    // over it, so the restored files are new files of their own, never
    // sharing anything with the store. quiet: no
    // progress step. false when that did not go through (a cancel included,
    // also between the chunks of a large file, which leaves that file as it
    // was), or when the stored name would leave the folder ("", ".", ".." or
    // a name holding "/").
    bool extractCopy(const QString& copy, const QString& targetFolder, bool quiet);
    // The same to the target path itself: a stored copy, or a file or folder
    // inside one, written there whatever its own name. A folder merges into
    // a folder at the target; a link at the target itself is followed, so the
    // caller refuses one where it must not be written through. A folder's
    // files are written by a few worker threads, and the disk is flushed once
    // for each batch of them before they replace their targets.
    bool extractTo(const QString& source, const QString& target, bool quiet);

private:
    FileSystem& m_fs;
    ProgressReport& m_progress;
    const CancelRequest* m_cancel;
    FailureSink m_onFailure;
    bool m_linksKept = true;
};

} // namespace harbex
