#pragma once

#include "core/util/FileSystem.h"
#include "core/util/TreeScan.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace harbex {

class CancelRequest;

// Compares an item with its stored copy, entry by entry: what is in one and
// not in the other, kinds, link targets, and for each regular file its size
// and last-modified time, then (unless quick) its bytes.
class TreeCompare {
    Q_DECLARE_TR_FUNCTIONS(TreeCompare)

public:
    struct Options {
        bool contents = true; // false: sizes and dates only
        // Two last-modified times closer than this are the same: the
        // precision the store's file system keeps.
        qint64 timeToleranceNs = 1;
        int threads = 4; // that read the files' bytes side by side
        // What the backup leaves out of the item (the list's exclusions above
        // its line, cache folders), so left out of the comparison too.
        WalkExclusions leaveOut;
    };

    struct Result {
        QStringList differences; // one line each, naming the source's path
        int filesCompared = 0;   // files whose bytes were read
        bool cancelled = false;
    };

    TreeCompare(const FileSystem& fs, const CancelRequest& cancel, Options options);

    // The item (a file, a folder with its sub-folders, or with subFolders
    // false a folder rule: the files and links directly in it) against its
    // stored copy.
    Result compare(const QString& item, const QString& copy, bool isFolder, bool subFolders);

    // The time tolerance of a file-system type: 2 s for FAT, 10 ms for exFAT,
    // 100 ns for NTFS, otherwise exact.
    static qint64 timeToleranceOf(const QString& fsType);

private:
    struct Pair {
        QString item;
        QString copy;
    };
    bool sameTime(const EntryInfo& a, const EntryInfo& b) const;
    // The difference line of a comparison that failed.
    QString failureLine(const QString& shown, const QString& item, const FsError& error) const;
    // Adds the differences of two entries of the same path that are both
    // there; a pair of files equal in size and time goes to pairs.
    void compareEntry(const QString& shown, const QString& item, const EntryInfo& a, const QString& copy,
                      const EntryInfo& b, QList<Pair>& pairs, Result& result) const;
    void compareContents(const QList<Pair>& pairs, Result& result) const;

    const FileSystem& m_fs;
    const CancelRequest& m_cancel;
    Options m_options;
};

} // namespace harbex
