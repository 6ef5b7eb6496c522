/*
 * Compares an item with its stored copy and gathers the differences as lines of text. Both sides
 * are walked and matched by relative path; compareEntry then settles what kind, size and date can
 * tell and sets aside the file pairs that agree in all of them. Only these pairs reach
 * compareContents, which reads them on worker threads after the walk. The options set the date
 * tolerance, the number of threads, the exclusions and whether contents are read at all. A cancel
 * request that cuts the work short sets cancelled and keeps the differences found so far.
 */
#include "core/verify/TreeCompare.h"

#include "core/runtime/CancelRequest.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <QDateTime>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace harbex {

namespace {

constexpr qint64 kNsPerSecond = 1000000000;

qint64 timeNs(const EntryInfo& e)
{
    return e.mtimeSec * kNsPerSecond + e.mtimeNsec;
}

QString timeText(const EntryInfo& e, bool withNs)
{
    QString text = QDateTime::fromSecsSinceEpoch(e.mtimeSec).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (withNs)
        text += QStringLiteral(".%1").arg(e.mtimeNsec, 9, 10, QLatin1Char('0'));
    return text;
}

// The entries of a walk below its root, by relative path. A rule's copy
// holds the files and links directly in its folder, not its sub-folders.
QHash<QString, const TreeNode*> entriesOf(const TreeScan& scan, bool subFolders)
{
    // The values point into scan.nodes, so the scan must outlive the hash and stay unchanged.
    QHash<QString, const TreeNode*> out;
    for (const TreeNode& node : scan.nodes) {
        if (node.depth == 0 || node.info.kind == EntryKind::Special)
            continue;
        if (!subFolders && node.info.kind == EntryKind::Folder)
            continue;
        out.insert(node.relPath, &node);
    }
    return out;
}

} // namespace

TreeCompare::TreeCompare(const FileSystem& fs, const CancelRequest& cancel, Options options)
    : m_fs(fs),
      m_cancel(cancel),
      m_options(options)
{
}

