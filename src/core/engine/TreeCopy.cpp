// Copying packages into the store and back out of it.

#include "core/engine/TreeCopy.h"

#include "core/runtime/CancelRequest.h"
#include "core/runtime/Interaction.h"
#include "core/store/StoreLayout.h"
#include "core/util/EventPump.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"

#include <QHash>
#include <QSet>

#include <cerrno>
#include <optional>

namespace harbex {

bool isDestinationFailure(const FsError& error)
{
    if (!error || error.side == FsError::Side::Source)
        return false;
    switch (error.code) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
        return true;
    default:
        return false;
    }
}

namespace {

bool sameState(const EntryInfo& a, const EntryInfo& b)
{
    return a.kind == b.kind && a.size == b.size && a.mtimeSec == b.mtimeSec && a.mtimeNsec == b.mtimeNsec
        && a.ctimeSec == b.ctimeSec && a.ctimeNsec == b.ctimeNsec && a.device == b.device && a.inode == b.inode;
}

// Whether a stored file holds what the source file holds now, as far as its
// state tells: the same size, last-modified time, permission bits, owner and
// group.
bool sameStoredState(const EntryInfo& source, const EntryInfo& stored)
{
    return source.isFile() && stored.isFile() && source.size == stored.size && source.mtimeSec == stored.mtimeSec
        && source.mtimeNsec == stored.mtimeNsec && source.mode == stored.mode && source.owner == stored.owner
        && source.group == stored.group;
}

// The copy before of an item, whose unchanged files a new copy shares.
class PreviousCopy {
public:
    PreviousCopy(const FileSystem& fs, QString root) : m_fs(fs), m_root(std::move(root)) {}

    // The stored file at the relative path when it is a regular file in the
    // state the source is in; "" when the source has to be copied.
    QString unchangedFile(const QString& relPath, const EntryInfo& source)
    {
        if (!source.isFile())
            return {};
        const qsizetype slash = relPath.lastIndexOf(kSep);
        if (!isRealFolder(slash < 0 ? QString() : relPath.left(slash)))
            return {};
        QString stored = joinPath(m_root, relPath);
        return sameStoredState(source, m_fs.linkInfo(stored)) ? stored : QString();
    }

private:
    // Whether the folder at the relative path is a real folder of the copy,
    // reached through real folders only: a link there could lead out of the
    // store, and nothing outside the store may be shared with it.
    bool isRealFolder(const QString& relFolder)
    {
        const auto known = m_folders.constFind(relFolder);
        if (known != m_folders.constEnd())
            return *known;
        bool real = false;
        if (relFolder.isEmpty()) {
            real = m_fs.linkInfo(m_root).isFolder();
        } else {
            const qsizetype slash = relFolder.lastIndexOf(kSep);
            real = isRealFolder(slash < 0 ? QString() : relFolder.left(slash))
                && m_fs.linkInfo(joinPath(m_root, relFolder)).isFolder();
        }
        m_folders.insert(relFolder, real);
        return real;
    }

    const FileSystem& m_fs;
    QString m_root;
    QHash<QString, bool> m_folders; // relative paths: a real folder of the copy?
};

// A file copied into the store and compared with its source before and after.
struct CheckedCopy {
    enum class Kind { Copied, Failed, Skipped, KeptChanging, Cancelled };
    Kind kind = Kind::Copied;
    FsError error;
};

CheckedCopy copyChecked(FileSystem& fs, const QString& from, const QString& to, bool followLink,
                        const ChunkCallback& onChunk)
{
    for (int attempt = 1; attempt <= kCopyAttempts; ++attempt) {
        const EntryInfo before = followLink ? fs.info(from) : fs.linkInfo(from);
        if (before.kind == EntryKind::Special)
            return {CheckedCopy::Kind::Skipped, {}};
        if (before.kind == EntryKind::Symlink && !followLink) {
            // A file of the tree replaced by a link: stored as the link.
            const FsError e = fs.copyLink(from, to);
            return {e ? CheckedCopy::Kind::Failed : CheckedCopy::Kind::Copied, e};
        }
        if (const FsError e = fs.copyFile(from, to, FileSystem::Replace::InPlace, onChunk)) {
            if (e.code == ECANCELED)
                return {CheckedCopy::Kind::Cancelled, e}; // stopped between two chunks, nothing left
            if (e.code == kNotRegularFile && e.side == FsError::Side::Source)
                return {CheckedCopy::Kind::Skipped, e}; // a pipe or device took the file's place
            return {CheckedCopy::Kind::Failed, e};
        }
        const EntryInfo after = followLink ? fs.info(from) : fs.linkInfo(from);
        if (sameState(before, after))
            return {CheckedCopy::Kind::Copied, {}};
    }
    // What was copied last may mix old and new bytes: it does not stay.
    fs.removeFile(to);
    return {
        CheckedCopy::Kind::KeptChanging,
        FsError::make(EAGAIN, TreeCopy::tr("The file kept changing while it was copied")).on(FsError::Side::Source)};
}

// One walk of a tree copied into a target folder.
struct TreeWriter {
    FileSystem& fs;
    ProgressReport& progress;
    EventPump* events;
    const CancelRequest* cancel;
    const FailureSink& onFailure;
    FileSystem::Replace replace;
    bool merge;         // an existing target folder is filled, not refused
    bool announceFiles; // each file is shown as the current step as it is copied
    ErrorSite site;
    bool backup = false;              // into the store: sources checked, a destination failure ends the walk
    PreviousCopy* previous = nullptr; // whose unchanged files are linked (backup only)
    TreeCopy::Result outcome{};
    QSet<QString> failedFolders{}; // relative paths whose contents are not copied

