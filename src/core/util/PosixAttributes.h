#pragma once

// What a copy keeps beyond the bytes of a file, on POSIX systems: its
// extended attributes (POSIX access control lists ride in the
// "system.posix_acl_*" ones) and its owner. Used by PosixFileSystem only.

#include "core/util/FileSystem.h"

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace harbex::posix {

// Where the attributes are read and written: an open descriptor, or a path
// whose last part, a link included, is never followed.
struct Node {
    int fd = -1;
    const char* path = nullptr;
};

// The extended attributes of a node, sorted by name, of every namespace the
// process may read. A file system without them gives none.
FsResult<QList<ExtendedAttribute>> readAttributes(Node node);

// Gives the target the source's extended attributes, and takes from the
// target those the source does not have (a default access control list that
// its folder handed down, for instance). A name the target's file system or
// the process cannot hold is passed over; a failure to read the source is
// the source's, a value too large for the target the target's (E2BIG).
FsError copyAttributes(Node from, Node to);

// Gives a node to a user and a group when the process may give files away;
// a target that cannot take another owner (a file system without owners)
// keeps its own without a failure.
FsError copyOwner(Node to, uid_t owner, gid_t group);

// copyOwner of the entry of that name in a folder (a link itself).
FsError copyOwnerAt(int folder, const char* name, uid_t owner, gid_t group);

// Whether the process may give files away (it runs as root).
bool givesFilesAway();

} // namespace harbex::posix
