#pragma once

#include "core/util/FileSystem.h"
#include "core/util/TreeWalk.h"

#include <QList>
#include <QString>

namespace harbex {

struct TreeNode {
    QString path;    // full path
    QString relPath; // relative to the root, "" for the root itself
    EntryInfo info;  // the root follows a link; entries inside do not
    int depth = 0;   // 0 for the root
};

struct TreeFailure {
    QString path;
    FsError error;
};

// A folder tree as one walk saw it, every entry of it kept (TreeWalk meets
// the same tree one folder at a time and keeps none). Order: the root, then for each folder
// first the entries that are not folders (in listing order), then each
// sub-folder followed by its own contents. Links inside the tree are listed
// as links and never followed.
struct TreeScan {
    QList<TreeNode> nodes;
    // Folders that could not be listed, and folders not entered because they
    // are one of their own ancestors (ELOOP).
    QList<TreeFailure> failures;
    // What the walk left out: entries the exclusions matched (a folder counts
    // once, whatever it holds) and cache folders.
    int excluded = 0;
    int cacheFolders = 0;

    bool ok() const { return failures.isEmpty(); }
    const TreeNode& root() const { return nodes.front(); }
};

// Walks the tree at root. A root that is a file gives a single node; a
// missing root gives a single node of kind Missing. With subFolders false
// only the root's own entries are listed (and no sub-folder is looked into
// for a cache tag). The pump gets a turn after every entry.
TreeScan scanTree(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut = {});

// What one walk of a tree adds up, keeping nothing of the tree itself: for
// sizes and dates of folders that may hold millions of files.
struct TreeTotals {
    EntryInfo root;           // the root as it stands (a link followed)
    qint64 files = 0;         // its regular files (the root, when it is one)
    qint64 fileBytes = 0;     // the bytes of its regular files (links inside not followed)
    qint64 newestSeconds = 0; // the newest own time of its files, folders and links, the root's included
    FsError failure;          // a folder that could not be listed (or a loop): the first in the walk's order
    bool ok() const { return !failure; }
};
// Adds up the tree at root as scanTree would see it (with subFolders false,
// the root's own entries); a root that is no folder counts alone. With
// threads above 1 a whole tree is walked by that many threads at once
// (ParallelWalk), and the failure is that of the first such folder by path.
TreeTotals addUpTree(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut = {},
                     int threads = 1);

} // namespace harbex
