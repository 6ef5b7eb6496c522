#include "core/engine/ItemSurvey.h"

#include "core/util/PathBytes.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace harbex {

namespace {

bool datesTree(const EntryInfo& info)
{
    return info.kind == EntryKind::File || info.kind == EntryKind::Folder || info.kind == EntryKind::Symlink;
}

// One walk's state between its folders.
class Survey {
public:
    Survey(const FileSystem& fs, bool subFolders, const SurveyBaselines& with)
        : m_fs(fs),
          m_subFolders(subFolders),
          m_with(with)
    {
    }

    ItemSurvey out;

    // The item itself against copy 1: a listed file that is a link is stored
    // as what it points to, a stored folder is never reached through a link.
    void compareRoot(const QString& root)
    {
        if (!m_with.copyOne)
            return;
        const BaselineCopy& copy = *m_with.copyOne;
        const EntryInfo stored = out.root.isFolder() ? m_fs.linkInfo(copy.path) : m_fs.info(copy.path);
        out.test.emplace();
        if (!sameEntry(m_fs, root, out.root, copy.path, stored, copy)) {
            out.test->changed = true;
            out.test->firstChange = QString();
        }
    }

    void take(const WalkedFolder& folder)
    {
        if (folder.error)
            out.failures.append({folder.path, folder.error});
        for (const DirEntry& e : folder.entries) {
            if (datesTree(e.info))
                out.newestSeconds = std::max(out.newestSeconds, e.info.mtimeSec);
        }
        // A rule is dated by its whole tree, but holds only its root's files.
        if (!m_subFolders && folder.depth > 0)
            return;
        qint64 bytes = 0;
        for (const DirEntry& e : folder.entries) {
            if (e.info.isFile()) {
                ++out.files;
                bytes += e.info.size;
            }
        }
        out.bytes += bytes;
        const bool unchanged = compare(folder);
        out.bytesToCopy += m_with.previous ? notShared(folder, unchanged) : bytes;
    }

    // What cannot be read and no copy holds stays reported.
    void finish()
    {
        if (!out.test || out.test->changed)
            return;
        for (const TreeFailure& f : std::as_const(out.failures)) {
            const bool noted = std::any_of(out.test->unreadable.cbegin(), out.test->unreadable.cend(),
                                           [&](const ChangeTest::Unreadable& u) { return u.path == f.path; });
            if (!noted)
                out.test->unreadable.append({f.path, f.error});
        }
    }

private:
    // Compares the folder with copy 1 while no difference was found; true
    // when it holds what copy 1 holds.
    bool compare(const WalkedFolder& folder)
    {
        if (!out.test || out.test->changed || folder.error)
            return false;
        SourceFolder source{folder.path, folder.relPath, folder.entries, folder.unentered, tracked(folder)};
        const ChangeTest found = compareFolder(m_fs, source, *m_with.copyOne, m_subFolders, m_with.copyOneListing);
        out.test->unreadable += found.unreadable;
        if (found.changed) {
            out.test->changed = true;
            out.test->firstChange = found.firstChange;
            return false;
        }
        return true;
    }

    bool tracked(const WalkedFolder& folder)
    {
        auto known = m_tracked.constFind(folder.info.device);
        if (known == m_tracked.constEnd())
            known = m_tracked.insert(folder.info.device, m_fs.tracksStatusChanges(folder.path));
        return *known;
    }

    // The bytes of the folder's files that the copy before does not hold as
    // they are now. A folder just found to hold what copy 1 holds, when copy
    // 1 is the copy before, needs no look at the store: only the files whose
    // status changed since may differ.
    qint64 notShared(const WalkedFolder& folder, bool unchangedFromCopyOne)
    {
        const BaselineCopy& previous = *m_with.previous;
        const bool real = isRealFolder(folder);
        const bool known = unchangedFromCopyOne && m_with.copyOne && m_with.copyOne->path == previous.path;
        const QString stored = folder.relPath.isEmpty() ? previous.path : joinPath(previous.path, folder.relPath);
        qint64 bytes = 0;
        for (const DirEntry& e : folder.entries) {
            if (!e.info.isFile())
                continue;
            if (known) {
                if (statusChangedSince(e.info, previous))
                    bytes += e.info.size;
            } else if (!real || !sameState(e.info, m_fs.linkInfo(joinPath(stored, e.name)), previous)) {
                bytes += e.info.size;
            }
        }
        return bytes;
    }

    // Whether the folder's place in the copy before is a real folder reached
    // through real folders only; the walk goes depth first, so the folders
    // above are the last ones met at each depth.
    bool isRealFolder(const WalkedFolder& folder)
    {
        m_realAtDepth.resize(size_t(folder.depth));
        const bool above = folder.depth == 0 || m_realAtDepth.back();
        const BaselineCopy& previous = *m_with.previous;
        const bool real = above
            && m_fs.linkInfo(folder.relPath.isEmpty() ? previous.path : joinPath(previous.path, folder.relPath))
                   .isFolder();
        m_realAtDepth.push_back(real);
        return real;
    }

    const FileSystem& m_fs;
    bool m_subFolders;
    SurveyBaselines m_with;
    QHash<quint64, bool> m_tracked; // by device: does its file system track status changes?
    std::vector<bool> m_realAtDepth;
};

} // namespace

ItemSurvey surveyItem(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut,
                      const SurveyBaselines& with, const std::function<bool()>& keepGoing)
{
    Survey survey(fs, subFolders, with);
    // A rule is dated by its whole tree: the walk goes everywhere.
    TreeWalk walk(fs, root, true, leaveOut);
    survey.out.root = walk.rootInfo();
    survey.out.newestSeconds = survey.out.root.mtimeSec;
    survey.compareRoot(root);
    if (survey.out.root.isFile()) {
        survey.out.files = 1;
        survey.out.bytes = survey.out.bytesToCopy = survey.out.root.size;
    }
    if (!survey.out.root.isFolder())
        return survey.out;
    while (const std::optional<WalkedFolder> folder = walk.next()) {
        if (keepGoing && !keepGoing()) {
            survey.out.stopped = true;
            return survey.out;
        }
        if (folder->error && folder->depth == 0) {
            // Nothing of the folder can be read: nothing to compare, nor copy.
            survey.out.failures.append({folder->path, folder->error});
            if (survey.out.test && !survey.out.test->changed)
                survey.out.test->unreadable.append({folder->path, folder->error});
            return survey.out;
        }
        survey.take(*folder);
    }
    survey.out.excluded = walk.excluded();
    survey.out.cacheFolders = walk.cacheFolders();
    survey.finish();
    return survey.out;
}

} // namespace harbex