    bool stopRequested() const { return cancel && cancel->isRequested(); }

    // Between the chunks of a large file: the interface gets its turn, and a
    // stop asked for there ends the copy of the file.
    bool nextChunk() const
    {
        if (events)
            events->yield();
        return !stopRequested();
    }

    // Links the file from the copy before when it is unchanged since; false
    // when it has to be copied.
    bool shareUnchanged(const TreeNode& node, const QString& to)
    {
        if (!previous)
            return false;
        const QString before = previous->unchangedFile(node.relPath, fs.linkInfo(node.path));
        if (before.isEmpty())
            return false;
        const FsError e = fs.linkFile(before, to);
        if (!e)
            return true;
        if (refusesHardLinks(e) && !outcome.sharingRefused)
            outcome.sharingRefused = e;
        return false;
    }

    bool insideFailedFolder(const QString& relPath) const
    {
        for (qsizetype slash = relPath.lastIndexOf(kSep); slash > 0; slash = relPath.lastIndexOf(kSep, slash - 1)) {
            if (failedFolders.contains(relPath.left(slash)))
                return true;
        }
        return false;
    }

    void showFailure(const FsError& e, int line)
    {
        if (onFailure)
            onFailure(Failure::at(site, line, e));
    }

    FsError makeFolder(const QString& target)
    {
        const FsError e = fs.makeFolder(target);
        if (e.code == EEXIST && merge && fs.info(target).isFolder())
            return {};
        return e;
    }

    // Notes a failure of the destination; true when the walk must end.
    bool destinationFailed(const FsError& e, int line)
    {
        if (!backup || !isDestinationFailure(e))
            return false;
        outcome.destinationFailure = e;
        showFailure(e, line);
        return true;
    }

    void fileFailed(const TreeNode& node, const FsError& e)
    {
        outcome.failedFiles.append(node.path);
        progress.appendLine(TreeCopy::tr("\tFailed: ") + node.path + QStringLiteral(" - ") + e.text);
    }

    // Copies the tree into target. With subFolders false only the files
    // directly in the root are copied.
    void run(const QString& target, const TreeScan& tree, bool subFolders)
    {
        for (const TreeFailure& f : tree.failures) {
            outcome.failedFolders.append(f.path);
            showFailure(f.error, 10);
        }
        QList<const TreeNode*> folders;
        for (const TreeNode& node : tree.nodes) {
            if (node.depth > 1 && !subFolders)
                continue;
            if (insideFailedFolder(node.relPath))
                continue;
            const QString to = node.depth == 0 ? target : joinPath(target, node.relPath);
            switch (node.info.kind) {
            case EntryKind::Folder:
                if (node.depth > 0 && !subFolders)
                    break;
                if (const FsError e = makeFolder(to)) {
                    if (destinationFailed(e, 20))
                        return;
                    if (node.depth == 0) {
                        outcome.failedFolders.append(node.path);
                        showFailure(e, 20);
                        return;
                    }
                    failedFolders.insert(node.relPath);
                    outcome.failedFolders.append(node.path);
                    showFailure(e, 20);
                } else {
                    folders.append(&node);
                }
                break;
            case EntryKind::File:
                if (stopRequested()) {
                    outcome.cancelled = true;
                    return;
                }
                copyFile(node, to);
                if (outcome.destinationFailure || outcome.cancelled)
                    return;
                if (events)
                    events->yield();
                break;
            case EntryKind::Symlink:
                // Links are stored as links: never followed, so no loop and
                // nothing from outside the tree.
                if (const FsError e = fs.copyLink(node.path, to)) {
                    if (destinationFailed(e, 40))
                        return;
                    fileFailed(node, e);
                }
                break;
            case EntryKind::Special:
                progress.appendLine(TreeCopy::tr("\tSkipped, not a file or folder: ") + node.path);
                break;
            case EntryKind::Missing:
                break;
            }
        }
        // Folders get their own permission bits and time after their contents,
        // deepest first, so that writing into them is over and the time stays.
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
            const TreeNode& node = **it;
            const QString to = node.depth == 0 ? target : joinPath(target, node.relPath);
            if (destinationFailed(fs.setPermissions(to, node.info.mode), 50))
                return;
            if (destinationFailed(fs.setModified(to, node.info.mtimeSec, node.info.mtimeNsec), 60))
                return;
        }
    }

