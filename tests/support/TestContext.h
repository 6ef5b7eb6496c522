#pragma once

#include "QtPrinters.h"
#include "core/document/BackupList.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/SettingsStore.h"
#include "core/util/PosixFileSystem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace harbex::test {

// Answers message boxes with their default button unless an answer is queued,
// and keeps every request for the test to look at.
class RecordingDialogs : public UserDialogs {
public:
    QList<MessageBoxRequest> messages;
    std::deque<MsgAnswer> answers;
    QList<FileDialogRequest> fileRequests;
    std::deque<FileDialogResult> fileAnswers;
    std::function<void(const MessageBoxRequest&)> onMessage; // runs as each box is shown

    MsgAnswer message(const MessageBoxRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;

    QStringList texts() const;
    void clear() { messages.clear(); }
};

// Keeps every report line.
class RecordingProgress : public ProgressReport {
public:
    QStringList lines; // as the busy dialog's report would show them
    int finishes = 0;
    QStringList closings; // the closing line of every finish ("Done" or what failed)
    QList<bool> pauses;   // whether each finish asked for its reading pause
    QList<ProgressCount> counts;
    std::function<void(const QString&)> onLine;
    std::function<void()> onFinish; // runs as the report ends

    void show(const ProgressStep& step) override;
    void appendLine(const QString& line) override;
    void count(const ProgressCount& count) override;
    void finish(bool pause) override;
    void finishWithFailures(bool pause, const QString& closingLine) override;
};

// Keeps every target handed to the desktop; opens nothing, and answers with
// failure (none unless the test sets one, as a desktop without a program for
// the target would).
class RecordingLauncher : public DesktopLauncher {
public:
    QStringList paths;
    QStringList webAddresses;
    FsError failure;
    FsError openPath(const QString& path) override
    {
        paths.append(path);
        return failure;
    }
    FsError openWebAddress(const QString& address) override
    {
        webAddresses.append(address);
        return failure;
    }
};

class MemorySettings : public SettingsStore {
public:
    QMap<QString, QString> values;
    bool failing = false;
    bool read(const QString& key, std::optional<QString>* value) const override;
    bool write(const QString& key, const QString& value) override;
};

// The file-system service with chosen operations made to fail. The hook sees
// the operation's name ("copyFile", "list", "writeFile", "rename",
// "makeFolder", "removeFile", "removeEmptyFolder", "readFile", "setModified",
// "setPermissions", "copyLink", "linkFile", "lock", "syncVolume", "makeLink",
// "readLink", "copyAttributes", "setOwner", "extendedAttributes",
// "setExtendedAttribute", "checkReadable", "sameContent" (with either path);
// "rename" for either kind of rename) and its first path (for
// "copyAttributes" the entry it writes to); a non-zero error fails the
// operation. betweenChunks runs between the chunks of every file copy, with
// the source's path. A folder copy stores its files on worker threads, so the
// hooks may run on any thread: they run one at a time, and may call the file
// system themselves.
class FailingFileSystem : public PosixFileSystem {
public:
    std::function<FsError(const char* op, const QString& path)> failWhen;
    std::function<void(const QString& from)> betweenChunks;
    // Set: whether every file system is taken to track status changes (as a
    // FUSE or network file system, which is not, is taken).
    std::optional<bool> statusTracked;

    FsResult<QList<DirEntry>> list(const QString& folder) const override;
    FsResult<QList<DirEntry>> listNames(const QString& folder) const override; // "list" to the hook
    bool tracksStatusChanges(const QString& path) const override;
    FsError makeFolder(const QString& path) override;
    FsError makeFolderAt(const FolderHandle& parent, const QString& name) override; // "makeFolder" to the hook
    FsError removeFile(const QString& path) override;
    FsError removeEmptyFolder(const QString& path) override;
    FsError rename(const QString& from, const QString& to) override;
    FsError renameNoReplace(const QString& from, const QString& to) override;
    FsError copyFile(const QString& from, const QString& to, Replace replace, const ChunkCallback& onChunk) override;
    FsError copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to, const QString& toName,
                       const ChunkCallback& onChunk, EntryInfo* state) override; // "copyFile" to the hook
    FsError copyLink(const QString& from, const QString& to) override;
    FsError copyLinkAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                       const QString& toName) override; // "copyLink" to the hook
    FsError linkFile(const QString& from, const QString& to) override;
    FsError linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                       const QString& toName) override; // "linkFile" to the hook
    FsError setModified(const QString& path, qint64 sec, qint32 nsec) override;
    FsError setPermissions(const QString& path, quint32 mode) override;
    FsError makeLink(const QByteArray& text, const QString& at) override;
    FsResult<QByteArray> readLink(const QString& path) const override;
    FsError copyAttributes(const QString& from, const QString& to, const EntryInfo& state) override;
    FsError setOwner(const QString& path, quint32 owner, quint32 group) override;
    FsResult<QList<ExtendedAttribute>> extendedAttributes(const QString& path) const override;
    FsError setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value) override;
    FsError checkReadable(const QString& path) const override;
    FsResult<QByteArray> readFile(const QString& path, qint64 maxBytes) const override;
    FsError writeFile(const QString& path, const QByteArray& data, bool atomic) override;
    FsResult<bool> sameContent(const QString& a, const QString& b, const ChunkCallback& onChunk) const override;
    FsResult<std::unique_ptr<HeldLock>> lockExclusive(const QString& path, int waitMs) override;
    FsError syncVolume(const QString& path) override;

private:
    // onChunk, with betweenChunks run before it for the copy of from.
    ChunkCallback hooked(const QString& from, const ChunkCallback& onChunk);
    FsError check(const char* op, const QString& path) const
    {
        const std::lock_guard<std::recursive_mutex> hold(m_hooks);
        return failWhen ? failWhen(op, path) : FsError{};
    }
    // A hook may use the file system itself.
    mutable std::recursive_mutex m_hooks;
};

// A temporary HOME with the XDG folders and the temporary folders (TMPDIR,
// HARBEX_VAR_TMP) inside it, set in the process environment for the test's
// lifetime, so no test touches a real home or a real temporary folder.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    AppFolders folders(const QString& programPath = QStringLiteral("/usr/bin/harbex")) const;
    // The temporary folder the process had before: a place outside HOME.
    QString outsideTemp() const { return m_outsideTemp; }

private:
    QTemporaryDir m_dir;
    QString m_outsideTemp;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Everything a core test needs: a temporary HOME, fakes for every
// interface wired into one Context, the progress report and cancel request a
// job takes, and an open list whose destination is home + "/Backup".
struct TestContext {
    TempHome home;
    FailingFileSystem fs;
    RecordingDialogs dialogs;
    RecordingProgress progress;
    MemorySettings settings;
    RecordingLauncher launcher;
    CancelRequest cancel;
    Context ctx;
    BackupList list;

    TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;
};

} // namespace harbex::test
