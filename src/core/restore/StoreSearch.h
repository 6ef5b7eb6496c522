#pragma once

#include "core/restore/StoredItems.h"
#include "core/util/Failure.h"
#include "core/util/FileSystem.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace harbex {

class CancelRequest;
class FileSystem;

namespace restore {

// One name found in a stored copy.
struct SearchHit {
    StoredItem item;    // the stored item the copy belongs to
    int copyNumber = 0; // as its name gives it (21 and up: safety copies)
    QString copyKey;    // "N03", "U01"
    QString copyPath;   // the copy in the store
    QString relPath;    // the entry inside the copy; "" for a file item's copy itself
    EntryInfo info;     // as the listing saw it: links are not followed

    // The entry's path in the store.
    QString storedPath() const;
    // A file's bytes, a link's length; 0 for a folder.
    qint64 size() const { return info.isFolder() ? 0 : info.size; }
    QDateTime modified() const;
};

using SearchHitSink = std::function<void(const SearchHit&)>;

struct SearchOutcome {
    int hits = 0;
    int copiesSearched = 0;
    // The store folder could not be listed (first, and nothing was searched),
    // or folders inside copies could not be listed (the rest was searched).
    QList<Failure> failures;
    bool storeUnreadable = false;
    bool cancelled = false;
};

// Searches every copy of every stored item in the store folder for entries
// whose names match the pattern ("*" any run, "?" one character, letters
// ignoring case): the files, folders and links inside each folder copy, and
// each file copy by its item's name. The items come in the store's order,
// the copies of each by number, the entries of a copy in the order of a
// walk that never follows a link. Each hit goes to onHit as it is found, on
// the calling thread; the cancel request (may be null) is read after each
// hit, between folders and between copies.
SearchOutcome searchStore(const FileSystem& fs, const QString& storeFolder, const QString& pattern,
                          const SearchHitSink& onHit, const CancelRequest* cancel);

} // namespace restore
} // namespace harbex
