#pragma once

#include "core/util/Failure.h"
#include "core/util/FileSystem.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace harbex {

class FileSystem;

// The inside of a stored folder copy, as a tree view shows it: one folder
// level at a time, read when the view expands it. Only reads: Harbex never
// writes into the store.
namespace restore {

// One entry of a folder inside a stored copy.
struct CopyEntry {
    QString name;
    QString relPath; // inside the copy: "sub/report.ods"
    EntryInfo info;  // as the listing saw it: links are not followed

    EntryKind kind() const { return info.kind; }
    bool isFolder() const { return info.isFolder(); }
    // A file's bytes, a link's length; 0 for a folder.
    qint64 size() const { return info.isFolder() ? 0 : info.size; }
    // The last-modified time as a wall-clock reading in whole seconds, the
    // way the lists show dates.
    QDateTime modified() const;
};

// Whether a path inside a copy stays inside it: names separated by "/",
// none of them empty, "." or "..". "" (the copy itself) is no such path.
bool isPathInsideCopy(const QString& relPath);

// The path in the store of an entry inside a copy, reached through real
// folders of the copy only: never through a link, which could lead out of
// the store. "" with the failure when the path leaves the copy, a folder on
// the way is no real folder, or nothing is there.
Outcome<QString> pathInCopy(const FileSystem& fs, const QString& copy, const QString& relPath);

// The entries of one folder of a stored folder copy ("" for the copy's top
// level): folders first, then the rest, each by name ignoring letter case.
// One listing of that folder alone, so a view gets its first rows at once
// whatever the size of the copy. The folder is reached as pathInCopy says;
// one that cannot be reached or listed gives what could be read and the
// failure.
Outcome<QList<CopyEntry>> listCopyFolder(const FileSystem& fs, const QString& copy, const QString& relFolder);

} // namespace restore
} // namespace harbex
