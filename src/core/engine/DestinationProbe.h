#pragma once

#include "core/util/FsError.h"

#include <QString>
#include <QStringList>

namespace harbex {

class FileSystem;

// What a destination keeps of the entries stored on it. A store on ext4 keeps
// everything; a FAT or exFAT stick keeps neither links nor permissions nor
// owners nor extended attributes, and its times only in steps of 10 ms or
// 2 s. Copies there lack what the destination cannot hold, and the test for
// changes and the sharing of unchanged files compare only what it keeps.
struct StoreTraits {
    bool hardLinks = true;          // unchanged files shared between generations, hard links inside a tree
    bool symlinks = true;           // symbolic links stored as links
    bool permissions = true;        // permission bits
    bool owners = false;            // owner and group; only asked when the run may give files away (root)
    bool extendedAttributes = true; // "user.*" attributes
    bool accessLists = true;        // POSIX access control lists
    qint64 timeStepNs = 1;          // last-modified times are kept in steps of this many nanoseconds; 0: not at all
    bool timesRoundUp = false;      // a time between two steps is kept as the later one

    bool keepsAttributes() const { return extendedAttributes || accessLists; }
};

struct ProbeOutcome {
    StoreTraits traits;
    FsError failure;   // the destination could not be tried out: traits are the full ones
    FsError linkError; // why it refused a hard link
};

// Tries out what the destination folder keeps, with a few entries of its own
// (named as leftovers, so that a run killed meanwhile leaves nothing the next
// one does not remove): a file given a time with nanoseconds, other
// permissions, another owner (only when the file system lets the process
// give files away), an extended attribute and an access control list, a hard
// link and a symbolic link. Everything it made is removed again.
ProbeOutcome probeDestination(FileSystem& fs, const QString& folder);

// What a destination does not keep, as the report names it ("hard links",
// "permissions", "modification times finer than 2 s", ...); empty when it
// keeps everything a copy holds.
QStringList lackingText(const StoreTraits& traits, bool givesFilesAway);

} // namespace harbex
