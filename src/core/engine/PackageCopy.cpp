// Copying packages into the store and back out of it.

#include "core/engine/CPackage.h"

#include "core/store/StoreLayout.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/util/FileSystem.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <QSet>

#include <cerrno>

namespace harbex {

namespace {

const QString kModuleName = QStringLiteral("CPackage");

// One walk over a scanned tree, shared by backup and restore, which differ only in these settings.
// A backup writes in place into a new folder and announces files; Extract merges into an existing
// folder, replaces files atomically and stays quiet. The outcome and failedFolders build up during
// the walk, so each run needs a fresh object.
struct TreeCopy {
    Context& ctx;
    FileSystem::Replace replace;
    bool merge;          // an existing target folder is filled, not refused
    bool announceFiles;  // each file is shown in the busy dialog as it is copied
    const char* procedure;
    CPackage::CopyOutcome outcome{};
    QSet<QString> failedFolders{}; // relative paths whose contents are not copied

    // Looks only at the parents of relPath, not at relPath itself. For "a/b/c.txt" the separators
    // are at 3 and 1, so "a/b" and then "a" are looked up. The test slash > 0 also keeps slash - 1
    // from going negative, which lastIndexOf would count from the end of the string.
    bool insideFailedFolder(const QString& relPath) const
    {
        for (qsizetype slash = relPath.lastIndexOf(kSep); slash > 0; slash = relPath.lastIndexOf(kSep, slash - 1)) {
            if (failedFolders.contains(relPath.left(slash)))
                return true;
        }
        return false;
    }

    // The number passed in tells the steps apart: 10 for a scan failure, 20 for making a folder,
    // 30 for copying a file.
    void showFailure(const FsError& e, int line)
    {
        showErrorBox(ctx, ErrorInfo::fromFs(e, line, QString::fromLatin1(procedure), ErrorInfo::kClass, kModuleName));
    }

    // An existing target counts as success only when merging and only if it is a folder; a file of
    // the same name remains an EEXIST failure.
    FsError makeFolder(const QString& target)
    {
        const FsError e = ctx.fs->makeFolder(target);
        if (e.code == EEXIST && merge && ctx.fs->info(target).isFolder())
            return {};
        return e;
    }

    // Records the failure and adds a report line without opening an error box, so a failed link is
    // only reported, while copyFile shows the box itself.
    void fileFailed(const TreeNode& node, const FsError& e)
    {
        outcome.failedFiles.append(node.path);
        ctx.busy->Report(QStringLiteral("\tFailed: ") + node.path + QStringLiteral(" - ") + e.text, false);
    }

    // Copies the tree into target. With subFolders false only the files
    // directly in the root are copied.
    void run(const QString& target, const TreeScan& tree, bool subFolders)
    {
        // What the scan could not read is reported first and counted as failed folders; the rest
        // of the tree is still copied.
        for (const TreeFailure& f : tree.failures) {
            outcome.failedFolders.append(f.path);
            showFailure(f.error, 10);
        }
        // Holds the folders made so far, in tree order. The walk and the closing pass both rely on
        // a folder coming before its contents in tree.nodes.
        QList<const TreeNode*> folders;
        for (const TreeNode& node : tree.nodes) {
            // Without subfolders, the root (depth 0) and its direct entries (depth 1) pass here;
            // folders at depth 1 are dropped in the switch below.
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
                    // Without the root folder there is nowhere to copy to, so the run ends. A
                    // failed folder further down only shuts out its own contents.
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
                if (ctx.app->bCancel) {
                    outcome.cancelled = true;
                    return;
                }
                copyFile(node, to);
                ctx.events->yield();
                break;
            case EntryKind::Symlink:
                // Links are stored as links: never followed, so no loop and
                // nothing from outside the tree.
                if (const FsError e = ctx.fs->copyLink(node.path, to))
                    fileFailed(node, e);
                break;
            // Sockets, devices and the like are named in the report but do not count as failures.
            case EntryKind::Special:
                ctx.busy->Report(QStringLiteral("\tSkipped, not a file or folder: ") + node.path, false);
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
            // The results are not checked: a destination that cannot keep modes or times does not
            // turn the copy into a failed one.
            ctx.fs->setPermissions(to, node.info.mode);
            ctx.fs->setModified(to, node.info.mtimeSec, node.info.mtimeNsec);
        }
    }

