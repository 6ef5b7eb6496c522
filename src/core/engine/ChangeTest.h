#pragma once

#include "core/engine/DestinationProbe.h"
#include "core/util/FileSystem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace harbex {

// A stored copy that the present state of its item is compared with: to
// tell whether the item changed since (copy 1), and which of its files a new
// copy may share (the copy before).
struct BaselineCopy {
    QString path;                // the stored file, or the root of a stored folder
    FileTime committed;          // when its item was read: the own time of its comment file
    bool committedKnown = false; // a copy without a comment: when it was made is unknown
    StoreTraits traits;          // what its destination keeps
};

// The stored copy at the path, with the time its comment records; nullopt
// when nothing is stored there.
std::optional<BaselineCopy> baselineAt(const FileSystem& fs, const QString& copyPath, const StoreTraits& traits);

// Whether a stored entry holds what the source entry holds now, as far as
// their states tell and the destination keeps: the same kind; for a file the
// same size; the same last-modified time at the destination's precision; the
// same permission bits, and owner and group, where it keeps them; and no
// change of the source's status (its ctime) since the copy's item was read.
// Links compare by their text besides (sameEntry).
bool sameState(const EntryInfo& source, const EntryInfo& stored, const BaselineCopy& copy);
// Whether the source's status changed (its ctime) since the copy's item was
// read, or that moment is unknown.
bool statusChangedSince(const EntryInfo& source, const BaselineCopy& copy);
// Whether both hold the same extended attributes, of those the destination
// keeps and the process may write (security.* and trusted.* only as root;
// SELinux labels, which each file system gives its own, never count).
bool sameAttributes(const FileSystem& fs, const QString& source, const QString& stored, const BaselineCopy& copy);
// Whether a stored entry holds what the source entry at the path holds now:
// sameState, and a link's text. A source whose status changed since the
// copy's item was read (a file put back with an older time of its own by
// cp -p, tar or unzip, new content with the same size and time, a changed
// attribute) is the same only when its extended attributes and, for a file,
// its bytes are the stored ones; so a file written again with the same
// bytes, or given the same permissions again, is no change. onChunk may stop
// the reading of the bytes (then not the same).
bool sameEntry(const FileSystem& fs, const QString& source, const EntryInfo& sourceInfo, const QString& stored,
               const EntryInfo& storedInfo, const BaselineCopy& copy, const ChunkCallback& onChunk = {});

// What a comparison of an item with its stored copy found.
struct ChangeTest {
    struct Unreadable {
        QString path;
        FsError error;
    };
    bool changed = false;
    bool stopped = false; // a stop was asked for before the comparison ended
    QString firstChange;  // the path of the first difference, relative to the item ("" the item itself)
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
    QHash<QString, FsError> unlisted; // names of its sub-folders the walk does not enter, and why
    bool statusTracked = false;       // its file system stamps every change with a later ctime
};

// The folders of a stored copy listed ahead, on a few threads of its own,
// while the caller walks the item: the comparison then finds most of them
// read. Everything below the root is listed, or with subFolders false the
// root alone; only real folders are entered, never through a link. With
// namesOnly the entries are not looked at (FileSystem::listNames). No more
// than a bounded number of entries is held ahead at a time. Stops and waits
// for its threads when it goes.
class CopyListing {
public:
    CopyListing(const FileSystem& fs, const QString& root, bool subFolders, bool namesOnly);
    ~CopyListing();
    CopyListing(const CopyListing&) = delete;
    CopyListing& operator=(const CopyListing&) = delete;

    // The listing of the folder at the path relative to the root: the one
    // read ahead, or one read now when it is not there yet. Each folder is
    // asked for once.
    FsResult<QList<DirEntry>> take(const QString& relPath);
    bool namesOnly() const;

private:
    struct Shared;
    void work();
    std::unique_ptr<Shared> m_shared;
};

// Compares one folder of the item with the same folder of the stored copy:
// entries added, removed or changed in kind, and each entry (sameEntry).
// Sockets, FIFOs and devices are never stored and take no part; for a rule
// (subFolders false) neither do sub-folders. An entry the copy lacks is no
// change when it cannot be read now, or when it is a link and the destination
// holds none. This is the unit a walk drives, folder by folder.
//
// Where the source's file system tracks status changes and the copy's
// moment is known, an entry whose status did not change since the copy's
// item was read is as the copy holds it: the copy was made of that very
// state, and nothing writes into a stored copy. Only its name and kind are
// compared, and the copy's folder is listed by names alone.
ChangeTest compareFolder(const FileSystem& fs, const SourceFolder& folder, const BaselineCopy& copy, bool subFolders,
                         CopyListing* listed = nullptr);

} // namespace harbex
