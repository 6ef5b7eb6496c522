/*
 * Keeps the entries in order and, beside them, a count for each stored path, so that a listed path
 * is found by a hash lookup. Every change runs between a before and an after call to the observer,
 * and told() withholds both while the display is suspended. The suspension itself appears to the
 * observer as one reset around everything that happened in it.
 */
#include "core/document/ListEntries.h"

namespace harbex {

ListEntries::~ListEntries()
{
    if (m_observer)
        m_observer->entriesGone();
}

QStringList ListEntries::paths() const
{
    QStringList out;
    out.reserve(count());
    for (const BackupEntry& e : m_entries)
        out.append(e.path);
    return out;
}

bool ListEntries::add(const BackupEntry& entry)
{
    if (containsPath(entry.path))
        return false;
    if (Observer* o = told())
        o->aboutToInsert(count());
    m_entries.append(entry);
    m_paths[entry.path] += 1;
    if (Observer* o = told())
        o->inserted();
    return true;
}

void ListEntries::forgetPath(const QString& path)
{
    // assign may bring in the same path twice, so the key goes only with the last entry that holds
    // it: a count of 2 drops to 1 and containsPath stays true.
    auto it = m_paths.find(path);
    if (it != m_paths.end() && --it.value() <= 0)
        m_paths.erase(it);
}

void ListEntries::remove(int row)
{
    if (row < 0 || row >= count())
        return;
    if (Observer* o = told())
        o->aboutToRemove(row);
    // Before removeAt, because the path is read from the row that is about to go.
    forgetPath(m_entries.at(row).path);
    m_entries.removeAt(row);
    if (Observer* o = told())
        o->removed();
}

void ListEntries::clear()
{
    assign({});
}

void ListEntries::assign(QList<BackupEntry> entries)
{
    if (Observer* o = told())
        o->aboutToReset();
    m_entries = std::move(entries);
    m_paths.clear();
    for (const BackupEntry& e : m_entries)
        m_paths[e.path] += 1;
    if (Observer* o = told())
        o->wasReset();
}

void ListEntries::reorder(const QList<int>& order)
{
    if (order.size() != m_entries.size())
        return;
    // The order {2, 0, 1} gives newRowOf {1, 2, 0}. A row named twice finds its place taken and
    // ends the call before the observer hears of anything.
    QList<int> newRowOf(order.size(), -1);
    for (qsizetype n = 0; n < order.size(); ++n) {
        const int old = order.at(n);
        if (old < 0 || old >= count() || newRowOf.at(old) >= 0)
            return;
        newRowOf[old] = int(n);
    }
    if (Observer* o = told())
        o->aboutToReorder();
    QList<BackupEntry> sorted;
    sorted.reserve(m_entries.size());
    for (const int old : order)
        sorted.append(m_entries.at(old));
    m_entries = std::move(sorted);
    if (Observer* o = told())
        o->reordered(newRowOf);
}

void ListEntries::suspendDisplay()
{
    // Calls may nest: only the outermost pair reaches the observer.
    if (m_suspended++ == 0 && m_observer)
        m_observer->aboutToReset();
}

void ListEntries::resumeDisplay()
{
    if (m_suspended > 0 && --m_suspended == 0 && m_observer)
        m_observer->wasReset();
}

} // namespace harbex
