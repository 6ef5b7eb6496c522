#pragma once

#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace harbex {

struct AppFolders;
struct BackupList;
struct Context;

// The commands of the File menu that work on the list as a whole: New,
// Open, Save As, the default list ("Auto Backup Files") and the recent lists.
// None asks before it replaces the open list: edits are saved as they
// happen, and a pending change of the destination or the copies count is
// written at the next save, into whichever list is open then.

// What a document command leaves for the window to show.
struct DocumentOutcome {
    bool opened = false;  // a list was loaded (another one, or the same one afresh)
    bool renamed = false; // the open list now has another file (Save As)
    QList<Failure> failures;
};

// "New": asks for the new list's file name (the dialog itself confirms
// replacing a file of that name) and starts an empty list there, which keeps
// the destination and copies count of the list open before. The new file is
// written in one atomic write: a file of that name is replaced only once the
// new one is whole, and a failed write leaves it, and the open list, as they
// were. A cancelled dialog changes nothing.
DocumentOutcome newList(Context& ctx, BackupList& list);

// "Save As": asks for a file name and writes the list there (entries,
// destination and copies count) in one atomic write; the list then lives in
// that file. A failed write leaves the file of that name whole and the list
// in its own file, still marked as changed. A cancelled dialog still saves
// pending changes to the list's own file.
DocumentOutcome saveListAs(Context& ctx, BackupList& list);

// "Open": the list at path, or, for an empty path, the one chosen in the
// dialog (cancelled: nothing changes). A list file that does not exist is
// created empty; one that cannot be created or read leaves the open list as
// it was. Opening a list puts it at the top of the recent lists (never the
// default list).
DocumentOutcome openList(Context& ctx, BackupList& list, const QString& path);

// A recent-list menu entry: 0 is the default list ("Auto Backup Files",
// which leaves the recent lists as they are), 1 to 3 the recent lists.
DocumentOutcome openRecentList(Context& ctx, BackupList& list, int index);

// Whether the path is the default list, the one backed up at logon.
bool isDefaultList(const AppFolders& folders, const QString& listPath);

// The window caption of the open list: the product name and a blank for the
// default list; otherwise the product name, "- Manual backup task " and the
// list's file name in brackets.
QString listCaption(const AppFolders& folders, const QString& listPath);

class ListDocument {
    Q_DECLARE_TR_FUNCTIONS(ListDocument)
};

} // namespace harbex
