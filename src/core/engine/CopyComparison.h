#pragma once

#include "core/engine/DestinationProbe.h"
#include "core/util/FileSystem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace harbex {

struct TreeScan;

// A stored copy that the present state of its item is compared with: to
// tell whether the item changed since (copy 1), and which of its files a new
// copy may share (the copy before).
struct StoredCopy {
    QString path;                // the stored file, or the root of a stored folder
    FileTime committed;          // when its item was read: the own time of its comment file
    bool committedKnown = false; // a copy without a comment: when it was made is unknown
    StoreTraits traits;          // what its destination keeps
};

// The stored copy at the path, with the time its comment records; nullopt
// when nothing is stored there.
std::optional<StoredCopy> storedCopyAt(const FileSystem& fs, const QString& copyPath, const StoreTraits& traits);

// Whether a stored entry holds what the source entry holds now, as far as
// their states tell and the destination keeps: the same kind; for a file the
// same size; the same last-modified time at the destination's precision; the
// same permission bits, and owner and group, where it keeps them; and no
// change of the source's status (its ctime) since the copy's item was read.
// So a file put back with an older time of its own (cp -p, tar, unzip, mv),
// or whose extended attributes changed, is never the same. Links compare by
// their text (sameLink).
bool sameState(const EntryInfo& source, const EntryInfo& stored, const StoredCopy& copy);
// Whether both hold the same extended attributes, of those the destination
// keeps and the process may write (security.* and trusted.* only as root;
// SELinux labels, which each file system gives its own, never count).
bool sameAttributes(const FileSystem& fs, const QString& source, const QString& stored, const StoredCopy& copy);

// What a comparison of an item with its stored copy found.
struct ChangeTest {
    struct Unreadable {
        QString path;
        FsError error;
    };
    bool changed = false;
    QString firstChange; // the path of the first difference, relative to the item ("" the item itself)
    // Entries the walk saw and could not read (folders it could not list,
    // files that cannot be opened) that the copy lacks: no change, since no
    // copy could hold them, but reported at every run.
    QList<Unreadable> unreadable;
};

// One folder of the item as the walk listed it.
struct SourceFolder {
    QString path;                     // the folder in the source
    QString relPath;                  // relative to the item's root, "" for the root
    QList<DirEntry> entries;          // links not followed
    QHash<QString, FsError> unlisted; // names of its sub-folders the walk could not list, and why
};

// Compares one folder of the item with the same folder of the stored copy:
// entries added, removed or changed in kind, each entry's state (sameState),
// and the text of links. Sockets, FIFOs and devices are never stored and
// take no part; for a rule (subFolders false) neither do sub-folders. An
// entry the copy lacks is no change when it cannot be read now, or when it is
// a link and the destination holds none. This is the unit a walk drives,
// folder by folder.
ChangeTest compareFolder(const FileSystem& fs, const SourceFolder& folder, const StoredCopy& copy, bool subFolders);

// The whole item (a file, or a folder tree as one walk saw it) against its
// stored copy: the item itself, then folder by folder in the order of the
// walk, ending at the first difference.
ChangeTest compareWithCopy(const FileSystem& fs, const TreeScan& tree, const StoredCopy& copy, bool subFolders);

} // namespace harbex
