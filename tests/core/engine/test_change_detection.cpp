// Whether a run sees that an item changed since its copy 1: a table of the
// changes a folder meets in use, each made after a first run, and whether the
// second run stores a new generation or says that nothing changed.

#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/store/CommentFile.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

// Sets a last-modified time to the nanosecond, leaving the access time.
void setTime(const QString& path, qint64 sec, long nsec)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(sec);
    times[1].tv_nsec = nsec;
    ASSERT_EQ(::utimensat(AT_FDCWD, pathToBytes(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(pathToBytes(path).constData(), &st);
    return st;
}

// A folder item: two files, a sub-folder with a file, a link, and a folder
// whose name looks like a stored copy; every time is the first day.
class ChangeDetection : public ::testing::Test {
public:
    TestContext t;
    TestDir src;
    RunResult result;

    QString store() const { return t.list.destination; }
    QString item() const { return src.path("Docs") + QStringLiteral("/"); }
    QString copy(int n) const { return store() + QStringLiteral("/Docs«00%1»").arg(n, 2, 10, QLatin1Char('0')); }

    void SetUp() override
    {
        src.file("Docs/a.txt", "alpha", day(1));
        src.file("Docs/b.txt", "bravo", day(1));
        src.file("Docs/sub/c.txt", "charlie", day(1));
        src.link("Docs/link", QStringLiteral("a.txt"));
        src.file(QStringLiteral("Docs/Report«0001»/inside.txt"), "inside", day(1));
        for (const char* folder : {"Docs/sub", "Docs/Report«0001»", "Docs"})
            src.touch(QString::fromUtf8(folder), day(1));
        run();
        ASSERT_EQ(result.status, RunStatus::Ok);
        ASSERT_TRUE(src.exists(copy(1)));
        t.progress.lines.clear();
    }

    void run()
    {
        src.file("list.hxl",
                 "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 5\r\n" + pathToBytes(item()) + "\r\n");
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), 5});
    }
    bool reportedNoChange() const
    {
        return t.progress.lines.contains(QStringLiteral("No change since last backup for the path:"));
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(ChangeDetection&, TestDir&)> change;
    bool copied;
};

class SourceChange : public ChangeDetection, public ::testing::WithParamInterface<std::tuple<ChangeCase, bool>> {};

// Each change is either stored as a new generation, with copy 1 holding the
// new state and copy 2 the old one, or reported as no change, with no copy 2;
// alike where the source's file system tracks status changes (only entries
// whose status changed are looked at in the copy) and where it is not relied
// on (every entry of the copy is looked at).
TEST_P(SourceChange, IsCopiedOrReportedUnchanged)
{
    const ChangeCase& c = std::get<0>(GetParam());
    t.fs.statusTracked = std::get<1>(GetParam());
    c.change(*this, src);
    run();
    EXPECT_EQ(result.status, RunStatus::Ok);
    EXPECT_EQ(src.exists(copy(2)), c.copied) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(reportedNoChange(), !c.copied);
    if (c.copied) {
        EXPECT_EQ(src.read(copy(1) + "/a.txt"), src.read("Docs/a.txt"));
        EXPECT_EQ(src.read(copy(2) + "/a.txt"), "alpha");
        EXPECT_EQ(src.read(copy(1) + QStringLiteral("/Report«0001»/inside.txt")),
                  src.read(QStringLiteral("Docs/Report«0001»/inside.txt")));
    }
    // A second run finds the new generation unchanged.
    t.progress.lines.clear();
    run();
    EXPECT_TRUE(reportedNoChange()) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(src.exists(copy(3)), false);
}

