#pragma once

#include "core/engine/TreeCopy.h"
#include "core/runtime/Interaction.h"
#include "core/util/TreeWalk.h"

namespace harbex {

// What a folder copy into the store is given besides its source and target.
struct FolderCopyInputs {
    bool subFolders = true;
    WalkExclusions leaveOut;
    const BaselineCopy* shareWith = nullptr; // the copy before, whose unchanged files are linked
    ProgressCount total;                     // the files and bytes the first walk found
    bool linksKept = true;                   // the destination keeps symbolic links
};

// Copies the folder tree at root into target as TreeCopy::copyTree tells,
// walking it as it copies (TreeWalk): the job's thread lists each folder,
// makes its folder in the target and hands the whole folder to one of a few
// worker threads, which store its files and links; each folder gets its
// attributes once its files are stored and its sub-folders made. Nothing of
// the tree is kept beyond the folders under way.
TreeCopy::Result storeFolderTree(FileSystem& fs, ProgressReport& progress, const CancelRequest* cancel,
                                 const FailureSink& onFailure, const QString& target, const QString& root,
                                 const FolderCopyInputs& in);

} // namespace harbex
