// The temporary-file cleaner. Every test cleans folders of its own under a
// QTemporaryDir; none points the cleaner at the machine's temporary folders.

#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"
#include "core/cleaner/CleanerFolders.h"
#include "core/cleaner/CleanerJob.h"
#include "core/cleaner/OpenFiles.h"
#include "core/cleaner/TempCleaner.h"
#include "core/util/PathBytes.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace harbex {
// Cleans small throwaway trees and compares, line by line, what is left and what was reported. A
// Scene supplies the tree and the facts about user, clock and open files; its AlteredFileSystem
// changes what the cleaner sees, and RecordingReport keeps what it says. The order matters: make
// the entries, hold or mark them, call settle() to date them, then facts() to read what is open,
// then clean. One table drives cleanFolder over single trees and another drives cleanerFolders
// over sets of environment variables, while separate tests cover whole runs, the job with its
// dialogs, and the reading of /proc.
void PrintTo(const CleanerFolder& f, std::ostream* os)
{
    *os << '{' << f.path.toStdString() << (f.shared ? ", shared" : "") << ", " << f.refused.toStdString() << '}';
}
} // namespace harbex

using namespace harbex;
using namespace harbex::test;

namespace {

using ::PrintTo; // the case tables' printer (TableCases.h)

// It has to lie beyond the hour in which a changed entry counts as in use; the table below shows
// 59 minutes staying and 61 minutes going.
constexpr qint64 kOld = 2 * 60 * 60; // two hours: old enough to go

// Every entry a test makes has just had its status changed, which no one can
// set back; the cleaner's clock runs this far ahead instead, so that entries
// count as changed when their modification time says.
constexpr qint64 kClockAhead = 3 * 60 * 60;

// The file-system service showing chosen entries as another user's or as
// lying on another file system (a mount point), so that neither root nor a
// real mount is needed.
class AlteredFileSystem : public FailingFileSystem {
public:
    // Keyed by full path and applied to that one entry. What lies inside a folder marked here
    // keeps its real owner, and the same holds for devices.
    QMap<QString, quint32> owners;
    QMap<QString, quint64> devices;
    // Stands in for the real owner of every existing entry when set; a path listed in owners still
    // takes its value from there.
    std::optional<quint32> everyOwner;

    // info, linkInfo and list all pass through alter, so the cleaner gets the same answer
    // whichever way it asks about an entry.
    EntryInfo info(const QString& path) const override { return alter(path, FailingFileSystem::info(path)); }
    EntryInfo linkInfo(const QString& path) const override { return alter(path, FailingFileSystem::linkInfo(path)); }
    FsResult<QList<DirEntry>> list(const QString& folder) const override
    {
        FsResult<QList<DirEntry>> listing = FailingFileSystem::list(folder);
        // A listing carries each entry's details with it. Left as they are, they would show the
        // real owner and device and contradict info() for the same path.
        for (DirEntry& e : listing.value)
            e.info = alter(joinPath(folder, e.name), e.info);
        return listing;
    }

private:
    EntryInfo alter(const QString& path, EntryInfo info) const
    {
        // A missing entry is handed back untouched, so that an override cannot give an owner or
        // device to something that is not there.
        if (!info.exists())
            return info;
        if (everyOwner)
            info.owner = *everyOwner;
        // The general owner is put in first and serves as the default here, so an entry of its own
        // in owners wins. A path that is in neither map keeps its real values.
        info.owner = owners.value(path, info.owner);
        info.device = devices.value(path, info.device);
        return info;
    }
};

// Keeps the report as lines, paths shown relative to the cleaned folders.
class RecordingReport : public CleanerReport {
public:
    // An empty label shows the paths below the folder as relative ones. With the label "tmp", the
    // folder's entry "a/b" is shown as "tmp/a/b"; with an empty one, as "a/b".
    QMap<QString, QString> labels; // folder -> how it is shown
    QStringList lines;
    QStringList misplaced; // kept() lines that did not follow their deleting()

    void deleting(const QString& path) override
    {
        lines.append(QStringLiteral("deleting ") + shown(path));
        // Remembered so that kept() can check that it speaks of the file announced just before.
        m_announced = path;
    }
    void kept(const QString& path, const QString& reason) override
    {
        // Noted here instead of failing at once, so that the test can go on and compare the whole
        // report. The pairing matters because the busy dialog shows the reason on a line without
        // the path.
        if (m_announced != path)
            misplaced.append(path);
        // Cleared after use, so a second kept() for the same path without a new deleting() counts
        // as misplaced.
        m_announced.clear();
        lines.append(QStringLiteral("kept ") + shown(path) + QStringLiteral(": ") + reason);
    }
    void folderKept(const QString& path, const QString& reason) override
    {
        // Any other kind of line in between also breaks the pair, which is why folderKept,
        // passedOver and folderFailed clear the announced path too.
        m_announced.clear();
        lines.append(QStringLiteral("folder kept ") + shown(path) + QStringLiteral(": ") + reason);
    }
    void passedOver(const QString& folder, const QString& why) override
    {
        m_announced.clear();
        lines.append(QStringLiteral("passed over ") + shown(folder) + QStringLiteral(": ") + why);
    }
    void folderFailed(const QString& folder, const FsError& error) override
    {
        m_announced.clear();
        lines.append(QStringLiteral("failed ") + shown(folder) + QStringLiteral(": ") + error.text);
    }

    // For trees whose entries may be visited in any order. It sorts a copy, so lines still tells
    // the real order to the tests that compare it.
    QStringList sorted() const
    {
        QStringList s = lines;
        s.sort();
        return s;
    }

private:
    QString shown(const QString& path) const
    {
        for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
            if (path == it.key())
                return it.value();
            // The slash is part of the comparison, so that a folder "/x/ab" is not taken for
            // something inside "/x/a".
            if (path.startsWith(it.key() + QLatin1Char('/')))
                return (it.value().isEmpty() ? QString() : it.value() + QLatin1Char('/'))
                    + path.mid(it.key().size() + 1);
        }
        return path;
    }
    QString m_announced;
};

// Every entry under a folder, relative, folders with a trailing "/", sorted.
QStringList treeOf(const QString& root, const QString& rel = QString())
{
    QStringList out;
    const QString folder = rel.isEmpty() ? root : root + QLatin1Char('/') + rel;
    // A plain file system of its own, so the result is what is really on the disk, whatever
    // owners, devices or failures the scene makes the cleaner see. That is how a folder the
    // cleaner could not list can still be checked here.
    PosixFileSystem fs;
    const FsResult<QList<DirEntry>> listing = fs.list(folder);
    for (const DirEntry& e : listing.value) {
        const QString r = rel.isEmpty() ? e.name : rel + QLatin1Char('/') + e.name;
        if (e.info.isFolder()) {
            out.append(r + QLatin1Char('/'));
            out.append(treeOf(root, r));
        } else {
            out.append(r);
        }
    }
    // Plain string order puts capitals before small letters and "sub/" before "sub/a.tmp". The
    // expected lists of remaining entries are compared as written, so a new case has to give them
    // in this order.
    out.sort();
    return out;
}