    void copyFile(const TreeNode& node, const QString& to)
    {
        if (announceFiles)
            progress.show({TreeCopy::tr("Backing:"), node.path, QString(), true});
        const ChunkCallback onChunk = [this] { return nextChunk(); };
        if (backup) {
            if (shareUnchanged(node, to)) {
                ++outcome.filesCopied;
                ++outcome.filesShared;
                return;
            }
            const CheckedCopy copied = copyChecked(fs, node.path, to, false, onChunk);
            switch (copied.kind) {
            case CheckedCopy::Kind::Copied:
                ++outcome.filesCopied;
                return;
            case CheckedCopy::Kind::Cancelled:
                outcome.cancelled = true;
                return;
            case CheckedCopy::Kind::Skipped:
                progress.appendLine(TreeCopy::tr("\tSkipped, not a file or folder: ") + node.path);
                return;
            case CheckedCopy::Kind::Failed:
                if (destinationFailed(copied.error, 30))
                    return;
                break;
            case CheckedCopy::Kind::KeptChanging:
                break;
            }
            fileFailed(node, copied.error);
            showFailure(copied.error, 30);
            return;
        }
        const FsError e = fs.copyFile(node.path, to, replace, onChunk);
        if (e.ok()) {
            ++outcome.filesCopied;
            return;
        }
        if (e.code == ECANCELED) {
            outcome.cancelled = true;
            return;
        }
        fileFailed(node, e);
        showFailure(e, 30);
    }
};

} // namespace

qint64 bytesToCopy(const FileSystem& fs, const TreeScan& tree, bool subFolders, const QString& shareFrom)
{
    std::optional<PreviousCopy> previous;
    if (!shareFrom.isEmpty())
        previous.emplace(fs, shareFrom);
    qint64 total = 0;
    for (const TreeNode& node : tree.nodes) {
        if (node.info.kind != EntryKind::File || (!subFolders && node.depth > 1))
            continue;
        if (!previous || previous->unchangedFile(node.relPath, node.info).isEmpty())
            total += node.info.size;
    }
    return total;
}

TreeCopy::TreeCopy(FileSystem& fs, ProgressReport& progress, EventPump* events, const CancelRequest* cancel,
                   FailureSink onFailure)
    : m_fs(fs),
      m_progress(progress),
      m_events(events),
      m_cancel(cancel),
      m_onFailure(std::move(onFailure))
{
}

Failure TreeCopy::copyFile(const QString& target, const QString& source)
{
    m_progress.show({tr("Backing:"), source, QString(), true});
    // A listed file that is a link is backed up as what it points to.
    const CheckedCopy copied = copyChecked(m_fs, source, target, true, [this] {
        if (m_events)
            m_events->yield();
        return !(m_cancel && m_cancel->isRequested());
    });
    if (copied.kind == CheckedCopy::Kind::Copied)
        return {};
    FsError e = copied.error;
    if (!e)
        e = FsError::make(kNotRegularFile, tr("Not a regular file (a pipe, socket or device)"))
                .on(FsError::Side::Source);
    return Failure::at(ErrorSite::CopyFile, 20, e);
}

TreeCopy::Result TreeCopy::copyTree(const QString& target, const TreeScan& tree, bool subFolders,
                                    const QString& shareFrom)
{
    std::optional<PreviousCopy> previous;
    if (!shareFrom.isEmpty())
        previous.emplace(m_fs, shareFrom);
    TreeWriter writer{m_fs,
                      m_progress,
                      m_events,
                      m_cancel,
                      m_onFailure,
                      FileSystem::Replace::InPlace,
                      false,
                      true,
                      ErrorSite::CopyFolder,
                      true,
                      previous ? &*previous : nullptr};
    writer.run(target, tree, subFolders);
    return writer.outcome;
}

bool TreeCopy::extractCopy(const QString& copy, const QString& targetFolder, bool quiet)
{
    if (!quiet)
        m_progress.show({tr("Restoring: "), copy, QString(), true});
    const QString name = path::fileName(store::itemNameOf(copy));
    // A stored name that would leave the target folder is never extracted.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(kSep)) {
        if (m_onFailure)
            m_onFailure(Failure::at(ErrorSite::ExtractCopy, 20,
                                    FsError::make(EINVAL, tr("The copy has no usable name: ") + copy)));
        return false;
    }
    const QString target = joinPath(targetFolder, name);
    const EntryInfo info = m_fs.info(copy);
    if (info.isFolder()) {
        const TreeScan tree = scanTree(m_fs, copy, true, m_events);
        TreeWriter writer{m_fs,     m_progress,  m_events,
                          m_cancel, m_onFailure, FileSystem::Replace::Atomically,
                          true,     false,       ErrorSite::ExtractCopy,
                          false};
        writer.run(target, tree, true);
        return !writer.outcome.cancelled && writer.outcome.failedFiles.isEmpty()
            && writer.outcome.failedFolders.isEmpty();
    }
    const FsError e = m_fs.copyFile(copy, target, FileSystem::Replace::Atomically, [this] {
        if (m_events)
            m_events->yield();
        return !(m_cancel && m_cancel->isRequested());
    });
    if (e.code == ECANCELED)
        return false; // the target stays as it was
    if (e) {
        if (m_onFailure)
            m_onFailure(Failure::at(ErrorSite::ExtractCopy, 30, e));
        return false;
    }
    return true;
}

} // namespace harbex
