#pragma once

#include "core/util/FileSystem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace harbex {

class ExcludePatterns;
class WalkLookahead;

// What a walk leaves out below its root (never the root itself): the entries
// that a list's exclusions match, and with cacheFolders every folder that
// holds a cache tag (a regular file CACHEDIR.TAG that begins with
// kCacheTagSignature) or an entry named .nobackup. A folder left out is left
// out whole: it is not entered, and its own entry is not in the walk either.
struct WalkExclusions {
    const ExcludePatterns* patterns = nullptr;
    bool cacheFolders = false;
};

inline constexpr char kCacheTagSignature[] = "Signature: 8a477f597d28d172789f06886806bc55";

// One folder of a tree as a walk meets it.
struct WalkedFolder {
    QString path;    // full path
    QString relPath; // relative to the root, "" for the root itself
    EntryInfo info;  // the root follows a link; folders inside do not
    int depth = 0;   // 0 for the root
    // Its entries as listed (links not followed), less what the walk leaves
    // out: cache folders and what the exclusions match.
    QList<DirEntry> entries;
    // The folder could not be listed, or only in part (entries holds what
    // was read); ELOOP for a folder that is one of its own ancestors, which
    // is not entered.
    FsError error;
    // Sub-folders of its entries that the walk will not enter because each
    // is one of its own ancestors, by name.
    QHash<QString, FsError> unentered;
};

// One folder listed as every walk lists it: its entries less what the walk
// leaves out, and the sub-folders to enter (with subFolders), each in
// listing order. isAncestor tells whether a folder is the listed one or one
// of its ancestors; such sub-folders stay in subFolders and are named in
// folder.unentered, so the walk meets them with ELOOP and enters none.
struct ListedFolder {
    WalkedFolder folder;
    QList<DirEntry> subFolders;
    int excluded = 0;     // entries the exclusions matched
    int cacheFolders = 0; // cache folders left out
};
ListedFolder listForWalk(const FileSystem& fs, const WalkExclusions& leaveOut, bool subFolders, WalkedFolder folder,
                         const std::function<bool(const EntryInfo&)>& isAncestor);

// A walk of a folder tree, one folder at a time, that keeps no record of what
// it has passed: only the folders on the way down from the root, each with
// its sub-folders still to walk. Memory grows with the depth of the tree and
// the size of its largest folder, never with the tree. Links inside the tree
// are listed as links and never followed.
//
// Order: the root first, then each sub-folder (in listing order) followed by
// everything below it. A folder that is one of its own ancestors (a bind
// mount, a file system that lies) is met with ELOOP and not entered, so no
// walk goes round for ever. With subFolders false only the root is met.
//
// With listersAhead, that many threads list the folders the walk is about to
// enter (WalkLookahead), for a walk whose own work on each folder is short;
// the walk meets the same folders in the same order.
class TreeWalk {
public:
    TreeWalk(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut = {},
             int listersAhead = 0);
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // The root as it stands (a link followed): a walk meets folders only.
    const EntryInfo& rootInfo() const { return m_rootInfo; }
    // The next folder, or nullopt at the end.
    std::optional<WalkedFolder> next();

    // What the walk has left out so far: entries the exclusions matched (a
    // folder counts once, whatever it holds) and cache folders.
    int excluded() const { return m_excluded; }
    int cacheFolders() const { return m_cacheFolders; }

private:
    struct Frame {
        QString path;
        QString relPath;
        int depth = 0;
        quint64 device = 0;
        quint64 inode = 0;
        QList<DirEntry> folders; // sub-folders still to walk, in listing order
        qsizetype nextFolder = 0;
        // With listers ahead: the identities of this folder and those above.
        std::shared_ptr<const std::vector<std::pair<quint64, quint64>>> ancestors;
    };
    using Ancestors = std::shared_ptr<const std::vector<std::pair<quint64, quint64>>>;

    WalkedFolder enter(const QString& path, const QString& relPath, const EntryInfo& info, int depth,
                       const Ancestors& above);
    void askAhead(const WalkedFolder& folder, Frame& frame, const Ancestors& above);
    bool isAncestor(const EntryInfo& info) const;

    const FileSystem& m_fs;
    QString m_root;
    bool m_subFolders = true;
    WalkExclusions m_leaveOut;
    EntryInfo m_rootInfo;
    bool m_started = false;
    QList<Frame> m_stack;
    int m_excluded = 0;
    int m_cacheFolders = 0;
    std::unique_ptr<WalkLookahead> m_ahead;
};

} // namespace harbex
