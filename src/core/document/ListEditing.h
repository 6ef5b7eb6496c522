#pragma once

#include "core/document/BackupEntry.h"
#include "core/util/Failure.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace harbex {

struct BackupList;
struct Context;
class CancelRequest;
class ProgressReport;

// Switches the logon start of the default list: the add commands switch it
// on before they ask for anything, emptying the list switches it off. Only
// the default list is ever started at logon, so the switch does nothing
// while another list is open.
class AutostartSwitch {
public:
    virtual ~AutostartSwitch() = default;
    virtual void setEnabled(bool on, const QString& openList) = 0;
};

// What an edit of the list leaves for the window to show.
struct EditOutcome {
    QList<Failure> failures; // for the common error box, in order
    QString message;         // a plain message box, "" for none
    int selectRow = -1;      // the entry to select and bring into view; -1 leaves the selection
};

// An add command whose entries are still to be made. Its questions were
// asked on the interface thread; making the entries (a walk for a folder's
// size and date, the slot in the store, a folder's files one by one) may
// take long, so it runs on a job's thread (gatherEntries), and the entries
// reach the list on the interface thread (ListEditor::finishAdd).
struct PendingAdd {
    enum class Kind {
        None,          // nothing to add
        Paths,         // the paths as they stand (a folder, a rule)
        ChosenFiles,   // files chosen in the dialog: added from the last to the first, each reported
        MatchingFiles, // the plain files of a folder that match the name or pattern in paths
        FilesBelow,    // every file below the folder in paths
        Dropped,       // dropped files and folders: ends quietly at its first failure
    };
    Kind kind = Kind::None;
    QStringList paths;
    QString destination; // the list's, for the entries' slots
    QSet<QString> known; // the paths the list holds already
    EditOutcome outcome; // what the questions left to show
};

// The entries a pending add made, in the order they are added, and the
// failures met on the way.
struct GatheredEntries {
    QList<BackupEntry> entries;
    QList<Failure> failures;
};

// Makes the entries of a pending add; touches neither the list nor the
// windows, so any thread may run it. Long adds report each file to the
// progress report and stop between two files when the cancel request is set.
GatheredEntries gatherEntries(Context& ctx, const PendingAdd& add, ProgressReport& progress,
                              const CancelRequest& cancel);

// The list's entries with their folder items described again for the
// exclusions given: a folder's size and date leave out what they match now
// (a rule and a file show neither size nor walk). Touches neither the list
// nor the windows; a stop keeps the entries not yet looked at as they were.
GatheredEntries describeFoldersAgain(Context& ctx, QList<BackupEntry> entries, const QString& destination,
                                     const QStringList& exclusions, const CancelRequest& cancel);

// The commands that change the entries of the open list: "Add File", "Add
// may files", "Add folder", a drop from a file manager, "Delelte file from
// list" and "Clear all list". Every command saves the list right after its
// change, so the file always follows the list. Files and folders are chosen
// through the file dialogs of the context.
//
// An add is made in three steps: start* asks (interface thread),
// gatherEntries makes the entries (a job's thread), finishAdd adds them and
// saves. addFiles and the other whole commands run the three in a row on the
// calling thread.
class ListEditor {
    Q_DECLARE_TR_FUNCTIONS(ListEditor)

public:
    // drives: the drives the window offers; a folder that is one of them is
    // no item ("Add sub path; not a drive").
    ListEditor(Context& ctx, BackupList& list, AutostartSwitch& autostart, ProgressReport& progress,
               CancelRequest& cancel, QStringList drives);

    // "Add File": the files chosen in the dialog (several are added from the
    // last chosen to the first), or a typed name: a wildcard pattern adds
    // every plain file of its folder that matches (hidden and special files
    // left out); "DIR/*" adds every file below DIR as an entry of its own.
    PendingAdd startAddFiles();
    // "Add may files": a rule for the chosen folder (its files, no
    // sub-folders).
    PendingAdd startAddRule();
    // "Add folder": the chosen folder with all its sub-folders.
    PendingAdd startAddFolder();
    // Files and folders dropped on the list: a file as a file entry, a
    // folder as a folder entry with its sub-folders. A drop leaves the logon
    // start as it is.
    PendingAdd startAddDropped(const QStringList& paths);
    // Adds the entries gathered (those the list does not hold yet), selects
    // the last one added and saves the list.
    EditOutcome finishAdd(PendingAdd add, const GatheredEntries& gathered);

    EditOutcome addFiles() { return run(startAddFiles()); }
    EditOutcome addRule() { return run(startAddRule()); }
    EditOutcome addFolder() { return run(startAddFolder()); }
    EditOutcome addDropped(const QStringList& paths) { return run(startAddDropped(paths)); }

    // Removes the entries of the rows (0-based); the last entry is selected
    // afterwards, and an emptied list switches the logon start off. No rows:
    // the message that nothing is selected.
    EditOutcome deleteEntries(QList<int> rows);
    // Removes every entry without asking and switches the logon start off.
    EditOutcome clearAll();

    // The message of a delete with nothing selected.
    static QString nothingSelectedText();

private:
    PendingAdd pending(PendingAdd::Kind kind) const;
    EditOutcome run(PendingAdd add);
    QString chosenFolder(int kind, const QString& suffix, EditOutcome& out);
    void save(EditOutcome& out);

    Context& m_ctx;
    BackupList& m_list;
    AutostartSwitch& m_autostart;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
    QStringList m_drives;
};

// The usable part of a typed file name: what comes before the first control
// character, direction mark or "?" (a "?" is no wildcard here).
QString usableTypedName(const QString& typed);

// Whether a chosen folder is a drive as a whole: the root, or one of the
// offered drives.
bool isBareDrive(const QString& folder, const QStringList& drives);

// The local paths of dropped URLs (text/uri-list), from the URLs' own bytes:
// a name that is not UTF-8 keeps its bytes. URLs that name no local file
// (another scheme, another host) are left out.
QStringList localPathsOf(const QList<QUrl>& urls);

} // namespace harbex
