#include "core/engine/ItemSurvey.h"

#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace harbex {

namespace {

bool datesTree(const EntryInfo& info)
{
    return info.kind == EntryKind::File || info.kind == EntryKind::Folder || info.kind == EntryKind::Symlink;
}

// What one thread of the walk found, added up at its end.
struct Tally {
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 bytesToCopy = 0;
    qint64 newestSeconds = 0;
    QList<TreeFailure> failures;
    QList<ChangeTest::Unreadable> unreadable;
    QHash<quint64, bool> tracked; // by device: does its file system track status changes?
};

// One walk's state: the threads' tallies, and the test for changes that
// they share (the first difference found ends it for all of them).
class Survey {
public:
    Survey(const FileSystem& fs, bool subFolders, const SurveyBaselines& with, int threads)
        : m_fs(fs),
          m_subFolders(subFolders),
          m_with(with),
          m_tallies(size_t(threads))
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
        if (!sameEntry(m_fs, root, out.root, copy.path, stored, copy))
            noteChange(QString());
    }

    // Takes one folder on the given thread; returns whether the folder's
    // place in the copy before is a real folder reached through real folders
    // only (above: the same of the folder above).
    bool take(const WalkedFolder& folder, bool above, int worker)
    {
        Tally& t = m_tallies[size_t(worker)];
        if (folder.error)
            t.failures.append({folder.path, folder.error});
        for (const DirEntry& e : folder.entries) {
            if (datesTree(e.info))
                t.newestSeconds = std::max(t.newestSeconds, e.info.mtimeSec);
        }
        // A rule is dated by its whole tree, but holds only its root's files.
        if (!m_subFolders && folder.depth > 0)
            return false;
        qint64 bytes = 0;
        for (const DirEntry& e : folder.entries) {
            if (e.info.isFile()) {
                ++t.files;
                bytes += e.info.size;
            }
        }
        t.bytes += bytes;
        const bool unchanged = compare(folder, t);
        if (!m_with.previous) {
            t.bytesToCopy += bytes;
            return false;
        }
        const bool real = above && m_fs.linkInfo(storedPlace(folder)).isFolder();
        t.bytesToCopy += notShared(folder, unchanged, real);
        return real;
    }

    // The threads' tallies added up. What cannot be read and no copy holds
    // stays reported; both lists in the order of their paths, whatever
    // thread met them.
    void finish()
    {
        for (Tally& t : m_tallies) {
            out.files += t.files;
            out.bytes += t.bytes;
            out.bytesToCopy += t.bytesToCopy;
            out.newestSeconds = std::max(out.newestSeconds, t.newestSeconds);
            out.failures += t.failures;
            if (out.test)
                out.test->unreadable += t.unreadable;
        }
        const auto byPath = [](const auto& a, const auto& b) { return a.path < b.path; };
        std::sort(out.failures.begin(), out.failures.end(), byPath);
        settleTest();
        if (!out.test || out.test->changed)
            return;
        for (const TreeFailure& f : std::as_const(out.failures)) {
            const bool noted = std::any_of(out.test->unreadable.cbegin(), out.test->unreadable.cend(),
                                           [&](const ChangeTest::Unreadable& u) { return u.path == f.path; });
            if (!noted)
                out.test->unreadable.append({f.path, f.error});
        }
        std::sort(out.test->unreadable.begin(), out.test->unreadable.end(), byPath);
    }

    // The test's outcome as the threads left it.
    void settleTest()
    {
        if (!out.test)
            return;
        out.test->changed = m_changed.load();
        out.test->firstChange = m_firstChange;
    }

private:
    void noteChange(const QString& relPath)
    {
        const std::lock_guard<std::mutex> hold(m_changeMutex);
        if (!m_changed.load())
            m_firstChange = relPath;
        m_changed.store(true);
    }

    // Compares the folder with copy 1 while no difference was found; true
    // when it holds what copy 1 holds.
    bool compare(const WalkedFolder& folder, Tally& t)
    {
        if (!m_with.copyOne || m_changed.load() || folder.error)
            return false;
        SourceFolder source{folder.path, folder.relPath, folder.entries, folder.unentered, tracked(folder, t)};
        const ChangeTest found = compareFolder(m_fs, source, *m_with.copyOne, m_subFolders, m_with.copyOneListing);
        t.unreadable += found.unreadable;
        if (found.changed) {
            noteChange(found.firstChange);
            return false;
        }
        return true;
    }

    bool tracked(const WalkedFolder& folder, Tally& t)
    {
        auto known = t.tracked.constFind(folder.info.device);
        if (known == t.tracked.constEnd())
            known = t.tracked.insert(folder.info.device, m_fs.tracksStatusChanges(folder.path));
        return *known;
    }

    QString storedPlace(const WalkedFolder& folder) const
    {
        const QString& previous = m_with.previous->path;
        return folder.relPath.isEmpty() ? previous : joinPath(previous, folder.relPath);
    }

    // The bytes of the folder's files that the copy before does not hold as
    // they are now (real: the folder's place there is a real folder). A
    // folder just found to hold what copy 1 holds, when copy 1 is the copy
    // before, needs no look at the store: only the files whose status changed
    // since may differ.
    qint64 notShared(const WalkedFolder& folder, bool unchangedFromCopyOne, bool real) const
    {
        const BaselineCopy& previous = *m_with.previous;
        const bool known = unchangedFromCopyOne && m_with.copyOne && m_with.copyOne->path == previous.path;
        const QString stored = storedPlace(folder);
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

    const FileSystem& m_fs;
    bool m_subFolders;
    SurveyBaselines m_with;
    std::vector<Tally> m_tallies;
    std::atomic<bool> m_changed{false};
    std::mutex m_changeMutex;
    QString m_firstChange;
};

} // namespace

ItemSurvey surveyItem(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut,
                      const SurveyBaselines& with, const std::function<bool()>& keepGoing)
{
    // A rule is dated by its whole tree: the walk goes everywhere.
    ParallelWalk walk(fs, root, leaveOut, walkerCount());
    Survey survey(fs, subFolders, with, walk.threads());
    survey.out.root = walk.rootInfo();
    survey.out.newestSeconds = survey.out.root.mtimeSec;
    survey.compareRoot(root);
    if (survey.out.root.isFile()) {
        survey.out.files = 1;
        survey.out.bytes = survey.out.bytesToCopy = survey.out.root.size;
    }
    if (!survey.out.root.isFolder()) {
        survey.finish();
        return survey.out;
    }
    if (keepGoing && !keepGoing()) {
        survey.out.stopped = true;
        return survey.out;
    }
    std::optional<TreeFailure> rootUnread;
    const bool whole = walk.run(
        [&](const WalkedFolder& folder, bool above, int worker) {
            if (folder.error && folder.depth == 0) {
                // Nothing of the folder can be read: nothing to compare, nor copy.
                rootUnread = TreeFailure{folder.path, folder.error};
                walk.stop();
                return false;
            }
            return survey.take(folder, above, worker);
        },
        keepGoing);
    if (rootUnread) {
        survey.out.failures = {*rootUnread};
        survey.settleTest();
        if (survey.out.test && !survey.out.test->changed)
            survey.out.test->unreadable = {{rootUnread->path, rootUnread->error}};
        return survey.out;
    }
    if (!whole) {
        survey.out.stopped = true;
        return survey.out;
    }
    survey.out.excluded = walk.excluded();
    survey.out.cacheFolders = walk.cacheFolders();
    survey.finish();
    return survey.out;
}

} // namespace harbex
