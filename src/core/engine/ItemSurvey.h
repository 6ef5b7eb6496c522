#pragma once

#include "core/engine/ChangeTest.h"
#include "core/util/TreeScan.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace harbex {

// What the first walk of an item found, kept as counts: the walk compares
// and counts folder by folder and keeps nothing of the tree itself.
struct ItemSurvey {
    EntryInfo root;                 // the item itself (a link followed)
    qint64 files = 0;               // the files a copy writes (of the root alone for a rule)
    qint64 bytes = 0;               // their bytes
    qint64 bytesToCopy = 0;         // of those, the bytes not shared with the copy before, as far as states tell
    qint64 newestSeconds = 0;       // the newest own time of the whole tree, the root's included
    QList<TreeFailure> failures;    // folders that could not be listed or entered
    int excluded = 0;               // entries the exclusions left out
    int cacheFolders = 0;           // cache folders left out
    std::optional<ChangeTest> test; // against copy 1, when one was given
    bool stopped = false;           // keepGoing ended the walk before its end
};

// What the first walk of an item compares it with.
struct SurveyBaselines {
    const BaselineCopy* copyOne = nullptr;  // the test for changes: against copy 1
    const BaselineCopy* previous = nullptr; // the copy whose unchanged files a new copy shares
    CopyListing* copyOneListing = nullptr;  // copy 1's folders, listed ahead
};

// Walks the item at root (a file, or a folder's whole tree: a rule is dated
// by its whole tree too) once: its date and size, the space a copy needs, and
// the test for changes against copy 1 (compareFolder for each folder, ending
// the comparison at the first difference; the walk goes on for the counts).
// With subFolders false only the root's own entries are counted and
// compared. The walk goes on a few threads at once (ParallelWalk); keepGoing
// runs on the calling thread while it goes, and false stops it (stopped).
// Failures and unreadable entries come in the order of their paths.
ItemSurvey surveyItem(const FileSystem& fs, const QString& root, bool subFolders, const WalkExclusions& leaveOut,
                      const SurveyBaselines& with, const std::function<bool()>& keepGoing = {});

} // namespace harbex
