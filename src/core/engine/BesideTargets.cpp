#include "core/engine/BesideTargets.h"

#include "core/engine/StoreChange.h"
#include "core/engine/TreeCopy.h"
#include "core/runtime/CancelRequest.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/ProcessInfo.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace harbex {

namespace {

// The longest part of a target's own name a temporary name keeps, in bytes:
// the name as a whole stays well within what file systems take.
constexpr qsizetype kNameBytesKept = 150;
// A batch this large shares its renames among a few threads.
constexpr size_t kRenamesPerThread = 256;

// The process that wrote a file under a restore's temporary name: the name
// ends in ".<pid>-<serial>" (tempFor) or is the prefix, then "<pid>-<serial>"
// (leftover::freeName); -1 for any other name.
qint64 writerOf(const QString& name)
{
    if (!name.startsWith(leftover::kAtomic))
        return -1;
    QString tail = name.mid(leftover::kAtomic.size());
    if (const qsizetype dot = tail.lastIndexOf(QLatin1Char('.')); dot >= 0)
        tail = tail.mid(dot + 1);
    const qsizetype dash = tail.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return -1;
    bool pidOk = false;
    bool serialOk = false;
    const qint64 pid = tail.left(dash).toLongLong(&pidOk);
    tail.mid(dash + 1).toLongLong(&serialOk);
    return pidOk && serialOk && pid > 0 ? pid : -1;
}

} // namespace

void BesideTargets::clearEndedRestores(FileSystem& fs, const QString& folder)
{
    const FsResult<QList<DirEntry>> entries = fs.list(folder);
    for (const DirEntry& e : entries.value) {
        if (!e.info.isFile())
            continue;
        const qint64 pid = writerOf(e.name);
        if (pid > 0 && pid != currentProcessId() && !processIsRunning(pid))
            fs.removeFile(joinPath(folder, e.name));
    }
}

BesideTargets::BesideTargets(FileSystem& fs, const CancelRequest* cancel) : m_fs(fs), m_cancel(cancel)
{
}

BesideTargets::~BesideTargets()
{
    drop();
}

QString BesideTargets::tempFor(const QString& target)
{
    const QString kept = pathFromBytes(pathToBytes(path::fileName(target)).left(kNameBytesKept));
    const QString name =
        leftover::kAtomic + kept + QStringLiteral(".%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    return joinPath(path::parentPath(target), name);
}

void BesideTargets::written(const QString& temp, const QString& target, const QString& source, qint64 size)
{
    m_written.push_back({temp, target, source});
    m_bytes += size;
}

BesideTargets::Placed BesideTargets::place(const QString& volumePath)
{
    Placed placed;
    if (m_written.empty())
        return placed;
    // Every file of the batch is on the disk before any target is replaced.
    if (const FsError e = m_fs.syncVolume(volumePath)) {
        for (const Written& w : m_written)
            placed.failed.append({w.source, e});
        drop();
        return placed;
    }
    // The renames are many small changes to many folders: a few threads
    // share them. A stop between two renames leaves the rest as they were.
    const size_t count = m_written.size();
    const int threads = count >= kRenamesPerThread ? fileWorkerCount() : 1;
    std::vector<QList<Failed>> failed(static_cast<size_t>(threads));
    std::vector<char> done(count, 0);
    std::atomic<bool> stopped{false};
    auto renameShare = [&](int part) {
        for (size_t i = size_t(part); i < count; i += size_t(threads)) {
            if (stopped.load() || (m_cancel && m_cancel->isRequested())) {
                stopped = true;
                return;
            }
            const Written& w = m_written[i];
            if (const FsError e = m_fs.rename(w.temp, w.target)) {
                m_fs.removeFile(w.temp);
                failed[size_t(part)].append({w.source, e});
            }
            done[i] = 1;
        }
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < threads; ++part)
        helpers.emplace_back(renameShare, part);
    renameShare(0);
    for (std::thread& t : helpers)
        t.join();
    for (const QList<Failed>& f : failed)
        placed.failed += f;
    placed.cancelled = stopped.load();
    // What was renamed (or failed and removed) is done with; the rest goes.
    std::vector<Written> left;
    for (size_t i = 0; i < count; ++i) {
        if (!done[i])
            left.push_back(std::move(m_written[i]));
    }
    m_written = std::move(left);
    drop();
    return placed;
}

void BesideTargets::drop()
{
    for (const Written& w : m_written)
        m_fs.removeFile(w.temp);
    m_written.clear();
    m_bytes = 0;
}

FsError BesideTargets::placeLink(const QString& from, const QString& to)
{
    const QString temp = tempFor(to);
    if (const FsError e = m_fs.copyLink(from, temp))
        return e;
    const FsError e = m_fs.rename(temp, to);
    if (e)
        m_fs.removeFile(temp);
    return e;
}

} // namespace harbex
