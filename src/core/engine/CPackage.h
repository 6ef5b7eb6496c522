#pragma once

#include "core/util/FsError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace harbex {

struct Context;
struct TreeScan;

// The backup engine: the store's comment files and dates, copying packages
// in and out, the backup run and the destination guard. It holds no state of
// its own; everything lives in the Context it works for.
class CPackage {
public:
    explicit CPackage(Context& ctx) : m_ctx(ctx) {}

    // --- The store: comment files, dates, recorded locations. ---
    QString PackageCommentFile(const QString& sPackage) const;
    // Writes the one line, ended by CR LF, replacing the comment file.
    FsError PackageComment(const QString& sPackage, const QString& sText);
    // The first line of the comment file without its line end; "" when there
    // is none or it cannot be read.
    QString PackageComment(const QString& sPackage);
    QDateTime PackageDate(const QString& sPackage);
    QDateTime FolderDate(const QString& folder);
    // The folder the package was made from, or "??".
    QString PackageOriginalLocation(const QString& sPackage);
    // Location encoding: bytes of 128 or more (and the apostrophe) become
    // hex runs opened by an apostrophe; decoding gives the exact bytes back.
    static QString EnglishNameFrom(const QString& sText);
    static QString EnglishNameOrigin(const QString& sText);

    // The comment line of a backup: item date and encoded folder.
    static QString commentLine(const QDateTime& itemDate, const QString& itemFolder);

    // --- Copying packages in and out. ---
    struct CopyOutcome {
        int filesCopied = 0;
        QStringList failedFiles;   // files that could not be copied
        QStringList failedFolders; // folders that could not be created or listed
        bool cancelled = false;    // stopped by bCancel before the end
        bool complete() const { return !cancelled && failedFiles.isEmpty() && failedFolders.isEmpty(); }
    };
    // Copies one file into the store; shows its failure in the error box.
    FsError BackupFile(const QString& sTarget, const QString& sSource);
    // Copies a folder's files (and with bSubFolder its whole tree) into the
    // package folder. Links are stored as links; special files are skipped
    // with a report line. Folders keep their own times.
    CopyOutcome BackupFolder(const QString& sPackage, const QString& sFolder, const QString& sRoot,
                             bool bSubFolder);
    CopyOutcome copyTree(const QString& sPackage, const TreeScan& tree, bool bSubFolder);
    // Copies a package back out into a folder under the item's own name;
    // false when that did not go through.
    bool Extract(const QString& sPackage, const QString& sExtractDirectory, bool bQuit);

    // --- The backup run. ---
    enum class Outcome { Copied, Unchanged, Refused, Missing, Failed, Cancelled };
    void BackupAll();
    Outcome BackupPath(const QString& sPath, int iSP, bool bPathIsFolder, bool bSubFolder,
                       const QString& sPackage);
    FsError RenamePackages(const QString& sPath, int iSP);
    void Abort();

    // --- The destination. ---
    void GetBackupTo();
    // Returns only when sBackupTo is an existing folder; otherwise shows the
    // message and ends the program.
    void ErrorOnBackupFolderNotExists();

private:
    Context& m_ctx;
};

} // namespace harbex
