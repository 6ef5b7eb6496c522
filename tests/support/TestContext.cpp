/*
 * Gives tests a user, a progress report, a settings store and a disk they can steer, all inside a
 * throwaway home. What the program asks or reports is kept in public lists for the test to read,
 * while replies to dialogs come from queues the test fills beforehand. Most file-system overrides
 * ask the test's failWhen hook first and reach PosixFileSystem only when it returns no error, so
 * an injected failure leaves the disk as it was. TempHome redirects the process environment before
 * TestContext works out its folders from it, and puts the old values back at the end.
 */
#include "TestContext.h"

#include "core/util/PathBytes.h"

#include <QDir>

#include <cstdlib>

namespace harbex::test {

MsgAnswer RecordingDialogs::message(const MessageBoxRequest& request)
{
    // Recorded before the hook runs, so onMessage finds this box as the last in messages and can
    // still queue the answer for it.
    messages.append(request);
    if (onMessage)
        onMessage(request);
    // Queued answers go out first in, first out, and are not compared with the box's buttons: one
    // left over from an earlier box answers the next.
    if (!answers.empty()) {
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // A box with only an OK button answers Ok whatever its defaultAnswer says.
    if (request.buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return request.defaultAnswer;
}

FileDialogResult RecordingDialogs::fileDialog(const FileDialogRequest& request)
{
    fileRequests.append(request);
    // With nothing queued the caller gets a default-constructed result, but the request has still
    // been recorded.
    if (fileAnswers.empty())
        return {};
    FileDialogResult r = fileAnswers.front();
    fileAnswers.pop_front();
    return r;
}

QStringList RecordingDialogs::texts() const
{
    QStringList out;
    for (const MessageBoxRequest& m : messages)
        out.append(m.text);
    return out;
}

void RecordingProgress::show(const ProgressStep& step)
{
    // Title "Copy", message "a.txt" and detail "3 KB" give "Copy: a.txt - 3 KB"; an empty detail
    // leaves the trailing " - ". Going through appendLine lets onLine see steps as well as plain
    // lines.
    appendLine(step.title + QStringLiteral(": ") + step.message + QStringLiteral(" - ") + step.detail);
}

void RecordingProgress::appendLine(const QString& line)
{
    lines.append(line);
    if (onLine)
        onLine(line);
}

void RecordingProgress::count(const ProgressCount& count)
{
    counts.append(count);
}

void RecordingProgress::finish(bool pause)
{
    // Routed through the other finish, so finishes, pauses and closings stay in step: entry i of
    // both lists belongs to the same finish.
    finishWithFailures(pause, QStringLiteral("Done"));
}

void RecordingProgress::finishWithFailures(bool pause, const QString& closingLine)
{
    // Runs before anything is recorded: during the first finish the hook still sees finishes at 0
    // and closings empty.
    if (onFinish)
        onFinish();
    ++finishes;
    pauses.append(pause);
    closings.append(closingLine);
}

bool MemorySettings::read(const QString& key, std::optional<QString>* value) const
{
    // False means the store itself failed, and value is left untouched. A key that is merely
    // absent is a success with value reset.
    if (failing)
        return false;
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        value->reset();
    else
        *value = *it;
    return true;
}

bool MemorySettings::write(const QString& key, const QString& value)
{
    if (failing)
        return false;
    values.insert(key, value);
    return true;
}

// Returns from the enclosing method when the hook gives an error, so it fits methods that return
// FsError; those returning FsResult spell the check out. It ends in its own semicolon, which is
// why its uses carry none.
#define HARBEX_FAILING(op, path)                                                                                       \
    if (const FsError e = check(op, path))                                                                             \
        return e;

FsResult<QList<DirEntry>> FailingFileSystem::list(const QString& folder) const
{
    if (const FsError e = check("list", folder))
        return FsResult<QList<DirEntry>>{{}, e};
    return PosixFileSystem::list(folder);
}

FsResult<QList<DirEntry>> FailingFileSystem::listNames(const QString& folder) const
{
    if (const FsError e = check("list", folder))
        return FsResult<QList<DirEntry>>{{}, e};
    return PosixFileSystem::listNames(folder);
}

bool FailingFileSystem::tracksStatusChanges(const QString& path) const
{
    // A value set by the test holds for every path, and failWhen is not asked here.
    return statusTracked ? *statusTracked : PosixFileSystem::tracksStatusChanges(path);
}

FsError FailingFileSystem::makeFolder(const QString& path)
{
    HARBEX_FAILING("makeFolder", path)
    return PosixFileSystem::makeFolder(path);
}

FsError FailingFileSystem::makeFolderAt(const FolderHandle& parent, const QString& name)
{
    // The hook gets the joined path, so a rule written for makeFolder matches this form too.
    HARBEX_FAILING("makeFolder", joinPath(parent.path(), name))
    return PosixFileSystem::makeFolderAt(parent, name);
}

FsError FailingFileSystem::removeFile(const QString& path)
{
    HARBEX_FAILING("removeFile", path)
    return PosixFileSystem::removeFile(path);
}

FsError FailingFileSystem::removeEmptyFolder(const QString& path)
{
    HARBEX_FAILING("removeEmptyFolder", path)
    return PosixFileSystem::removeEmptyFolder(path);
}

FsError FailingFileSystem::rename(const QString& from, const QString& to)
{
    // Only the old path reaches the hook, so a rule cannot pick a rename by its target.
    HARBEX_FAILING("rename", from)
    return PosixFileSystem::rename(from, to);
}

FsError FailingFileSystem::renameNoReplace(const QString& from, const QString& to)
{
    HARBEX_FAILING("rename", from)
    return PosixFileSystem::renameNoReplace(from, to);
}

ChunkCallback FailingFileSystem::hooked(const QString& from, const ChunkCallback& onChunk)
{
    // Looked at once, when a copy starts: a betweenChunks set during a copy first takes effect
    // with the next one. Without it the caller's callback passes through unchanged, even an empty
    // one.
    if (!betweenChunks)
        return onChunk;
    return [this, from, onChunk] {
        {
            // Held for the hook alone and released before the copy's own callback runs. The mutex
            // is recursive because the hook may call the file system, whose check takes the same
            // lock on the same thread.
            const std::lock_guard<std::recursive_mutex> hold(m_hooks);
            betweenChunks(from);
        }
        // Calling an empty std::function would throw, so a copy without a callback answers true.
        return onChunk ? onChunk() : true;
    };
}

FsError FailingFileSystem::copyFile(const QString& from, const QString& to, Replace replace,
                                    const ChunkCallback& onChunk)
{
    HARBEX_FAILING("copyFile", from)
    return PosixFileSystem::copyFile(from, to, replace, hooked(from, onChunk));
}

FsError FailingFileSystem::copyFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                                      const QString& toName, const ChunkCallback& onChunk, EntryInfo* state)
{
    const QString source = joinPath(from.path(), fromName);
    HARBEX_FAILING("copyFile", source)
    return PosixFileSystem::copyFileAt(from, fromName, to, toName, hooked(source, onChunk), state);
}

FsError FailingFileSystem::copyLink(const QString& from, const QString& to)
{
    HARBEX_FAILING("copyLink", from)
    return PosixFileSystem::copyLink(from, to);
}

FsError FailingFileSystem::copyLinkAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                                      const QString& toName)
{
    HARBEX_FAILING("copyLink", joinPath(from.path(), fromName))
    return PosixFileSystem::copyLinkAt(from, fromName, to, toName);
}

FsError FailingFileSystem::linkFile(const QString& from, const QString& to)
{
    HARBEX_FAILING("linkFile", from)
    return PosixFileSystem::linkFile(from, to);
}

FsError FailingFileSystem::linkFileAt(const FolderHandle& from, const QString& fromName, const FolderHandle& to,
                                      const QString& toName)
{
    HARBEX_FAILING("linkFile", joinPath(from.path(), fromName))
    return PosixFileSystem::linkFileAt(from, fromName, to, toName);
}

FsError FailingFileSystem::setModified(const QString& path, qint64 sec, qint32 nsec)
{
    HARBEX_FAILING("setModified", path)
    return PosixFileSystem::setModified(path, sec, nsec);
}

FsError FailingFileSystem::setPermissions(const QString& path, quint32 mode)
{
    HARBEX_FAILING("setPermissions", path)
    return PosixFileSystem::setPermissions(path, mode);
}

FsError FailingFileSystem::makeLink(const QByteArray& text, const QString& at)
{
    HARBEX_FAILING("makeLink", at)
    return PosixFileSystem::makeLink(text, at);
}

FsResult<QByteArray> FailingFileSystem::readLink(const QString& path) const
{
    if (const FsError e = check("readLink", path))
        return FsResult<QByteArray>{{}, e};
    return PosixFileSystem::readLink(path);
}

FsError FailingFileSystem::copyAttributes(const QString& from, const QString& to, const EntryInfo& state)
{
    HARBEX_FAILING("copyAttributes", to)
    return PosixFileSystem::copyAttributes(from, to, state);
}

FsError FailingFileSystem::setOwner(const QString& path, quint32 owner, quint32 group)
{
    HARBEX_FAILING("setOwner", path)
    return PosixFileSystem::setOwner(path, owner, group);
}

FsResult<QList<ExtendedAttribute>> FailingFileSystem::extendedAttributes(const QString& path) const
{
    if (const FsError e = check("extendedAttributes", path))
        return FsResult<QList<ExtendedAttribute>>{{}, e};
    return PosixFileSystem::extendedAttributes(path);
}

FsError FailingFileSystem::setExtendedAttribute(const QString& path, const QByteArray& name, const QByteArray& value)
{
    HARBEX_FAILING("setExtendedAttribute", path)
    return PosixFileSystem::setExtendedAttribute(path, name, value);
}

FsError FailingFileSystem::checkReadable(const QString& path) const
{
    HARBEX_FAILING("checkReadable", path)
    return PosixFileSystem::checkReadable(path);
}

FsResult<QByteArray> FailingFileSystem::readFile(const QString& path, qint64 maxBytes) const
{
    if (const FsError e = check("readFile", path))
        return FsResult<QByteArray>{{}, e};
    return PosixFileSystem::readFile(path, maxBytes);
}

FsResult<bool> FailingFileSystem::sameContent(const QString& a, const QString& b, const ChunkCallback& onChunk) const
{
    // The failing side is marked on the error: a is the source, b the target. When a rule matches
    // both paths, the source is reported, since b is never asked about.
    if (const FsError e = check("sameContent", a))
        return FsResult<bool>{false, e.on(FsError::Side::Source)};
    if (const FsError e = check("sameContent", b))
        return FsResult<bool>{false, e.on(FsError::Side::Target)};
    return PosixFileSystem::sameContent(a, b, onChunk);
}

FsError FailingFileSystem::writeFile(const QString& path, const QByteArray& data, bool atomic)
{
    HARBEX_FAILING("writeFile", path)
    return PosixFileSystem::writeFile(path, data, atomic);
}

FsResult<std::unique_ptr<HeldLock>> FailingFileSystem::lockExclusive(const QString& path, int waitMs)
{
    if (const FsError e = check("lock", path))
        return FsResult<std::unique_ptr<HeldLock>>{nullptr, e};
    return PosixFileSystem::lockExclusive(path, waitMs);
}

FsError FailingFileSystem::syncVolume(const QString& path)
{
    HARBEX_FAILING("syncVolume", path)
    return PosixFileSystem::syncVolume(path);
}

#undef HARBEX_FAILING

namespace {

// Every variable the constructor sets must be listed here, or its value would outlive the test.
const char* const kHomeVariables[] = {"HOME",           "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                      "XDG_CACHE_HOME", "TMPDIR",        "HARBEX_VAR_TMP"};

} // namespace

TempHome::TempHome()
{
    for (const char* name : kHomeVariables) {
        const QByteArray key(name);
        // An unset variable is kept as nullopt, apart from one set to empty, so the destructor can
        // unset it again.
        m_saved.insert(key, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }
    // Must come before TMPDIR is changed below, since tempPath reads that variable.
    m_outsideTemp = QDir::tempPath();
    const QByteArray root = QFile::encodeName(m_dir.path());
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    // The temporary folders too, so that nothing a test runs (the cleaner
    // above all) can ever reach the machine's own.
    QDir().mkpath(m_dir.path() + QStringLiteral("/tmp"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/var-tmp"));
    qputenv("TMPDIR", root + "/tmp");
    qputenv("HARBEX_VAR_TMP", root + "/var-tmp");
}

TempHome::~TempHome()
{
    // This runs before m_dir is destroyed, so the environment has stopped naming the folder by the
    // time it is deleted.
    for (auto it = m_saved.constBegin(); it != m_saved.constEnd(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

AppFolders TempHome::folders(const QString& programPath) const
{
    // Reads the environment at the time of the call, so the result lies in the temporary home only
    // while this object's settings are in force.
    AppFolders f = AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(), programPath);
    // The program's own data (the translations) as the build made it.
    f.shareDir = QStringLiteral(HARBEX_BUILD_SHARE_DIR);
    return f;
}

TestContext::TestContext()
{
    // home is declared first, so the environment is already redirected here. ctx then points at
    // sibling members, which is why a TestContext cannot be copied.
    ctx.folders = home.folders();
    ctx.fs = &fs;
    ctx.dialogs = &dialogs;
    ctx.settings = &settings;
    ctx.launcher = &launcher;
    list.destination = home.path() + QStringLiteral("/Backup");
    QDir().mkpath(list.destination);
    list.path = ctx.folders.defaultList();
}

} // namespace harbex::test
