#pragma once

#include <QString>
#include <QStringList>

namespace harbex {

class CancelRequest;
class ExcludePattern;
class FileSystem;

// What one exclusion pattern matches inside a folder item of a list, for
// the preview of the exclusions dialog. The item is walked as a backup walks
// it: a folder item ("DIR/") with all its sub-folders, a folder rule
// ("DIR/*") only its own entries; links are never followed, and a folder
// that is one of its own ancestors is not entered. A folder the pattern
// leaves out is named once and not entered, as the backup leaves it out
// whole; the folders a "!" pattern matches are entered, since it brings
// entries back rather than leaving them out.
struct ExclusionPreview {
    // The entries matched, as paths from the top of the item (a folder with
    // a trailing "/"), in walk order: a folder's own entries by name, then
    // those of its sub-folders, one after the other; at most the limit asked
    // for.
    QStringList shown;
    qint64 matched = 0;     // all the entries matched, shown or not
    qint64 looked = 0;      // the entries looked at
    QStringList unreadable; // folders that could not be listed
    bool cancelled = false; // stopped before its end: the counts are those so far
};

// Walks the item of the list line (a folder item or a folder rule) and
// gathers what the pattern matches, reading the cancel request between two
// folders and every few entries. Nothing but listings is read; a line that
// names no folder item gives nothing.
ExclusionPreview previewExclusion(const FileSystem& fs, const QString& itemLine, const ExcludePattern& pattern,
                                  const CancelRequest& cancel, int limit);

} // namespace harbex
