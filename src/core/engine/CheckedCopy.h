#pragma once

#include "core/util/FileSystem.h"

#include <QString>

namespace harbex {

// A file copied into the store and compared with its source before and after.
struct CheckedCopy {
    enum class Kind { Copied, Failed, Skipped, KeptChanging, Cancelled };
    Kind kind = Kind::Copied;
    FsError error;
};

// Copies the file at from to to, comparing the source's size, times and
// identity before and after: a file that changed meanwhile is copied again
// (kCopyAttempts in all), and fails when it keeps changing, its torn copy
// removed. followLink: a link at from is copied as what it points to;
// otherwise a file replaced by a link is stored as the link. Special files
// are skipped.
CheckedCopy copyChecked(FileSystem& fs, const QString& from, const QString& to, bool followLink,
                        const ChunkCallback& onChunk);

// copyChecked of the file of that name in the folder from to the same name
// in the folder to, without following a link at the name (a file replaced by
// a link is stored as the link): the state before comes from the open source
// file and the state after from its name, so that bytes written meanwhile
// and another file put at the name are both seen.
CheckedCopy copyCheckedAt(FileSystem& fs, const FolderHandle& from, const FolderHandle& to, const QString& name,
                          const ChunkCallback& onChunk);

} // namespace harbex
