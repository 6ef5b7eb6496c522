#pragma once

#include <QDateTime>
#include <QString>

namespace harbex {

// One entry of a backup list as the list shows it: the stored path (exactly
// its line in the list file), what kind of item it names, and the facts the
// list's columns show, as values. The windows turn them into texts.
struct BackupEntry {
    // The kind decides the entry's picture and its type column: a file, a
    // folder with all its sub-folders ("DIR/"), a rule for the files lying
    // directly in a folder ("DIR/*"), or a path of no usable kind (a folder
    // named without its final "/", an empty folder, a hidden or special
    // file), which shows no picture, type, size or date.
    enum class Kind { File, Folder, Rule, Other };

    QString path; // the stored path
    Kind kind = Kind::Other;
    QString name;     // a file or folder: its name up to its last dot; a rule: its folder's name
    QString suffix;   // a file's extension with its dot (".doc"), "" when none
    QString location; // the folder that holds the item (a rule: its own folder)
    qint64 size = -1; // bytes of the file or the folder's whole tree; -1: none shown
    QDateTime date;   // the item's date; invalid: none shown
    int slot = -1;    // the location slot in the destination; -1 when none was found
    // The path named nothing when the list was read (an unplugged disk, an
    // unmounted share): the entry stays in the list and in its file.
    bool missing = false;
};

// What a backup run left out of a folder item (or a folder rule): the
// entries the list's exclusions matched (a folder counts once, whatever it
// holds) and the cache folders.
struct LeftOutCounts {
    int entries = 0;
    int cacheFolders = 0;
};

} // namespace harbex
