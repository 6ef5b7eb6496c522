#pragma once

#include "core/util/TreeWalk.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace harbex {

// Folders of a one-thread walk listed ahead on a few threads of their own,
// exactly as the walk lists them (listForWalk), so that the walk finds most
// of them listed when it gets there. The walk asks for the sub-folders of
// each folder it enters; the threads take the ones asked for last first,
// which is the order the walk goes (deep first), and hold no more than a
// bounded number of entries listed ahead. Stops and waits for its threads
// when it goes.
class WalkLookahead {
public:
    // The identities (device, inode) of the folders on the way down to a
    // folder, the folder above it included.
    using Ancestors = std::vector<std::pair<quint64, quint64>>;

    WalkLookahead(const FileSystem& fs, const WalkExclusions& leaveOut, bool subFolders, int threads);
    ~WalkLookahead();
    WalkLookahead(const WalkLookahead&) = delete;
    WalkLookahead& operator=(const WalkLookahead&) = delete;

    // Asks for these folders (each a path, a path relative to the root, its
    // entry as listed, its depth), all below the same ancestors, to be listed
    // ahead; the first is taken first.
    void ask(const std::vector<WalkedFolder>& folders, std::shared_ptr<const Ancestors> above);
    // The listing of a folder asked for: the one listed ahead, or one listed
    // now when it is not under way yet. Each folder is taken once.
    ListedFolder take(const WalkedFolder& folder, const std::shared_ptr<const Ancestors>& above);

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

} // namespace harbex
