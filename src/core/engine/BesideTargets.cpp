#include "core/engine/BesideTargets.h"

#include "core/engine/StoreChange.h"
#include "core/runtime/CancelRequest.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"

#include <QCoreApplication>

namespace harbex {

namespace {

// The longest part of a target's own name a temporary name keeps, in bytes:
// the name as a whole stays well within what file systems take.
constexpr qsizetype kNameBytesKept = 150;

} // namespace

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

void BesideTargets::written(const QString& temp, const QString& target, const TreeNode* node)
{
    m_written.push_back({temp, target, node});
    m_bytes += node ? node->info.size : 0;
}

BesideTargets::Placed BesideTargets::place(const QString& volumePath)
{
    Placed placed;
    if (m_written.empty())
        return placed;
    // Every file of the batch is on the disk before any target is replaced.
    if (const FsError e = m_fs.syncVolume(volumePath)) {
        for (const Written& w : m_written)
            placed.failed.append({w.node, e});
        drop();
        return placed;
    }
    size_t next = 0;
    for (; next < m_written.size(); ++next) {
        if (m_cancel && m_cancel->isRequested()) {
            placed.cancelled = true;
            break;
        }
        const Written& w = m_written[next];
        if (const FsError e = m_fs.rename(w.temp, w.target)) {
            m_fs.removeFile(w.temp);
            placed.failed.append({w.node, e});
        }
    }
    m_written.erase(m_written.begin(), m_written.begin() + qsizetype(next));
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
