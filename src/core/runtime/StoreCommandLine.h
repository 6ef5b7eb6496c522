#pragma once

#include <QString>
#include <QStringList>

namespace harbex {

// The command lines that look into a store and restore from it without a
// window:
//   --copies PATH                     the stored copies of the item of PATH
//   --restore PATH [--copy N] [--to FOLDER] [--only SUBPATH]... [--yes]
//   --find PATTERN [LIST | FOLDER]    names in every copy of every item
// each with --list LIST.hxl (the list whose destination is the store) or
// --store FOLDER (the store itself); without either, the default list's.
// Options come in any order after the command word, as "--to FOLDER" or
// "--to=FOLDER". Paths are made absolute against the current folder
// (lexically: "." and ".." are resolved as written); SUBPATHs stay as given,
// relative to the item's folder.
struct StoreCommandLine {
    enum class Command { Copies, Restore, Find };

    Command command = Command::Copies;
    QString path;        // PATH, or the PATTERN of --find
    int copyNumber = 0;  // --copy: 1..99; 0 when not given
    QString toFolder;    // --to
    QStringList only;    // --only, in their order
    bool yes = false;    // --yes: replace what is there without asking
    QString listPath;    // --list, or what follows the PATTERN of --find (a list, or a store folder)
    QString storeFolder; // --store
    QString error;       // why the command line cannot be used; "" when it can

    // Whether the first argument is one of the command words.
    static bool recognises(const QStringList& arguments);
    static StoreCommandLine parse(const QStringList& arguments, const QString& currentFolder);
};

// A copy number as the command line gives it: "3", "03", or the key the
// lists show ("N03", "U01" for copy 21); 0 when it is none of these or
// outside 1..99.
int copyNumberFromText(const QString& text);

} // namespace harbex
