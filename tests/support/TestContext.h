#pragma once

#include "QtPrinters.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/Settings.h"
#include "core/util/PosixFileSystem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>

namespace harbex::test {

// Thrown by ThrowingExit: the program would have ended here.
struct ExitCalled {
    int status;
};

class ThrowingExit : public ProgramExit {
public:
    [[noreturn]] void exitNow(int status) override { throw ExitCalled{status}; }
};

// Answers message boxes with their default button unless an answer is queued,
// and keeps every request for the test to look at.
class RecordingDialogs : public UserDialogs {
public:
    QList<MessageBoxRequest> messages;
    std::deque<MsgAnswer> answers;
    QList<FileDialogRequest> fileRequests;
    std::deque<FileDialogResult> fileAnswers;

    MsgAnswer message(const MessageBoxRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override;

    QStringList texts() const;
    void clear() { messages.clear(); }
};

// Counts the turns given to the message loop; a hook can act at a chosen turn
// (setting bCancel there, for instance).
class CountingPump : public EventPump {
public:
    int turns = 0;
    std::function<void(int)> onTurn;
    void yield() override
    {
        ++turns;
        if (onTurn)
            onTurn(turns);
    }
};

// Keeps every report line; never pauses.
class RecordingBusy : public BusyReport {
public:
    QStringList lines; // as the busy dialog's report would show them
    int hides = 0;
    int waits = 0;
    std::function<void(const QString&)> onLine;

    void Msg(const QString& sTitle, const QString& sMsg, const QString& sSubMsg, bool bWait, bool bUnload,
             bool bShowReport) override;
    void Report(const QString& sLine, bool bWait) override;
    void BusyHide(bool bWait) override;
    void Wait(int iSeconds) override;
};

class RecordingLock : public WindowLock {
public:
    QList<bool> calls;
    void Ready(bool bEnabled) override { calls.append(bEnabled); }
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
// "setPermissions", "copyLink") and its first path; a non-zero error fails the operation.
class FailingFileSystem : public PosixFileSystem {
public:
    std::function<FsError(const char* op, const QString& path)> failWhen;

    FsResult<QList<DirEntry>> list(const QString& folder) const override;
    FsError makeFolder(const QString& path) override;
    FsError removeFile(const QString& path) override;
    FsError removeEmptyFolder(const QString& path) override;
    FsError rename(const QString& from, const QString& to) override;
    FsError copyFile(const QString& from, const QString& to, Replace replace,
                     const ChunkCallback& onChunk) override;
    FsError copyLink(const QString& from, const QString& to) override;
    FsError setModified(const QString& path, qint64 sec, qint32 nsec) override;
    FsError setPermissions(const QString& path, quint32 mode) override;
    FsResult<QByteArray> readFile(const QString& path, qint64 maxBytes) const override;
    FsError writeFile(const QString& path, const QByteArray& data, bool atomic) override;

private:
    FsError check(const char* op, const QString& path) const
    {
        return failWhen ? failWhen(op, path) : FsError{};
    }
};

// A temporary HOME with the XDG folders inside it, set in the process
// environment for the test's lifetime, so no test touches a real home.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    AppFolders folders(const QString& programPath = QStringLiteral("/usr/bin/harbex")) const;

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Everything a core test needs: a temporary HOME, the values, and fakes for
// every interface, wired into one Context.
struct TestContext {
    TempHome home;
    AppValues app;
    FailingFileSystem fs;
    RecordingDialogs dialogs;
    ThrowingExit exit;
    CountingPump pump;
    RecordingBusy busy;
    RecordingLock lock;
    MemorySettings settings;
    Context ctx;

    TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;
};

} // namespace harbex::test