    void copyFile(const TreeNode& node, const QString& to)
    {
        if (announceFiles)
            ctx.busy->Msg(QStringLiteral("Backing:"), node.path, QString(), false, false, true);
        // The callback gives the event loop turns during the copy, so that one large file need not
        // block the interface.
        const FsError e = ctx.fs->copyFile(node.path, to, replace, [this] { ctx.events->yield(); });
        if (e.ok()) {
            ++outcome.filesCopied;
            return;
        }
        fileFailed(node, e);
        showFailure(e, 30);
    }
};

} // namespace

// Takes the target first, whereas the file system's copyFile takes the source first. The error box
// has already been shown when the error is returned.
FsError CPackage::BackupFile(const QString& sTarget, const QString& sSource)
{
    m_ctx.busy->Msg(QStringLiteral("Backing:"), sSource, QString(), false, false, true);
    const FsError e = m_ctx.fs->copyFile(sSource, sTarget, FileSystem::Replace::InPlace,
                                         [this] { m_ctx.events->yield(); });
    if (e)
        showErrorBox(m_ctx, ErrorInfo::fromFs(e, 20, QStringLiteral("BackupFile"), ErrorInfo::kClass, kModuleName));
    return e;
}

// sPackage is the folder the root of the tree becomes, and it must not exist yet: merging is off,
// so an existing one fails at the root and nothing is copied.
CPackage::CopyOutcome CPackage::copyTree(const QString& sPackage, const TreeScan& tree, bool bSubFolder)
{
    TreeCopy copy{m_ctx, FileSystem::Replace::InPlace, false, true, "BackupFolder"};
    copy.run(sPackage, tree, bSubFolder);
    return copy.outcome;
}

CPackage::CopyOutcome CPackage::BackupFolder(const QString& sPackage, const QString& sFolder, const QString& sRoot,
                                             bool bSubFolder)
{
    // The part of the folder below the root decides where it lands in the package.
    QString relative;
    // With root "/home/u" and folder "/home/u/docs" this leaves "/docs", and the loop below strips
    // it to "docs", so the tree lands in "docs" inside the package. For the root itself, or a
    // folder outside it, relative stays empty.
    if (sFolder != sRoot && sFolder.startsWith(sRoot))
        relative = sFolder.mid(sRoot.size());
    while (relative.startsWith(kSep))
        relative.remove(0, 1);
    const TreeScan tree = scanTree(*m_ctx.fs, sFolder, bSubFolder, m_ctx.events);
    return copyTree(joinPath(sPackage, relative), tree, bSubFolder);
}

// Restores a stored file or folder under its original name and returns whether everything was
// copied. bQuit suppresses only the busy message; error boxes still appear.
bool CPackage::Extract(const QString& sPackage, const QString& sExtractDirectory, bool bQuit)
{
    if (!bQuit)
        m_ctx.busy->Msg(QStringLiteral("Restoring: "), sPackage, QString(), false, false, true);
    const QString name = CFileName(CFileOrigin(sPackage));
    // A stored name that would leave the target folder is never extracted.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(kSep)) {
        showErrorBox(m_ctx, ErrorInfo{EINVAL, 20, QStringLiteral("The copy has no usable name: ") + sPackage,
                                      QStringLiteral("Extract"), ErrorInfo::kClass, kModuleName});
        return false;
    }
    const QString target = joinPath(sExtractDirectory, name);
    const EntryInfo info = m_ctx.fs->info(sPackage);
    // Folders take the tree walk; anything else goes to the single-file copy below, whose error
    // covers a source that cannot be read.
    if (info.isFolder()) {
        const TreeScan tree = scanTree(*m_ctx.fs, sPackage, true, m_ctx.events);
        // Merging lets a restore fill a folder that is already there: entries that exist only in
        // the target are left alone.
        TreeCopy copy{m_ctx, FileSystem::Replace::Atomically, true, false, "Extract"};
        copy.run(target, tree, true);
        return copy.outcome.failedFiles.isEmpty() && copy.outcome.failedFolders.isEmpty();
    }
    const FsError e = m_ctx.fs->copyFile(sPackage, target, FileSystem::Replace::Atomically,
                                         [this] { m_ctx.events->yield(); });
    if (e) {
        showErrorBox(m_ctx, ErrorInfo::fromFs(e, 30, QStringLiteral("Extract"), ErrorInfo::kClass, kModuleName));
        return false;
    }
    return true;
}

} // namespace harbex
