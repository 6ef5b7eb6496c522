#pragma once

#include "core/util/FileSystem.h"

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

// A folder tree as one walk saw it. Order: the root, then for each folder
// first the entries that are not folders (in listing order), then each
// sub-folder followed by its own contents. Links inside the tree are listed
// as links and never followed.
struct TreeScan {
    QList<TreeNode> nodes;
    // Folders that could not be listed, and folders not entered because they
    // are one of their own ancestors (ELOOP).
    QList<TreeFailure> failures;

    bool ok() const { return failures.isEmpty(); }
    const TreeNode& root() const { return nodes.front(); }
};

// Walks the tree at root. A root that is a file gives a single node; a
// missing root gives a single node of kind Missing. With subFolders false
// only the root's own entries are listed. The pump gets a turn after every
// entry.
TreeScan scanTree(const FileSystem& fs, const QString& root, bool subFolders);

} // namespace harbex