// The same size and time, the content written anew: the change of status
// tells.
void sameSizeAndTime(ChangeDetection&, TestDir& src)
{
    const struct stat before = statOf(src.path("Docs/a.txt"));
    src.file("Docs/a.txt", "ALPHA");
    setTime(src.path("Docs/a.txt"), before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceChange,
    ::testing::Combine(::testing::Values(
        ChangeCase{"NothingChanged", [](ChangeDetection&, TestDir&) {}, false},
        ChangeCase{"OnlyRead", [](ChangeDetection&, TestDir& s) { EXPECT_EQ(s.read("Docs/a.txt"), "alpha"); }, false},
        ChangeCase{"SameSizeAndTimeNewContent", sameSizeAndTime, true},
        // The status changed, but what is stored is still what the file
        // holds: no new generation.
        ChangeCase{"WrittenAgainWithTheSameBytes",
                   [](ChangeDetection&, TestDir& s) {
                       const struct stat before = statOf(s.path("Docs/a.txt"));
                       s.file("Docs/a.txt", "alpha");
                       setTime(s.path("Docs/a.txt"), before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
                   },
                   false},
        ChangeCase{"SamePermissionsGivenAgain",
                   [](ChangeDetection&, TestDir& s) {
                       ::chmod(pathToBytes(s.path("Docs/a.txt")), statOf(s.path("Docs/a.txt")).st_mode & 07777);
                       ::chmod(pathToBytes(s.path("Docs")), statOf(s.path("Docs")).st_mode & 07777);
                   },
                   false},
        // What no test can see: the same size, time and status time. Copy 1
        // is made to have been read after the change (its comment's own
        // time), as when a clock was set back; like rsync's quick check,
        // the run then takes the file for unchanged.
        ChangeCase{"SameSizeTimeAndStatusTimeAreNotSeen",
                   [](ChangeDetection& f, TestDir& s) {
                       sameSizeAndTime(f, s);
                       const struct stat now = statOf(s.path("Docs/a.txt"));
                       setTime(store::commentPathOf(f.copy(1)), now.st_ctim.tv_sec + 1, 0);
                   },
                   false},
        ChangeCase{"PutBackWithAnOlderTime",
                   [](ChangeDetection&, TestDir& s) {
                       // cp -p of an older file of another size over it
                       s.file("older.txt", QByteArray(50000, 'o'), makeDate(2020, 1, 1));
                       ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                                   {QStringLiteral("-p"), s.path("older.txt"), s.path("Docs/a.txt")}),
                                 0);
                   },
                   true},
        ChangeCase{"AddedWithAnOldTime",
                   [](ChangeDetection&, TestDir& s) {
                       s.file("Docs/sub/camera.jpg", "jpeg", makeDate(2019, 5, 5));
                       s.touch("Docs/sub", day(1));
                   },
                   true},
        ChangeCase{"Removed", [](ChangeDetection&, TestDir& s) { ::unlink(pathToBytes(s.path("Docs/b.txt"))); }, true},
        ChangeCase{"Renamed",
                   [](ChangeDetection&, TestDir& s) {
                       ::rename(pathToBytes(s.path("Docs/b.txt")), pathToBytes(s.path("Docs/b2.txt")));
                   },
                   true},
        ChangeCase{"Chmod", [](ChangeDetection&, TestDir& s) { ::chmod(pathToBytes(s.path("Docs/a.txt")), 0600); },
                   true},
        ChangeCase{"LinkRetargeted",
                   [](ChangeDetection&, TestDir& s) {
                       const struct stat before = statOf(s.path("Docs/link"));
                       s.link("Docs/link2", QStringLiteral("b.txt"));
                       ::rename(pathToBytes(s.path("Docs/link2")), pathToBytes(s.path("Docs/link")));
                       setTime(s.path("Docs/link"), before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
                   },
                   true},
        ChangeCase{"SameSecondEdit",
                   [](ChangeDetection&, TestDir& s) {
                       const struct stat before = statOf(s.path("Docs/a.txt"));
                       s.file("Docs/a.txt", "Alpha");
                       setTime(s.path("Docs/a.txt"), before.st_mtim.tv_sec, before.st_mtim.tv_nsec + 1000);
                   },
                   true},
        ChangeCase{"EditInsideAStoredCopyLookingFolder",
                   [](ChangeDetection&, TestDir& s) {
                       const QString inside = s.path(QStringLiteral("Docs/Report«0001»/inside.txt"));
                       const struct stat before = statOf(inside);
                       s.file(QStringLiteral("Docs/Report«0001»/inside.txt"), "INSIDE");
                       setTime(inside, before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
                   },
                   true},
        ChangeCase{"ExtendedAttributeSet",
                   [](ChangeDetection&, TestDir& s) {
                       ASSERT_EQ(::setxattr(pathToBytes(s.path("Docs/b.txt")).constData(), "user.tag", "red", 3, 0), 0);
                   },
                   true}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ChangeCase, bool>>& p) {
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "" : "OnAnUntrackedFileSystem");
    });

// Only root may give a file to another user; the owner is kept, and compared,
// only then.
TEST_F(ChangeDetection, OwnerChangedAsRootIsCopied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to change a file's owner";
    ASSERT_EQ(::lchown(pathToBytes(src.path("Docs/sub/c.txt")).constData(), 4321, 4321), 0);
    run();
    EXPECT_TRUE(src.exists(copy(2)));
    EXPECT_EQ(statOf(copy(1) + "/sub/c.txt").st_uid, 4321u);
    EXPECT_EQ(statOf(copy(2) + "/sub/c.txt").st_uid, 0u);
}

} // namespace
} // namespace harbex
