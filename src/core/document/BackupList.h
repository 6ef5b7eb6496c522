#pragma once

#include "core/document/ListEntries.h"

#include <QString>
#include <QStringList>

namespace harbex {

// The open backup list: its file, the destination and copies count its
// headers give, whether it differs from the file, and its entries.
struct BackupList {
    QString path;        // the list file
    QString destination; // "BackupTo:", without a trailing separator
    int copies = 3;      // "Backages:": generations kept per item
    // The "Exclude:" patterns, as written, in their order (the writer puts
    // them after the two header lines, so they apply to every item).
    QStringList exclusions;
    bool changed = false; // the list, its destination or its copies count differs from the file
    ListEntries entries;
};

} // namespace harbex