// A child process that holds something of ours: it prints "ready" once it
// does, and is killed when the holder goes.
class ChildProcess {
public:
    ChildProcess(const QString& script, const QStringList& args, const QString& workingFolder = QString())
    {
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        // With "sh -c" the first word after the script becomes $0. The extra "sh" fills that
        // place, so that the caller's arguments begin at $1.
        m_process.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
        QByteArray out;
        // The word may arrive in pieces, so the output is gathered until it is complete. The loop
        // also ends when nothing comes for ten seconds or the child has ended.
        while (!out.contains("ready") && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        // An exception, because the fatal assertions of the test library return from the function
        // and cannot be used in a constructor.
        if (!out.contains("ready"))
            throw std::runtime_error("the child process did not get ready");
    }
    ~ChildProcess()
    {
        // Killing is followed by waiting, so that the child has let go of its file or folder
        // before the scene's folders are removed.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// A file mapped into this process's memory, its descriptor closed: only
// /proc/self/maps still tells that it is in use.
class Mapping {
public:
    explicit Mapping(const QString& path)
    {
        const int fd = ::open(pathToBytes(path).constData(), O_RDONLY);
        if (fd < 0)
            throw std::runtime_error("open failed");
        // The length comes from the file itself. It must not be zero, as mmap refuses an empty
        // mapping; the tests map files of 4096 bytes.
        m_size = size_t(::lseek(fd, 0, SEEK_END));
        // A mapping outlives the descriptor it was made from, so the close that follows leaves the
        // file in use through memory alone.
        m_address = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (m_address == MAP_FAILED)
            throw std::runtime_error("mmap failed");
    }
    ~Mapping() { ::munmap(m_address, m_size); }

private:
    void* m_address = nullptr;
    size_t m_size = 0;
};

// The folder to clean, a folder outside it, and the means to make entries
// old, recent, held open, another user's or on another file system.
struct Scene {
    TestDir tmp;
    TestDir outside;
    AlteredFileSystem fs;
    // If the real time is 10:00, this is 13:00. The status change just made at 10:00 then looks
    // three hours old, and settle() dates the entries 11:00, two hours old, so the modification
    // time decides. A file aged 60 seconds is dated 12:59 and counts as recent.
    qint64 now = QDateTime::currentSecsSinceEpoch() + kClockAhead; // the cleaner's clock
    quint32 me = effectiveUserId();
    // Read by settle() alone, so ages have to be entered before it is called. Keys are written as
    // settle() builds them, such as "build/obj/main.o"; an entry without a key gets kOld.
    QMap<QString, qint64> ages; // rel -> seconds since the last change
    // Declared after the two folders and therefore destroyed before them: the children are stopped
    // and the mappings undone while the files still exist.
    std::vector<std::unique_ptr<ChildProcess>> children;
    std::vector<std::unique_ptr<Mapping>> mappings;

    QString file(const QString& rel, const QByteArray& content = "temporary data") { return tmp.file(rel, content); }
    QString folder(const QString& rel) { return tmp.folder(rel); }
    void age(const QString& rel, qint64 seconds) { ages.insert(rel, seconds); }
    void socket(const QString& rel)
    {
        const QByteArray path = pathToBytes(tmp.path(rel));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A socket address has room for a short path only. A temporary folder with a long name has
        // to fail the test here instead of overrunning the field; being strictly shorter also
        // leaves the closing zero byte.
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        // Binding creates the socket's entry on disk, and it stays there once the descriptor is
        // closed. Nothing holds it open then, so what keeps it in the tests is its kind and not
        // its use.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    void fifo(const QString& rel) { ASSERT_EQ(::mkfifo(pathToBytes(tmp.path(rel)).constData(), 0600), 0); }
    // A child process holds the file open on descriptor 3.
    void holdOpen(const QString& rel)
    {
        // The shell opens the file and then turns into sleep, keeping descriptor 3 and its process
        // id. The id therefore still belongs to the holder, and killing it releases the file.
        children.push_back(std::make_unique<ChildProcess>(QStringLiteral("exec 3<\"$1\"; echo ready; exec sleep 60"),
                                                          QStringList{tmp.path(rel)}));
        // Makes sure that the child really shows the descriptor in /proc before anything is
        // cleaned. A failure here leaves just this helper; the caller has to check for it.
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1/fd/3").arg(children.back()->pid())));
    }
    // A child process works in the folder.
    void workIn(const QString& rel)
    {
        // The child opens nothing in the folder; its working directory is the one thing that ties
        // it to the place.
        children.push_back(
            std::make_unique<ChildProcess>(QStringLiteral("echo ready; exec sleep 60"), QStringList{}, tmp.path(rel)));
    }
    void map(const QString& rel) { mappings.push_back(std::make_unique<Mapping>(tmp.path(rel))); }
    // Nothing changes on disk: the cleaner is merely told of an owner one above the present user.
    void anotherUsers(const QString& rel) { fs.owners.insert(tmp.path(rel), me + 1); }
    // One above the device of the cleaned folder, so it is certain to differ from it, as the
    // device of a mounted folder would.
    void anotherFileSystem(const QString& rel) { fs.devices.insert(tmp.path(rel), fs.info(tmp.path()).device + 1); }

    // Gives every entry its modification time: two hours before the cleaner's
    // clock unless aged.
    void settle(const QString& rel = QString())
    {
        // Call this after the last entry is made, since adding or removing one gives its folder a
        // new modification time. The cleaned folder itself is not dated, just what lies in it.
        for (const QString& name : tmp.names(rel)) {
            const QString r = rel.isEmpty() ? name : rel + QLatin1Char('/') + name;
            const QString path = tmp.path(r);
            // The link's own details are asked for, so a link to a folder is not entered and the
            // files it leads to keep their dates.
            if (fs.linkInfo(path).isFolder())
                settle(r);
            ASSERT_FALSE(fs.setModified(path, now - ages.value(r, kOld), 0)) << r.toStdString();
        }
    }

    // The open files are read from the real /proc at this moment, so children and mappings have to
    // be in place before the call. Later changes are not seen; a test that cleans twice asks for
    // the facts again.
    CleanerFacts facts() const
    {
        CleanerFacts f;
        f.userId = me;
        f.now = now;
        FsResult<OpenFiles> open = OpenFiles::read();
        EXPECT_TRUE(open.ok()) << open.error.text.toStdString();
        f.openFiles = std::move(open.value);
        return f;
    }
};

// ---------------------------------------------------------------------------
// What one cleaned folder keeps: a table of trees.

struct CleanCase {
    std::string name;
    std::function<void(Scene&)> build;
    QStringList remaining;             // what is left in the cleaned folder
    // The test sorts these before comparing, so a case may list them in the order that reads best,
    // such as each file's "kept" after its "deleting".
    QStringList report;                // the report lines, sorted
    QStringList outsideRemaining = {}; // what is left in the folder outside (empty: as it was)
};

class CleanFolderTest : public ::testing::TestWithParam<CleanCase> {};

// Builds one tree, dates it, cleans it and compares four things: what is left, what was reported,
// whether each reason followed its file, and whether the folder outside is unharmed.
TEST_P(CleanFolderTest, KeepsExactlyWhatMayNotGo)
{
    const CleanCase& c = GetParam();
    Scene scene;
    c.build(scene);
    // A failed assertion inside build returns from that function alone. Without this check the
    // test would go on with half a tree and report misleading differences.
    if (::testing::Test::HasFatalFailure())
        return;
    scene.settle();
    // Taken after the build, because some cases put files outside for links to lead to.
    const QStringList outsideBefore = treeOf(scene.outside.path());

    RecordingReport report;
    report.labels.insert(scene.tmp.path(), QString());
    TempCleaner cleaner(scene.fs, report, scene.facts());
    const FsError error = cleaner.cleanFolder(scene.tmp.path());

    // Entries that stay, even those the system refused to delete, are no error of the folder as a
    // whole; they show in the report.
    EXPECT_FALSE(error) << error.text.toStdString();
    EXPECT_TRUE(scene.tmp.exists(scene.tmp.path())) << "the cleaned folder itself must stay";
    EXPECT_EQ(treeOf(scene.tmp.path()), c.remaining);
    QStringList expectedReport = c.report;
    expectedReport.sort();
    EXPECT_EQ(report.sorted(), expectedReport);
    EXPECT_TRUE(report.misplaced.isEmpty()) << "a kept line must follow its file's deleting line";
    // An empty expectation stands for "as before". The case with links writes the list out, so it
    // also proves that the targets existed in the first place.
    EXPECT_EQ(treeOf(scene.outside.path()), c.outsideRemaining.isEmpty() ? outsideBefore : c.outsideRemaining);
}

// One wording covers four findings: held open, mapped into memory, a process working there, and
// changed too recently.
const QString kInUse = QStringLiteral("in use");
const QString kSpecial = QStringLiteral("a socket, pipe or device; never deleted");
const QString kOtherUser = QStringLiteral("belongs to another user");
const QString kOtherFs = QStringLiteral("on another file system");

// Builds the same text that RecordingReport writes: "kept" with "sub/open.tmp" and a reason gives
// "kept sub/open.tmp: in use", and without a reason there is no colon. The two have to change
// together.
QString line(const char* kind, const char* path, const QString& reason = QString())
{
    QString l = QString::fromUtf8(kind) + QLatin1Char(' ') + QString::fromUtf8(path);
    if (!reason.isEmpty())
        l += QStringLiteral(": ") + reason;
    return l;
}

const CleanCase kCleanCases[] = {
    {"VbFilesAtTheTopStayUnreported",
     [](Scene& s) {
         // The two that stay begin with VB, in either case, and have a dot in their name. VBnodot
         // lacks the dot and goes like any other file. Those that stay get no line at all.
         s.file("VBE1.TMP");
         s.file("vbx.log");
         s.file("VBnodot");
         s.file("old.tmp");
     },
     {"VBE1.TMP", "vbx.log"},
     {line("deleting", "VBnodot"), line("deleting", "old.tmp")}},
    {"VbFileGoesWithASubfolderDeletedWhole",
     [](Scene& s) {
         // Nothing in the sub-folder has to stay, so it goes in one piece and without a line. The
         // rule for VB names is not applied inside it; compare the next case.
         s.file("sub/VBE1.TMP");
         s.file("sub/a.tmp");
         s.file("sub/deeper/b.tmp");
     },
     {},
     {}},
    {"VbFileStaysInASubfolderCleanedInside",
     [](Scene& s) {
         // The open file prevents the folder from going whole, so its files are dealt with one by
         // one. The VB file is then spared as it would be at the top, again without a line.
         s.file("sub/VBE1.TMP");
         s.file("sub/a.tmp");
         s.file("sub/open.tmp");
         s.holdOpen("sub/open.tmp");
     },
     {"sub/", "sub/VBE1.TMP", "sub/open.tmp"},
     {line("deleting", "sub/a.tmp"), line("deleting", "sub/open.tmp"), line("kept", "sub/open.tmp", kInUse)}},
    {"FileHeldOpenByAProcessStays",
     [](Scene& s) {
         s.file("open.tmp");
         s.file("other.tmp");
         s.holdOpen("open.tmp");
     },
     {"open.tmp"},
     {line("deleting", "open.tmp"), line("kept", "open.tmp", kInUse), line("deleting", "other.tmp")}},
    {"SubfolderWithOneOpenFileLosesTheRestAndStays",
     [](Scene& s) {
         // An open file costs the folder its removal but protects nothing else in it: a.tmp goes
         // with a line, and deeper, which can go whole, disappears without one.
         s.file("sub/open.tmp");
         s.file("sub/a.tmp");
         s.file("sub/deeper/b.tmp");
         s.holdOpen("sub/open.tmp");
     },
     {"sub/", "sub/open.tmp"},
     {line("deleting", "sub/a.tmp"), line("deleting", "sub/open.tmp"), line("kept", "sub/open.tmp", kInUse)}},
    {"FileMappedIntoMemoryStays",
     [](Scene& s) {
         // The mapping has closed its descriptor, so the file stays only if the cleaner also looks
         // at the memory maps of the processes.
         s.file("lib.so", QByteArray(4096, 'x'));
         s.map("lib.so");
     },
     {"lib.so"},
     {line("deleting", "lib.so"), line("kept", "lib.so", kInUse)}},
    {"WorkingFolderOfAProcessStaysWhole",
     [](Scene& s) {
         // No process holds a.tmp, yet it stays, since a program working in the folder may expect
         // to find it. The folder gets a single line and none of its files is announced.
         s.file("work/a.tmp");
         s.workIn("work");
     },
     {"work/", "work/a.tmp"},
     {line("folder kept", "work", kInUse)}},
    {"FileChangedWithinTheHourStays",
     [](Scene& s) {
         // The limit lies between 59 and 61 minutes. Changed files are announced and then kept, in
         // the same way as open ones.
         for (const char* name : {"minute", "hour59", "hour61", "hours2"})
             s.file(QString::fromUtf8(name));
         s.age(QStringLiteral("minute"), 60);
         s.age(QStringLiteral("hour59"), 59 * 60);
         s.age(QStringLiteral("hour61"), 61 * 60);
         s.age(QStringLiteral("hours2"), 2 * 60 * 60);
     },
     {"hour59", "minute"},
     {line("deleting", "hour59"), line("kept", "hour59", kInUse), line("deleting", "hour61"),
      line("deleting", "hours2"), line("deleting", "minute"), line("kept", "minute", kInUse)}},
    {"FileArrivedWithAnOldDateStays",
     [](Scene& s) {
         // Unpacked or downloaded a moment ago, keeping the date it had
         // elsewhere: only its status change time tells that it is new.
         s.now = QDateTime::currentSecsSinceEpoch();
         // With the clock back at the real time, settle() still dates these files two hours old,
         // but their status changed a moment ago. The cleaner has to go by the later of the two,
         // for a single file and for one deep inside a folder.
         s.file("download.iso");
         s.file("unpacked/src/main.c");
     },
     {"download.iso", "unpacked/", "unpacked/src/", "unpacked/src/main.c"},
     {line("deleting", "download.iso"), line("kept", "download.iso", kInUse), line("folder kept", "unpacked", kInUse)}},
    {"FolderWithARecentChangeInsideStaysWhole",
     [](Scene& s) {
         // One object file changed a minute ago, two levels down, keeps all of build, old.o
         // included, unlike an open file, which protects just itself. The empty folder fresh stays
         // for its own recent date, while gone has nothing recent and goes without a line.
         s.file("build/main.c");
         s.file("build/obj/main.o");
         s.file("build/obj/old.o");
         s.age(QStringLiteral("build/obj/main.o"), 60);
         s.folder("fresh");
         s.age(QStringLiteral("fresh"), 60);
         s.file("gone/a.tmp");
     },
     {"build/", "build/main.c", "build/obj/", "build/obj/main.o", "build/obj/old.o", "fresh/"},
     {line("folder kept", "build", kInUse), line("folder kept", "fresh", kInUse)}},
    {"SocketsAndPipesAreNeverTouched",
     [](Scene& s) {
         // Sockets and pipes are announced and then kept with their own reason. One inside a
         // folder makes the folder stay, but old.tmp beside it still goes.
         s.socket(QStringLiteral("sock"));
         s.fifo(QStringLiteral("fifo"));
         s.folder("agent");
         s.socket(QStringLiteral("agent/sock"));
         s.file("agent/old.tmp");
     },
     {"agent/", "agent/sock", "fifo", "sock"},
     {line("deleting", "sock"), line("kept", "sock", kSpecial), line("deleting", "fifo"),
      line("kept", "fifo", kSpecial), line("deleting", "agent/old.tmp"), line("deleting", "agent/sock"),
      line("kept", "agent/sock", kSpecial)}},
    {"LinksGoAsLinksAndTheirTargetsStay",
     [](Scene& s) {
         // The links are removed whether they lead to a file, a folder or nothing. The one in sub
         // goes with its folder and so has no line, and the files outside have to be there
         // afterwards.
         s.outside.file("target.txt", "keep me");
         s.outside.file("dir/inside.txt", "keep me too");
         s.tmp.link("to-file", s.outside.path("target.txt"));
         s.tmp.link("to-dir", s.outside.path("dir"));
         s.tmp.link("sub/to-dir", s.outside.path("dir"));
         s.tmp.link("dangling", s.outside.path("nothing"));
     },
     {},
     {line("deleting", "to-file"), line("deleting", "to-dir"), line("deleting", "dangling")},
     {"dir/", "dir/inside.txt", "target.txt"}},
    {"AnotherUsersEntriesStay",
     [](Scene& s) {
         // Just theirdir itself is marked, and x.tmp inside has the user's own id; it stays
         // because a folder of another user is not entered. The folder mine belongs to the user,
         // so it is cleaned around the one foreign file.
         s.file("theirs.tmp");
         s.file("theirdir/x.tmp");
         s.file("mine/theirs.tmp");
         s.file("mine/a.tmp");
         s.anotherUsers(QStringLiteral("theirs.tmp"));
         s.anotherUsers(QStringLiteral("theirdir"));
         s.anotherUsers(QStringLiteral("mine/theirs.tmp"));
     },
     {"mine/", "mine/theirs.tmp", "theirdir/", "theirdir/x.tmp", "theirs.tmp"},
     {line("deleting", "theirs.tmp"), line("kept", "theirs.tmp", kOtherUser),
      line("folder kept", "theirdir", kOtherUser), line("deleting", "mine/a.tmp"), line("deleting", "mine/theirs.tmp"),
      line("kept", "mine/theirs.tmp", kOtherUser)}},
    {"MountPointsAreNotCrossed",
     [](Scene& s) {
         // A single file can be a mount point too, hence bound.file. A mount deeper down keeps its
         // parents in place, while a.tmp next to it is deleted.
         s.file("mnt/data");
         s.file("bound.file");
         s.file("sub/inner/x");
         s.file("sub/a.tmp");
         s.anotherFileSystem(QStringLiteral("mnt"));
         s.anotherFileSystem(QStringLiteral("bound.file"));
         s.anotherFileSystem(QStringLiteral("sub/inner"));
     },
     {"bound.file", "mnt/", "mnt/data", "sub/", "sub/inner/", "sub/inner/x"},
     {line("deleting", "bound.file"), line("kept", "bound.file", kOtherFs), line("folder kept", "mnt", kOtherFs),
      line("folder kept", "sub/inner", kOtherFs), line("deleting", "sub/a.tmp")}},
    {"RefusedDeletionIsReportedWithTheSystemsReason",
     [](Scene& s) {
         s.file("locked.tmp");
         s.file("sub/a.tmp");
         s.file("sub/inner/locked");
         // The full paths are copied into the hook, which outlives this function. The file system
         // asks it before an operation, and an error it returns becomes that operation's failure.
         const QStringList locked{s.tmp.path("locked.tmp"), s.tmp.path("sub/inner/locked")};
         s.fs.failWhen = [locked](const char* op, const QString& path) {
             return QByteArray(op) == "removeFile" && locked.contains(path) ? FsError::fromErrno(EPERM) : FsError{};
         };
     },
     {"locked.tmp", "sub/", "sub/inner/", "sub/inner/locked"},
     {line("deleting", "locked.tmp"), line("kept", "locked.tmp", FsError::fromErrno(EPERM).text),
      line("deleting", "sub/inner/locked"), line("kept", "sub/inner/locked", FsError::fromErrno(EPERM).text)}},
    {"SubfolderThatCannotBeListedStays",
     [](Scene& s) {
         s.file("closed/x.tmp");
         s.file("other.tmp");
         const QString closed = s.tmp.path("closed");
         // Just the cleaner's listing fails. The folder is kept with the system's own words, x.tmp
         // stays although nothing was learned about it, and the rest of the run is not affected.
         s.fs.failWhen = [closed](const char* op, const QString& path) {
             return QByteArray(op) == "list" && path == closed ? FsError::fromErrno(EACCES) : FsError{};
         };
     },
     {"closed/", "closed/x.tmp"},
     {line("folder kept", "closed", FsError::fromErrno(EACCES).text), line("deleting", "other.tmp")}},
    {"ReadOnlySubfolderGoesWhole",
     [](Scene& s) {
         s.file("ro/inner/x.tmp");
         // Neither folder lets its owner write, so x.tmp cannot be removed from inner, nor inner
         // from ro, until the cleaner has given itself the right.
         ASSERT_EQ(::chmod(pathToBytes(s.tmp.path("ro/inner")).constData(), 0555), 0);
         ASSERT_EQ(::chmod(pathToBytes(s.tmp.path("ro")).constData(), 0500), 0);
         // As an ordinary user sees it (root would not be refused).
         s.fs.failWhen = [](const char* op, const QString& path) {
             // Refuses a removal as long as the parent folder on disk lacks the owner's write
             // permission. The case therefore passes only when the cleaner really changes the mode
             // first, even if the test runs as root.
             const QByteArray o(op);
             if (o != "removeFile" && o != "removeEmptyFolder")
                 return FsError{};
             struct stat st {};
             const QByteArray parent = pathToBytes(path.left(path.lastIndexOf(QLatin1Char('/'))));
             return ::stat(parent.constData(), &st) == 0 && !(st.st_mode & S_IWUSR) ? FsError::fromErrno(EACCES)
                                                                                    : FsError{};
         };
     },
     {},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CleanFolderTest, ::testing::ValuesIn(kCleanCases), CaseName());

// ---------------------------------------------------------------------------
// The run over several folders.

TEST(TempCleanerRun, MissingFolderIsPassedOverAndTheOthersAreCleaned)
{
    Scene scene;
    scene.file("old.tmp");
    scene.settle();
    const QString thumbnails = scene.outside.path(QStringLiteral("cache/thumbnails"));

    RecordingReport report;
    report.labels.insert(scene.tmp.path(), QStringLiteral("tmp"));
    report.labels.insert(thumbnails, QStringLiteral("thumbnails"));
    TempCleaner cleaner(scene.fs, report, scene.facts());
    // Each folder is given as path, whether every user shares it, and why it is refused; an empty
    // last field means it may be cleaned.
    const CleanerOutcome outcome = cleaner.run({{scene.tmp.path(), false, {}}, {thumbnails, false, {}}});

    // Compared unsorted, because the folders have to be worked through in the order given.
    EXPECT_EQ(report.lines,
              (QStringList{QStringLiteral("deleting tmp/old.tmp"),
                           QStringLiteral("passed over thumbnails: does not exist")}));
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.deleted, 1);
    EXPECT_EQ(outcome.passedOver, 1);
    // A missing folder is not created by the attempt to clean it.
    EXPECT_FALSE(scene.outside.exists(thumbnails));
}

TEST(TempCleanerRun, AsRootSharedFoldersAreLeftAlone)
{
    Scene shared;
    shared.file("service.sock.lock");
    shared.file("sub/old.tmp");
    shared.settle();
    Scene own;
    own.file("old.tmp");
    own.settle();
    // The cleaner below works on this file system for both folders, so the entries of the shared
    // one look like root's as well. Ownership would let them go; what protects them is the mark
    // "shared".
    own.fs.everyOwner = 0; // everything looks root's, as root's own folder would

    RecordingReport report;
    report.labels.insert(shared.tmp.path(), QStringLiteral("shared"));
    report.labels.insert(own.tmp.path(), QStringLiteral("own"));
    CleanerFacts facts = own.facts();
    // The clock and the open files are still the real scene's; just the user is changed to root,
    // so no root rights are needed.
    facts.userId = 0;
    TempCleaner cleaner(own.fs, report, std::move(facts));
    cleaner.run({{shared.tmp.path(), true, {}}, {own.tmp.path(), false, {}}});

    EXPECT_EQ(report.lines,
              (QStringList{QStringLiteral("passed over shared: shared by every user; "
                                          "left alone when Harbex runs as root"),
                           QStringLiteral("deleting own/old.tmp")}));
    EXPECT_EQ(treeOf(shared.tmp.path()), (QStringList{"service.sock.lock", "sub/", "sub/old.tmp"}));
    EXPECT_TRUE(treeOf(own.tmp.path()).isEmpty());
}

TEST(TempCleanerRun, FolderThatCannotBeListedIsReportedAndTheRunGoesOn)
{
    Scene first;
    first.file("a.tmp");
    first.settle();
    Scene second;
    second.file("b.tmp");
    second.settle();
    TestDir other;
    const QString notAFolder = other.file(QStringLiteral("plain-file"));
    const QString closed = first.tmp.path();
    // The hook sits on the second scene's file system, as that is the one handed to the cleaner
    // for all three folders.
    second.fs.failWhen = [closed](const char* op, const QString& path) {
        return QByteArray(op) == "list" && path == closed ? FsError::fromErrno(EACCES) : FsError{};
    };

    RecordingReport report;
    report.labels.insert(first.tmp.path(), QStringLiteral("first"));
    report.labels.insert(second.tmp.path(), QStringLiteral("second"));
    report.labels.insert(notAFolder, QStringLiteral("plain-file"));
    TempCleaner cleaner(second.fs, report, second.facts());
    const CleanerOutcome outcome =
        cleaner.run({{first.tmp.path(), false, {}}, {notAFolder, false, {}}, {second.tmp.path(), false, {}}});

    EXPECT_EQ(report.lines,
              (QStringList{QStringLiteral("failed first: ") + FsError::fromErrno(EACCES).text,
                           QStringLiteral("failed plain-file: ") + FsError::fromErrno(ENOTDIR).text,
                           QStringLiteral("deleting second/b.tmp")}));
    // A folder that could not be read and a path that is no folder are both failures, unlike a
    // missing one, which is merely passed over.
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_EQ(outcome.failures[0].folder, first.tmp.path());
    EXPECT_EQ(outcome.failures[0].error.code, EACCES);
    EXPECT_EQ(treeOf(first.tmp.path()), QStringList{"a.tmp"});
    EXPECT_TRUE(other.exists(notAFolder));
    EXPECT_TRUE(treeOf(second.tmp.path()).isEmpty());
}

TEST(TempCleanerRun, RefusedFolderNameIsPassedOverUntouched)
{
    Scene scene;
    scene.file("old.tmp");
    scene.settle();
    RecordingReport report;
    report.labels.insert(scene.tmp.path(), QStringLiteral("tmp"));
    TempCleaner cleaner(scene.fs, report, scene.facts());
    // The reason comes with the folder and is repeated word for word in the report; the path
    // itself exists and could have been cleaned.
    cleaner.run({{scene.tmp.path(), false, QStringLiteral("not an absolute path")}});

    EXPECT_EQ(report.lines, QStringList{QStringLiteral("passed over tmp: not an absolute path")});
    EXPECT_EQ(treeOf(scene.tmp.path()), QStringList{"old.tmp"});
}

TEST(TempCleanerRun, EntryChangedAfterTheWalkStays)
{
    // The walk saw an old file; a program rewrote it before its turn came.
    Scene scene;
    scene.file("a.tmp");
    scene.file("b.tmp");
    scene.settle();
    const QString a = scene.tmp.path("a.tmp");
    const QString b = scene.tmp.path("b.tmp");
    bool rewritten = false;
    // The hook serves as a moment in time: it runs just before the first deletion and returns no
    // error, so that deletion goes through. The flag keeps it from acting again on the second
    // file.
    scene.fs.failWhen = [&](const char* op, const QString& path) {
        if (!rewritten && QByteArray(op) == "removeFile") {
            rewritten = true;
            // The order in which the two files come is not fixed, so the one not being deleted is
            // rewritten.
            const QString other = path == a ? b : a; // whichever comes second
            scene.tmp.file(other, "new content");
        }
        return FsError{};
    };
    RecordingReport report;
    report.labels.insert(scene.tmp.path(), QString());
    TempCleaner cleaner(scene.fs, report, scene.facts());
    cleaner.cleanFolder(scene.tmp.path());

    // Checked fatally, as the next line takes the first entry of the list. By the cleaner's clock,
    // three hours ahead, the rewrite does not look recent; the file stays because it is no longer
    // what the walk saw.
    ASSERT_EQ(treeOf(scene.tmp.path()).size(), 1);
    const QString survivor = treeOf(scene.tmp.path()).front();
    EXPECT_EQ(scene.tmp.read(survivor), QByteArray("new content"));
    EXPECT_TRUE(report.lines.contains(QStringLiteral("kept ") + survivor + QStringLiteral(": in use")));
}

TEST(TempCleanerRun, FolderReplacedByALinkAfterTheWalkIsNotFollowed)
{
    // Between the walk and its deletion, a read-only sub-folder is replaced
    // by a link to a folder elsewhere that holds a file of the same name.
    Scene scene;
    scene.file("a.tmp");
    scene.file("sub/x");
    scene.settle();
    // Read-only, so that the cleaner would have to change the folder's mode before emptying it.
    // Done through the link, that change would hit the folder outside.
    ASSERT_EQ(::chmod(pathToBytes(scene.tmp.path("sub")).constData(), 0500), 0);
    scene.outside.file("x", "elsewhere");
    // A known starting mode, compared at the end to show that no permission was changed through
    // the link.
    ASSERT_EQ(::chmod(pathToBytes(scene.outside.path()).constData(), 0755), 0);
    const QString sub = scene.tmp.path("sub");
    bool replaced = false;
    scene.fs.failWhen = [&](const char* op, const QString&) {
        // The first file removed is a.tmp, so the swap happens after sub was examined and before
        // its turn comes.
        if (!replaced && QByteArray(op) == "removeFile") {
            replaced = true;
            // The test itself needs the write permission back, or an ordinary user could not
            // remove x from the folder.
            EXPECT_EQ(::chmod(pathToBytes(sub).constData(), 0700), 0);
            EXPECT_EQ(::unlink(pathToBytes(sub + "/x").constData()), 0);
            EXPECT_EQ(::rmdir(pathToBytes(sub).constData()), 0);
            scene.tmp.link(sub, scene.outside.path());
        }
        return FsError{};
    };
    RecordingReport report;
    report.labels.insert(scene.tmp.path(), QString());
    TempCleaner cleaner(scene.fs, report, scene.facts());
    cleaner.cleanFolder(scene.tmp.path());

    // The new link is kept and reported like anything else that changed since the walk, and x
    // behind it, though it has the expected name, is not deleted.
    EXPECT_EQ(report.lines, (QStringList{"deleting a.tmp", "folder kept sub: in use"}));
    EXPECT_EQ(scene.outside.read("x"), QByteArray("elsewhere"));
    EXPECT_EQ(scene.fs.info(scene.outside.path()).mode, 0755u);
}

TEST(TempCleanerRun, EntriesOfAnotherUserStayWhateverThePermissions)
{
    // The cleaner acts for another user than the one who made the files:
    // the system would let it delete them (as root, or in a folder it may
    // write to), but only the user's own entries go.
    Scene scene;
    scene.file("a.tmp");
    scene.file("sub/b.tmp");
    scene.settle();
    // The plain file system shows the true owners; here the cleaner's user is the one that
    // differs. Since the test owns the files, the system would allow every deletion.
    PosixFileSystem fs;
    RecordingReport report;
    report.labels.insert(scene.tmp.path(), QString());
    CleanerFacts facts = scene.facts();
    facts.userId = scene.me + 1;
    TempCleaner cleaner(fs, report, std::move(facts));
    const CleanerOutcome outcome = cleaner.run({{scene.tmp.path(), false, {}}});

    EXPECT_EQ(report.sorted(),
              (QStringList{"deleting a.tmp", "folder kept sub: belongs to another user",
                           "kept a.tmp: belongs to another user"}));
    EXPECT_EQ(treeOf(scene.tmp.path()), (QStringList{"a.tmp", "sub/", "sub/b.tmp"}));
    EXPECT_TRUE(outcome.ok());
}

TEST(TempCleanerRun, OnlyTheSystemsRefusalsSpoilTheOutcome)
{
    // Entries kept by the cleaner's rules are what it is meant to do; a
    // deletion the system refuses is a failure of the run.
    Scene scene;
    scene.file("open.tmp");
    scene.file("locked.tmp");
    scene.holdOpen("open.tmp");
    scene.settle();
    const QString locked = scene.tmp.path("locked.tmp");
    RecordingReport report;
    {
        // In the first run nothing is refused: locked.tmp is deleted and open.tmp is kept by rule,
        // which leaves the outcome good.
        TempCleaner cleaner(scene.fs, report, scene.facts());
        const CleanerOutcome outcome = cleaner.run({{scene.tmp.path(), false, {}}});
        EXPECT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.deleted, 1);
        EXPECT_EQ(outcome.kept, 1);
        EXPECT_EQ(outcome.refused, 0);
    }
    // Made again because the first run deleted it, and dated again, so that the second run gets as
    // far as trying to delete it.
    scene.file("locked.tmp");
    scene.settle();
    scene.fs.failWhen = [locked](const char* op, const QString& path) {
        return QByteArray(op) == "removeFile" && path == locked ? FsError::fromErrno(EPERM) : FsError{};
    };
    TempCleaner cleaner(scene.fs, report, scene.facts());
    const CleanerOutcome outcome = cleaner.run({{scene.tmp.path(), false, {}}});
    EXPECT_FALSE(outcome.ok());
    // A refused deletion counts among the kept as well: open.tmp and locked.tmp make two, and one
    // of them was refused.
    EXPECT_EQ(outcome.kept, 2);
    EXPECT_EQ(outcome.refused, 1);
    // This list is for folders that could not be read; a single refused file is counted and not
    // listed here.
    EXPECT_TRUE(outcome.failures.isEmpty());
}

// ---------------------------------------------------------------------------
// The job as the program runs it: the report in the busy dialog's words.

// The progress report, also keeping whether each finish pauses.
class CleanerProgress : public RecordingProgress {
public:
    QList<bool> finished; // the pause flag of every finish

    void finish(bool pause) override
    {
        // Noted before it is handed on, so the recording of the base class works as usual.
        finished.append(pause);
        RecordingProgress::finish(pause);
    }
};

struct JobScene {
    TestContext t;
    Scene first;
    Scene second;
    CleanerProgress progress;

    // The job sees both folders through the second scene's file system. Failures and false owners
    // therefore have to be set on second.fs; set on first.fs they would have no effect.
    JobScene() { t.ctx.fs = &second.fs; }
    // What the program would learn of the system, on the scenes' clock.
    FsResult<CleanerFacts> facts() const { return {second.facts(), {}}; }
    // The facts are passed in and not fetched here, so a test can hand over an error in their
    // place.
    RunStatus run(const QList<CleanerFolder>& folders, FsResult<CleanerFacts> facts)
    {
        return cleanTemporaryFiles(t.ctx, progress, folders, std::move(facts));
    }
};

TEST(CleanerJob, ReportsEachFileAsTheBusyDialogShowsIt)
{
    JobScene j;
    j.first.file("open.tmp");
    j.first.file("VBE1.TMP");
    j.first.holdOpen("open.tmp");
    j.first.settle();
    j.second.file("old.tmp");
    j.second.file("build/main.o");
    // A minute old by the second scene's clock, which is also the clock of the facts given to the
    // job.
    j.second.age(QStringLiteral("build/main.o"), 60);
    j.second.settle();
    const QString thumbnails = j.second.outside.path(QStringLiteral("cache/thumbnails"));

    const RunStatus status =
        j.run({{j.first.tmp.path(), false, {}}, {j.second.tmp.path(), false, {}}, {thumbnails, false, {}}}, j.facts());

    EXPECT_EQ(status, RunStatus::Ok);
    // A file's reason stands on a line of its own, indented and without the path, while a folder
    // has path and reason on one line. VBE1.TMP is spared without being mentioned.
    EXPECT_EQ(j.progress.lines,
              (QStringList{
                  QStringLiteral("Deleting: ") + j.first.tmp.path("open.tmp") + QStringLiteral(" - "),
                  QStringLiteral("   : in use - "),
                  QStringLiteral("Deleting: ") + j.second.tmp.path("old.tmp") + QStringLiteral(" - "),
                  QStringLiteral("Keeping: ") + j.second.tmp.path("build") + QStringLiteral(" - in use"),
                  QStringLiteral("Passed over: ") + thumbnails + QStringLiteral(" - does not exist"),
              }));
    EXPECT_EQ(j.progress.finished, QList<bool>{true}) << "the end of a run that went through pauses";
    EXPECT_TRUE(j.t.dialogs.messages.isEmpty()) << "no question, no message box";
    EXPECT_EQ(treeOf(j.first.tmp.path()), (QStringList{"VBE1.TMP", "open.tmp"}));
    EXPECT_EQ(treeOf(j.second.tmp.path()), (QStringList{"build/", "build/main.o"}));
}

TEST(CleanerJob, FolderThatCannotBeListedGetsTheErrorBoxAndTheRunGoesOn)
{
    JobScene j;
    j.first.file("a.tmp");
    j.first.settle();
    j.second.file("b.tmp");
    j.second.settle();
    const QString closed = j.first.tmp.path();
    j.second.fs.failWhen = [closed](const char* op, const QString& path) {
        return QByteArray(op) == "list" && path == closed ? FsError::fromErrno(EACCES) : FsError{};
    };

    const RunStatus status = j.run({{j.first.tmp.path(), false, {}}, {j.second.tmp.path(), false, {}}}, j.facts());

    EXPECT_EQ(status, RunStatus::ItemFailed);
    const QString denied = FsError::fromErrno(EACCES).text;
    ASSERT_EQ(j.t.dialogs.messages.size(), 1);
    // The number is the system's error code; the line number and the procedure name are fixed
    // parts of the text and have to match to the letter.
    EXPECT_EQ(j.t.dialogs.messages[0].text,
              QStringLiteral("Error %1 in line 20\r\n").arg(EACCES) + denied
                  + QStringLiteral("\r\nin procedure DelInFolder of Module MFileDosShell"));
    EXPECT_EQ(j.progress.lines,
              (QStringList{QStringLiteral("Not cleaned: ") + closed + QStringLiteral(" - ") + denied,
                           QStringLiteral("Deleting: ") + j.second.tmp.path("b.tmp") + QStringLiteral(" - ")}));
    // The run went on to its end in spite of the error, so it pauses like a good one. Just a run
    // that stops early ends without the pause.
    EXPECT_EQ(j.progress.finished, QList<bool>{true});
    EXPECT_EQ(treeOf(j.first.tmp.path()), QStringList{"a.tmp"});
    EXPECT_TRUE(treeOf(j.second.tmp.path()).isEmpty());
}

TEST(CleanerJob, RefusedDeletionIsReportedWithTheSystemsReasonAndFailsTheRun)
{
    JobScene j;
    j.second.file("locked.tmp");
    j.second.settle();
    j.second.fs.failWhen = [](const char* op, const QString&) {
        return QByteArray(op) == "removeFile" ? FsError::fromErrno(EPERM) : FsError{};
    };

    const RunStatus status = j.run({{j.second.tmp.path(), false, {}}}, j.facts());

    EXPECT_EQ(status, RunStatus::ItemFailed);
    EXPECT_EQ(j.progress.lines,
              (QStringList{QStringLiteral("Deleting: ") + j.second.tmp.path("locked.tmp") + QStringLiteral(" - "),
                           QStringLiteral("   : ") + FsError::fromErrno(EPERM).text + QStringLiteral(" - ")}));
    // A file the system refuses to delete fails the run as a folder that cannot be listed does,
    // but is told in the progress lines without a message box.
    EXPECT_TRUE(j.t.dialogs.messages.isEmpty());
    EXPECT_EQ(j.progress.finished, QList<bool>{true});
}

TEST(CleanerJob, UnknownOpenFilesStopTheRunBeforeAnythingGoes)
{
    JobScene j;
    j.second.file("old.tmp");
    j.second.settle();
    FsResult<CleanerFacts> facts = j.facts();
    // The facts keep their usable value beside the error, so the test shows that the job goes by
    // the error and does not look at the rest.
    facts.error = FsError::make(ENOENT, QStringLiteral("No process can be seen in /proc"));

    const RunStatus status = j.run({{j.second.tmp.path(), false, {}}}, std::move(facts));

    EXPECT_EQ(status, RunStatus::ItemFailed);
    ASSERT_EQ(j.t.dialogs.messages.size(), 1);
    EXPECT_EQ(j.t.dialogs.messages[0].text,
              QStringLiteral("Error %1 in line 10\r\nNo process can be seen in /proc\r\n"
                             "in procedure DellTemp of Module MFileDosShell")
                  .arg(ENOENT));
    // The progress says the same as the box in words of its own, and no line "Deleting" may come
    // before or after it.
    EXPECT_EQ(j.progress.lines,
              QStringList{QStringLiteral("Not cleaned: what the running programs hold open is "
                                         "unknown - No process can be seen in /proc")});
    EXPECT_EQ(j.progress.finished, QList<bool>{false}) << "a run that stopped on an error ends without its pause";
    EXPECT_EQ(treeOf(j.second.tmp.path()), QStringList{"old.tmp"});
}

// ---------------------------------------------------------------------------
// What the processes hold open.

TEST(OpenFilesTest, ReadsDescriptorsFoldersAndMapsOfEveryProcess)
{
    TestDir proc;
    TestDir files;
    const QString held = files.file(QStringLiteral("held"));
    const QString cwd = files.folder(QStringLiteral("cwd"));
    const QString mapped = files.file(QStringLiteral("mapped.so"));
    const QString notOpen = files.file(QStringLiteral("not-open"));
    // The links imitate the process folders of /proc: a numbered folder for each process, with its
    // open files, its working folder and its root folder as links.
    proc.link(QStringLiteral("100/fd/3"), held);
    proc.link(QStringLiteral("100/cwd"), cwd);
    proc.link(QStringLiteral("100/root"), files.path());
    // The four lines stand for a file whose path does not exist here, memory without a file, a
    // file that exists under its path, and a deleted file. The device and the inode number are
    // what identifies them, so the first and the last count even though their paths lead nowhere.
    proc.file(QStringLiteral("100/maps"),
              "00400000-00452000 r-xp 00000000 fd:01 4242                 /nowhere/lib.so\n"
              "7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n"
              "7f0000001000-7f0000002000 r--p 00000000 103:02 77   "
                  + pathToBytes(mapped)
                  + "\n"
                    "7f0000002000-7f0000003000 r--p 00000000 08:02 78   /was/here (deleted)\n");
    proc.folder(QStringLiteral("200"));              // a process that ended while it was read
    proc.link(QStringLiteral("self/fd/3"), notOpen); // not a process id: passed over
    PosixFileSystem fs;
    // A file is known by device and inode, so it is recognised under any name, also through a
    // link.
    const auto id = [&](const QString& path) { return FileId{fs.info(path).device, fs.info(path).inode}; };

    const FsResult<OpenFiles> read = OpenFiles::read(proc.path());
    ASSERT_TRUE(read.ok()) << read.error.text.toStdString();
    const OpenFiles& open = read.value;

    EXPECT_TRUE(open.contains(id(held)));
    EXPECT_TRUE(open.contains(id(cwd)));
    EXPECT_TRUE(open.contains(id(files.path())));
    // For this line both count: the file found at the path, and the device and inode the line
    // names, checked two lines below. In this test they are different files.
    EXPECT_TRUE(open.contains(id(mapped)));
    // The device in a map line is written in hexadecimal: "fd:01" is 253 and 1, and "103:02" is
    // 259 and 2.
    EXPECT_TRUE(open.contains(FileId{quint64(makedev(0xfd, 0x01)), 4242}));
    EXPECT_TRUE(open.contains(FileId{quint64(makedev(0x103, 0x02)), 77}));
    EXPECT_TRUE(open.contains(FileId{quint64(makedev(0x08, 0x02)), 78}));
    EXPECT_FALSE(open.contains(id(notOpen)));
    // Memory without a file is listed with device 0 and inode 0, and must not be taken for an open
    // file.
    EXPECT_FALSE(open.contains(FileId{0, 0}));
}

TEST(OpenFilesTest, SeesWhatThisProcessHoldsOnTheRealSystem)
{
    TestDir files;
    const QString held = files.file(QStringLiteral("held"));
    const QString mapped = files.file(QStringLiteral("mapped"), QByteArray(4096, 'm'));
    const QString closed = files.file(QStringLiteral("closed"));
    // Held until the reading is done and closed right after it, ahead of the checks, so that a
    // failed one does not leave it open.
    const int fd = ::open(pathToBytes(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const Mapping mapping(mapped);
    PosixFileSystem fs;
    const auto id = [&](const QString& path) { return FileId{fs.info(path).device, fs.info(path).inode}; };

    const FsResult<OpenFiles> read = OpenFiles::read();
    ::close(fd);
    ASSERT_TRUE(read.ok()) << read.error.text.toStdString();
    const OpenFiles& open = read.value;

    EXPECT_TRUE(open.contains(id(held)));
    EXPECT_TRUE(open.contains(id(mapped)));
    // The test has just written this file itself, which shows that a file counts as free again
    // once it has been closed.
    EXPECT_FALSE(open.contains(id(closed)));
}

TEST(OpenFilesTest, NothingIsKnownWithoutTheProcessFolders)
{
    // Neither a missing folder nor one without processes (nothing mounted
    // there) may pass for "nothing is open".
    TestDir proc;
    // Entries that any system folder might have, but none with a process number for a name.
    proc.folder(QStringLiteral("sys"));
    proc.file(QStringLiteral("uptime"), "1 1\n");
    const FsResult<OpenFiles> empty = OpenFiles::read(proc.path());
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(empty.error.code, ENOENT);
    const FsResult<OpenFiles> missing = OpenFiles::read(proc.path(QStringLiteral("nothing")));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.code, ENOENT);
}

// ---------------------------------------------------------------------------
// Which folders the environment names.

struct Places {
    // Has to come first, as the other members are made inside it while the object is being built.
    TestDir dir;
    // Two levels deep, so that there is a folder above it, home, for the case in which a variable
    // names a folder that holds the home folder.
    QString home = dir.folder(QStringLiteral("home/me"));
    QString tmp = dir.folder(QStringLiteral("tmp"));
    QString varTmp = dir.folder(QStringLiteral("vartmp"));
    QString cache = dir.folder(QStringLiteral("cache"));
    QString tmpLink = dir.link(QStringLiteral("tmp-link"), dir.path(QStringLiteral("tmp")));
};

struct FoldersCase {
    std::string name;
    // Functions and not values, because the table is built before any test runs and the folders it
    // speaks of get their names only then.
    std::function<QMap<QString, QString>(const Places&)> variables;
    std::function<QList<CleanerFolder>(const Places&)> expected;
};

class CleanerFoldersTest : public ::testing::TestWithParam<FoldersCase> {};

// A home folder that is not inside the machine's temporary folder (it need
// not exist), for the cases that name /tmp itself.
const QString kFarHome = QStringLiteral("/home/harbex-test-user");
const QString kRefusedWide = QStringLiteral("the root folder, the home folder or a folder that holds it");

CleanerFolder shared(const QString& path)
{
    return {path, true, {}};
}
CleanerFolder own(const QString& path)
{
    return {path, false, {}};
}
CleanerFolder refused(const QString& path, bool isShared, const QString& why)
{
    return {path, isShared, why};
}
QString thumbnailsOf(const QString& folder)
{
    return folder + QStringLiteral("/thumbnails");
}

TEST_P(CleanerFoldersTest, NamesTheFoldersToClean)
{
    const FoldersCase& c = GetParam();
    const Places places;
    // Starts out empty, so that no variable of the machine running the tests can slip in; a case
    // sets exactly what it lists.
    QProcessEnvironment env;
    const QMap<QString, QString> variables = c.variables(places);
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        env.insert(it.key(), it.value());
    const PosixFileSystem fs;
    // Compares paths, marks, refusals and the order. The folders are just named and not cleaned,
    // which is why cases may speak of the real /tmp.
    EXPECT_EQ(cleanerFolders(env, fs), c.expected(places));
}

const FoldersCase kFoldersCases[] = {
    {"OnlyHomeSet",
     [](const Places&) {
         return QMap<QString, QString>{{"HOME", kFarHome}};
     },
     [](const Places&) {
         // Without any other variable, the two system folders are marked shared and the thumbnails
         // are looked for under the home folder. The home folder need not exist for that.
         return QList<CleanerFolder>{shared("/tmp"), shared("/var/tmp"), own(kFarHome + "/.cache/thumbnails")};
     }},
    {"EveryVariableSet",
     [](const Places& p) {
         return QMap<QString, QString>{
             {"HOME", p.home}, {"TMPDIR", p.tmp}, {"HARBEX_VAR_TMP", p.varTmp}, {"XDG_CACHE_HOME", p.cache}};
     },
     [](const Places& p) {
         // The folder from TMPDIR counts as the user's own, while the one standing in for /var/tmp
         // stays shared wherever it points.
         return QList<CleanerFolder>{own(p.tmp), shared(p.varTmp), own(thumbnailsOf(p.cache))};
     }},
    {"TmpdirNamingTmpIsShared",
     [](const Places&) {
         // The closing slash is dropped, and /tmp is shared even when a variable names it.
         return QMap<QString, QString>{{"HOME", kFarHome}, {"TMPDIR", "/tmp/"}};
     },
     [](const Places&) {
         return QList<CleanerFolder>{shared("/tmp"), shared("/var/tmp"), own(kFarHome + "/.cache/thumbnails")};
     }},
    {"EmptyTmpdirMeansTmp",
     [](const Places&) {
         return QMap<QString, QString>{{"HOME", kFarHome}, {"TMPDIR", ""}};
     },
     [](const Places&) {
         return QList<CleanerFolder>{shared("/tmp"), shared("/var/tmp"), own(kFarHome + "/.cache/thumbnails")};
     }},
    {"TmpHoldingTheHomeFolderIsRefused",
     [](const Places& p) {
         // The refused folder stays in the list with its reason, so the report can mention it. The
         // thumbnails below it are still cleaned, as they are a narrower folder of the user's own.
         return QMap<QString, QString>{{"HOME", p.tmp + "/guest"}, {"TMPDIR", p.tmp}};
     },
     [](const Places& p) {
         return QList<CleanerFolder>{refused(p.tmp, false, kRefusedWide), shared("/var/tmp"),
                                     own(p.tmp + "/guest/.cache/thumbnails")};
     }},
    {"RelativeCacheHomeIsIgnored",
     [](const Places& p) {
         // A relative path is treated as if the variable were not set, so the place under the home
         // folder is used.
         return QMap<QString, QString>{{"HOME", p.home}, {"TMPDIR", p.tmp}, {"XDG_CACHE_HOME", "cache"}};
     },
     [](const Places& p) {
         return QList<CleanerFolder>{own(p.tmp), shared("/var/tmp"), own(p.home + "/.cache/thumbnails")};
     }},
    {"SameFolderTwiceIsGivenOnceAndShared",
     [](const Places& p) {
         // Two variables name one folder, once with a closing slash. It comes once, and the mark
         // "shared" wins although TMPDIR alone would have made it the user's own.
         return QMap<QString, QString>{
             {"HOME", p.home}, {"TMPDIR", p.tmp}, {"HARBEX_VAR_TMP", p.tmp + "/"}, {"XDG_CACHE_HOME", p.cache}};
     },
     [](const Places& p) {
         return QList<CleanerFolder>{shared(p.tmp), own(thumbnailsOf(p.cache))};
     }},
    {"SameFolderThroughALinkIsGivenOnce",
     [](const Places& p) {
         // The folders are compared by where they lead. The name that came first, the link, is the
         // one kept, and it takes over the mark "shared" from the second.
         return QMap<QString, QString>{
             {"HOME", p.home}, {"TMPDIR", p.tmpLink}, {"HARBEX_VAR_TMP", p.tmp}, {"XDG_CACHE_HOME", p.cache}};
     },
     [](const Places& p) {
         return QList<CleanerFolder>{shared(p.tmpLink), own(thumbnailsOf(p.cache))};
     }},
    {"RelativeTmpdirIsRefused",
     [](const Places& p) {
         return QMap<QString, QString>{{"HOME", p.home}, {"TMPDIR", "tmp"}, {"HARBEX_VAR_TMP", p.varTmp}};
     },
     [](const Places& p) {
         // Unlike a relative cache folder, this is not replaced by a default: the name is listed
         // as it was given, together with the reason.
         return QList<CleanerFolder>{refused("tmp", false, "not an absolute path"), shared(p.varTmp),
                                     own(p.home + "/.cache/thumbnails")};
     }},
    {"TmpdirHoldingTheHomeFolderIsRefused",
     [](const Places& p) {
         return QMap<QString, QString>{
             {"HOME", p.home}, {"TMPDIR", p.home + "/.."}, {"HARBEX_VAR_TMP", "/"}, {"XDG_CACHE_HOME", p.cache}};
     },
     [](const Places& p) {
         // The path with ".." is shown resolved, as the folder above the home folder. The root
         // folder keeps its mark "shared" while being refused.
         return QList<CleanerFolder>{refused(p.dir.path("home"), false, kRefusedWide), refused("/", true, kRefusedWide),
                                     own(thumbnailsOf(p.cache))};
     }},
    {"NoHomeLeavesTheThumbnailsOut",
     [](const Places& p) {
         return QMap<QString, QString>{{"TMPDIR", p.tmp}, {"HARBEX_VAR_TMP", p.varTmp}};
     },
     [](const Places& p) {
         // Without a home folder there is no real path to give, so the entry shows the usual place
         // with "~" and a reason for passing it over.
         return QList<CleanerFolder>{own(p.tmp), shared(p.varTmp),
                                     refused("~/.cache/thumbnails", false, "no home folder is set")};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CleanerFoldersTest, ::testing::ValuesIn(kFoldersCases), CaseName());

} // namespace
