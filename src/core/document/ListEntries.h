#pragma once

#include "core/document/BackupEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace harbex {

// The entries of the open backup list, in the order the list shows them,
// which is the order the next save writes. Every change goes through here;
// a window's model follows the changes through the observer.
class ListEntries {
public:
    // Told before and after every change, the way a list model tells its
    // views: rows inserted or removed, the order changed, or everything
    // replaced.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void aboutToInsert(int row) = 0;
        virtual void inserted() = 0;
        virtual void aboutToRemove(int row) = 0;
        virtual void removed() = 0;
        // newRowOf[old row] is the row the entry moves to.
        virtual void aboutToReorder() = 0;
        virtual void reordered(const QList<int>& newRowOf) = 0;
        virtual void aboutToReset() = 0;
        virtual void wasReset() = 0;
        // The entries are destroyed: the observer lets go of them.
        virtual void entriesGone() = 0;
    };

    ListEntries() = default;
    ~ListEntries();
    ListEntries(const ListEntries&) = delete;
    ListEntries& operator=(const ListEntries&) = delete;

    int count() const { return int(m_entries.size()); }
    const BackupEntry& at(int row) const { return m_entries.at(row); }
    const QList<BackupEntry>& all() const { return m_entries; }
    bool containsPath(const QString& path) const { return m_paths.contains(path); }
    // The stored paths in display order.
    QStringList paths() const;

    // Appends the entry unless its path is listed already; false then.
    bool add(const BackupEntry& entry);
    void remove(int row);
    void clear();
    // Replaces every entry (a list read from its file).
    void assign(QList<BackupEntry> entries);
    // Puts the entries in a new order: order[n] is the row that becomes row
    // n. Anything but a permutation of the rows changes nothing.
    void reorder(const QList<int>& order);

    // While the display is suspended, changes are gathered and the observer
    // is told once when it resumes, so a long list is not redrawn line by
    // line.
    void suspendDisplay();
    void resumeDisplay();

    void setObserver(Observer* observer) { m_observer = observer; }
    Observer* observer() const { return m_observer; }

private:
    Observer* told() const { return m_suspended ? nullptr : m_observer; }
    void forgetPath(const QString& path);

    QList<BackupEntry> m_entries;
    QHash<QString, int> m_paths; // how many entries hold each stored path
    Observer* m_observer = nullptr;
    int m_suspended = 0;
};

} // namespace harbex
