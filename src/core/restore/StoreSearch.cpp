#include "core/restore/StoreSearch.h"

#include "core/runtime/CancelRequest.h"
#include "core/store/StoreLayout.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/Wildcard.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace harbex::restore {

namespace {

struct Folder {
    QString path;
    QString relPath;
};

class Search {
public:
    Search(const FileSystem& fs, const QString& pattern, const SearchHitSink& onHit, const CancelRequest* cancel)
        : m_fs(fs),
          m_pattern(pattern),
          m_onHit(onHit),
          m_cancel(cancel)
    {
    }

    bool stopRequested()
    {
        if (m_cancel && m_cancel->isRequested())
            m_out.cancelled = true;
        return m_out.cancelled;
    }

    // Searches one copy: a file copy by its item's name, a folder copy by
    // every name inside it.
    void searchCopy(const StoredItem& item, const QString& copyPath)
    {
        SearchHit hit;
        hit.item = item;
        hit.copyNumber = store::copyNumberOf(path::fileName(copyPath));
        hit.copyKey = copyKey(hit.copyNumber);
        hit.copyPath = copyPath;
        ++m_out.copiesSearched;
        const EntryInfo root = m_fs.info(copyPath);
        if (!root.isFolder()) {
            if (root.exists() && wildcardMatch(item.itemName, m_pattern)) {
                hit.info = root;
                deliver(hit);
            }
            return;
        }
        walk(hit, root);
    }

    SearchOutcome& outcome() { return m_out; }

private:
    void deliver(const SearchHit& hit)
    {
        ++m_out.hits;
        if (m_onHit)
            m_onHit(hit);
    }

    // Every folder of the copy once, depth first in listing order, through
    // real folders only; a folder met again (a bind mount of one above it)
    // is not entered twice.
    void walk(SearchHit& hit, const EntryInfo& root)
    {
        QSet<std::pair<quint64, quint64>> entered{{root.device, root.inode}};
        QList<Folder> stack{{hit.copyPath, QString()}};
        while (!stack.isEmpty()) {
            if (stopRequested())
                return;
            const Folder folder = stack.takeLast();
            const FsResult<QList<DirEntry>> listing = m_fs.list(folder.path);
            if (!listing.ok())
                m_out.failures.append(Failure::at(
                    ErrorSite::SearchStore, 20,
                    FsError::make(listing.error.code, listing.error.text + QStringLiteral(": ") + folder.path)));
            const qsizetype firstChild = stack.size();
            for (const DirEntry& e : listing.value) {
                if (wildcardMatch(e.name, m_pattern)) {
                    hit.relPath = joinPath(folder.relPath, e.name);
                    hit.info = e.info;
                    deliver(hit);
                    if (stopRequested())
                        return;
                }
                if (e.info.isFolder() && !entered.contains({e.info.device, e.info.inode})) {
                    entered.insert({e.info.device, e.info.inode});
                    stack.append({joinPath(folder.path, e.name), joinPath(folder.relPath, e.name)});
                }
            }
            // The sub-folders come off the stack in their listing order.
            std::reverse(stack.begin() + firstChild, stack.end());
        }
    }

    const FileSystem& m_fs;
    const QString m_pattern;
    const SearchHitSink& m_onHit;
    const CancelRequest* m_cancel;
    SearchOutcome m_out;
};

} // namespace

QString SearchHit::storedPath() const
{
    return joinPath(copyPath, relPath);
}

QDateTime SearchHit::modified() const
{
    return wallClockFromEpoch(info.mtimeSec);
}

SearchOutcome searchStore(const FileSystem& fs, const QString& storeFolder, const QString& pattern,
                          const SearchHitSink& onHit, const CancelRequest* cancel)
{
    Search search(fs, pattern, onHit, cancel);
    SearchOutcome& out = search.outcome();
    const Outcome<QList<StoredItem>> items = listStoredItems(fs, storeFolder);
    if (items.failure) {
        out.failures.append(items.failure);
        // A comment that could not be read leaves an item's folder unknown,
        // and the search goes on; a store that cannot be listed ends it.
        out.storeUnreadable = items.failure.site == ErrorSite::RestoreList;
        if (out.storeUnreadable)
            return out;
    }
    for (const StoredItem& item : items.value) {
        for (const QString& name : item.copyNames) {
            if (search.stopRequested())
                return out;
            search.searchCopy(item, joinPath(storeFolder, name));
        }
    }
    return out;
}

} // namespace harbex::restore