// The tolerance is the first difference that no longer passes, as sameTime tests with "less than".
// FAT keeps modification times in steps of 2 s, exFAT of 10 ms and NTFS of 100 ns; the final 1
// lets only equal times through.
qint64 TreeCompare::timeToleranceOf(const QString& fsType)
{
    if (fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos") || fsType == QLatin1String("fat"))
        return 2 * kNsPerSecond;
    if (fsType == QLatin1String("exfat"))
        return 10 * 1000 * 1000;
    if (fsType == QLatin1String("ntfs") || fsType == QLatin1String("ntfs3") || fsType == QLatin1String("fuseblk"))
        return 100;
    return 1;
}

QString TreeCompare::failureLine(const QString& shown, const QString& item, const FsError& error) const
{
    // Which of the two could not be read: the error says so where the file
    // system tells; otherwise a look at the item does.
    bool itemSide = error.side == FsError::Side::Source;
    if (error.side == FsError::Side::Unknown) {
        const EntryInfo here = m_fs.linkInfo(item);
        // An item that is gone, or a file that cannot be read now, takes the blame; otherwise the
        // stored copy does.
        itemSide = !here.exists() || (here.isFile() && !m_fs.readFile(item, 0).ok());
    }
    return itemSide ? tr("%1: cannot be read: %2").arg(shown, error.text)
                    : tr("%1: the stored copy cannot be read: %2").arg(shown, error.text);
}

bool TreeCompare::sameTime(const EntryInfo& a, const EntryInfo& b) const
{
    // With 2 s of tolerance, 10.0 s and 11.9 s are the same time, 10.0 s and 12.0 s are not.
    return qAbs(timeNs(a) - timeNs(b)) < m_options.timeToleranceNs;
}

// Adds at most one difference, for the first test that fails, and puts a file on the pairs list
// only when the tests before it pass. For folders the kind is the only test, since their entries
// are compared one by one.
void TreeCompare::compareEntry(const QString& shown, const QString& item, const EntryInfo& a, const QString& copy,
                               const EntryInfo& b, QList<Pair>& pairs, Result& result) const
{
    if (a.kind != b.kind) {
        result.differences.append(tr("%1: the stored copy holds another kind of entry in its place").arg(shown));
        return;
    }
    if (a.kind == EntryKind::Symlink) {
        const FsResult<bool> same = m_fs.sameContent(item, copy, {});
        if (!same.ok())
            result.differences.append(failureLine(shown, item, same.error));
        else if (!same.value)
            result.differences.append(tr("%1: the link points elsewhere than its stored copy").arg(shown));
        return;
    }
    if (a.kind != EntryKind::File)
        return;
    if (a.size != b.size) {
        result.differences.append(
            tr("%1: the size differs (%2 bytes, %3 bytes in the store)").arg(shown).arg(a.size).arg(b.size));
        return;
    }
    if (!sameTime(a, b)) {
        // Nanoseconds are shown only when the seconds agree; without them both dates would read
        // the same.
        const bool sameSecond = a.mtimeSec == b.mtimeSec;
        result.differences.append(tr("%1: the date differs (%2, %3 in the store)")
                                      .arg(shown, timeText(a, sameSecond), timeText(b, sameSecond)));
        return;
    }
    if (m_options.contents)
        pairs.append({item, copy});
}

TreeCompare::Result TreeCompare::compare(const QString& item, const QString& copy, bool isFolder, bool subFolders)
{
    Result result;
    const EntryInfo here = m_fs.info(item);
    // The item may be a link to what was backed up and is followed; the stored copy is taken as it
    // stands, so a link in its place counts as a link.
    const EntryInfo stored = m_fs.linkInfo(copy);
    if (!here.exists()) {
        result.differences.append(tr("%1: the item is not there any more").arg(item));
        return result;
    }
    if (!stored.exists()) {
        result.differences.append(
            tr("%1: the store holds no copy of it (none whose comment file records its folder)").arg(item));
        return result;
    }
    QList<Pair> pairs;
    if (!isFolder || !here.isFolder() || !stored.isFolder()) {
        if (isFolder != here.isFolder() || here.kind != stored.kind)
            result.differences.append(tr("%1: the stored copy holds another kind of entry in its place").arg(item));
        else
            compareEntry(item, item, here, copy, stored, pairs, result);
        compareContents(pairs, result);
        return result;
    }

    // The exclusions apply to the item only. The copy is walked whole, so a stored entry that the
    // item's walk leaves out is reported further down as no longer in the item.
    const TreeScan source = scanTree(m_fs, item, subFolders, m_options.leaveOut);
    const TreeScan kept = scanTree(m_fs, copy, subFolders);
    for (const TreeFailure& f : source.failures)
        result.differences.append(tr("%1: cannot be read: %2").arg(f.path, f.error.text));
    for (const TreeFailure& f : kept.failures)
        result.differences.append(tr("%1: the stored copy cannot be read: %2").arg(f.path, f.error.text));
    const QHash<QString, const TreeNode*> inSource = entriesOf(source, subFolders);
    const QHash<QString, const TreeNode*> inCopy = entriesOf(kept, subFolders);
    for (const TreeNode& node : source.nodes) {
        if (m_cancel.isRequested()) {
            result.cancelled = true;
            return result;
        }
        if (inSource.value(node.relPath) != &node)
            continue; // the root, or an entry a copy leaves out
        const TreeNode* other = inCopy.value(node.relPath);
        if (!other) {
            result.differences.append(tr("%1: not in the stored copy").arg(node.path));
            continue;
        }
        compareEntry(node.path, node.path, node.info, other->path, other->info, pairs, result);
    }
    for (const TreeNode& node : kept.nodes) {
        if (inCopy.value(node.relPath) == &node && !inSource.contains(node.relPath))
            result.differences.append(
                tr("%1: in the stored copy, no longer in the item").arg(joinPath(item, node.relPath)));
    }
    compareContents(pairs, result);
    return result;
}

// Reads the pairs' bytes side by side on a few threads, which read the job's
// cancel request themselves: a stop ends the reads under way at their next
// chunk. The differences keep the order of the pairs.
void TreeCompare::compareContents(const QList<Pair>& pairs, Result& result) const
{
    // qBound below also needs an upper limit of at least 1.
    if (pairs.isEmpty())
        return;
    enum class Verdict { Unread, Same, Differ, Failed };
    struct Outcome {
        Verdict verdict = Verdict::Unread;
        QString why;
    };
    // One slot for each pair: fetch_add hands an index to one thread only, so the slots need no
    // lock.
    std::vector<Outcome> outcomes(size_t(pairs.size()));
    std::atomic<qsizetype> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    const ChunkCallback onChunk = [this] { return !m_cancel.isRequested(); };
    auto work = [&] {
        for (;;) {
            const qsizetype i = next.fetch_add(1);
            if (i >= pairs.size() || m_cancel.isRequested())
                break;
            const FsResult<bool> same = m_fs.sameContent(pairs.at(i).item, pairs.at(i).copy, onChunk);
            Outcome& o = outcomes[size_t(i)];
            // A read stopped by the callback says nothing about the file; it stays Unread and is
            // later turned into cancelled.
            if (!same.ok() && same.error.code == ECANCELED)
                o.verdict = Verdict::Unread;
            else if (!same.ok())
                o = {Verdict::Failed, failureLine(pairs.at(i).item, pairs.at(i).item, same.error)};
            else
                o.verdict = same.value ? Verdict::Same : Verdict::Differ;
        }
        // The count changes under the mutex, or the waiting thread could test it just before the
        // change and miss the wake-up.
        const std::lock_guard<std::mutex> hold(mutex);
        --running;
        finished.notify_all();
    };
    // 4 threads for 2 pairs give 2, and a setting of 0 still gives 1.
    const int count = int(qBound(qsizetype(1), qsizetype(m_options.threads), pairs.size()));
    std::vector<std::thread> threads;
    // Set before the first start, as a thread that finishes at once already counts it down.
    running = count;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(work);
    {
        std::unique_lock<std::mutex> hold(mutex);
        finished.wait(hold, [&] { return running == 0; });
    }
    // The threads use this function's local variables by reference and must have ended before it
    // returns.
    for (std::thread& t : threads)
        t.join();
    // Only the calling thread touches result, after the joins, and in pair order whichever read
    // finished first.
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const Outcome& o = outcomes[size_t(i)];
        switch (o.verdict) {
        case Verdict::Unread:
            result.cancelled = true;
            break;
        case Verdict::Same:
            ++result.filesCompared;
            break;
        case Verdict::Differ:
            ++result.filesCompared;
            result.differences.append(
                tr("%1: the contents differ from the stored copy (same size and date)").arg(pairs.at(i).item));
            break;
        case Verdict::Failed:
            result.differences.append(o.why);
            break;
        }
    }
}

} // namespace harbex
