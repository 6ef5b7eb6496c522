#pragma once

#include "core/cleaner/CleanerFolders.h"
#include "core/cleaner/OpenFiles.h"
#include "core/util/FileSystem.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <vector>

namespace harbex {

// Where the cleaner's report goes. The busy dialog (or standard output)
// shows it; tests record it.
class CleanerReport {
public:
    virtual ~CleanerReport() = default;
    // A file directly in a folder the cleaner empties entry by entry is about
    // to be deleted ("Deleting: " + path + " - " in the busy dialog).
    virtual void deleting(const QString& path) = 0;
    // The file just announced by deleting() stays, for this reason: "in use",
    // another of the cleaner's rules, or the system's error text
    // ("   : " + reason + " - ").
    virtual void kept(const QString& path, const QString& reason) = 0;
    // A sub-folder stays as it is, with everything in it, for this reason
    // (in use, another user's, another file system, or it cannot be listed).
    virtual void folderKept(const QString& path, const QString& reason) = 0;
    // A folder of the run is not cleaned at all: it does not exist, it is a
    // shared folder and Harbex runs as root, or its name was refused.
    virtual void passedOver(const QString& folder, const QString& why) = 0;
    // A folder of the run exists but could not be listed; nothing in it was
    // touched. The program shows this in its error box.
    virtual void folderFailed(const QString& folder, const FsError& error) = 0;
};

// What the cleaner knows of the running system, taken once at the start of
// a run.
struct CleanerFacts {
    quint32 userId = 0; // only this user's entries are deleted; 0 is root
    qint64 now = 0;     // seconds since the epoch
    OpenFiles openFiles;

    // This process's user, the clock, and what every process holds open now;
    // fails when the process folders cannot be read.
    static FsResult<CleanerFacts> ofThisSystem();
};

struct CleanerOutcome {
    struct FolderFailure {
        QString folder;
        FsError error;
    };
    int deleted = 0;               // files, links and folders removed
    int kept = 0;                  // entries that stayed with a report line
    int refused = 0;               // of those, files whose deletion the system refused
    int passedOver = 0;            // folders of the run not cleaned at all
    QList<FolderFailure> failures; // folders of the run that could not be listed

    // Everything went as the rules say: no folder failed and the system
    // refused no deletion (entries kept by the cleaner's own rules are fine).
    bool ok() const { return failures.isEmpty() && refused == 0; }
};

// Deletes temporary files that nobody needs any more, without asking and
// without a way to cancel. Safe on a running system: an entry stays when a
// process holds it open or when it, or anything under it, changed in the last
// hour; only the user's own entries go; sockets, pipes and devices are never
// touched; a link is removed as a link, never followed; the cleaner never
// crosses into another file system; it never deletes a folder it was asked to
// clean. Each folder is listed once; every file announced, and every folder
// that goes whole, is looked at once more just before it goes, and stays if
// it changed since.
class TempCleaner {
    Q_DECLARE_TR_FUNCTIONS(TempCleaner)

public:
    // An entry whose last change (of its contents or of its status: a file
    // unpacked or downloaded with an old date counts from when it arrived) is
    // younger than this is in use.
    static constexpr qint64 kInUseSeconds = 60 * 60;

    TempCleaner(FileSystem& fs, CleanerReport& report, CleanerFacts facts);

    // The whole run: each folder in turn. A missing folder is passed over with
    // a report line; as root, shared folders are left alone; a folder that
    // cannot be listed is reported and the run goes on with the next.
    CleanerOutcome run(const QList<CleanerFolder>& folders);

    // Cleans one folder tree, the folder itself staying. With keepVbFiles,
    // files named "VB*.*" are kept wherever the cleaner goes file by file (a
    // sub-folder that goes whole takes them along). Each sub-folder goes whole
    // when everything in it may go; otherwise it is cleaned inside and stays.
    // Returns the failure that kept the folder from being listed (nothing in
    // it was touched then).
    FsError cleanFolder(const QString& folder, bool keepVbFiles = true);

    const CleanerOutcome& outcome() const { return m_outcome; }

private:
    struct Node {
        QString name;
        EntryInfo info;
        std::vector<Node> children; // a folder's entries, as listed
        QString stays;              // not empty: stays as it is, for this reason
        bool whole = false;         // a folder that may go with everything in it
        bool changed = false;       // it or anything under it changed within the hour
        bool removed = false;
    };

    void assess(Node& node, const QString& path, quint64 device, std::vector<FileId>& above);
    void cleanInside(Node& folder, const QString& path, bool keepVbFiles);
    void cleanFiles(Node& folder, const QString& path, bool keepVbFiles);
    void cleanSubfolder(Node& sub, const QString& path, bool keepVbFiles);
    bool removeWhole(Node& folder, const QString& path);
    QString removeEntry(Node& entry, const QString& path);
    bool changedRecently(const EntryInfo& info) const;

    FileSystem& m_fs;
    CleanerReport& m_report;
    CleanerFacts m_facts;
    CleanerOutcome m_outcome;
};

} // namespace harbex
