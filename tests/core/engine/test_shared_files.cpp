// Generations that share their unchanged files: a new copy of a folder gets
// hard links to the files of copy 1 that did not change, and nothing Harbex
// does afterwards (renumbering, deleting, restoring, copying again) changes
// what any generation holds. A copy also stops within a large file when a
// stop is asked for.

#include "StoreFixture.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/engine/ChangeTest.h"
#include "core/engine/ItemSurvey.h"
#include "core/engine/TreeCopy.h"
#include "core/restore/DeleteCopies.h"
#include "core/restore/RestoreCopy.h"
#include "core/restore/StoredItems.h"
#include "core/store/CommentFile.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::StoreSnapshot;
using test::TestContext;
using test::TestDir;

QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    if (::lstat(pathToBytes(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

bool sameFile(const QString& a, const QString& b)
{
    const struct stat x = statOf(a);
    const struct stat y = statOf(b);
    return x.st_ino != 0 && x.st_ino == y.st_ino && x.st_dev == y.st_dev;
}

void setNanoTime(const QString& path, qint64 sec, long nsec)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(sec);
    times[1].tv_nsec = nsec;
    ASSERT_EQ(::utimensat(AT_FDCWD, pathToBytes(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every stored file under a folder by its relative path: its bytes, its
// last-modified time and its permission bits, the things a generation holds.
QMap<QString, QByteArray> generationState(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const struct stat st = statOf(path);
        QByteArray state = QByteArray::number(qint64(st.st_mtim.tv_sec)) + "." + QByteArray::number(st.st_mtim.tv_nsec)
            + " " + QByteArray::number(st.st_mode, 8);
        if (S_ISREG(st.st_mode)) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            state += " " + f.readAll();
        }
        out.insert(path.mid(folder.size() + 1), state);
    }
    return out;
}

class SharedFiles : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    RunResult result;

    QString store() const { return t.list.destination; }
    QString copyOf(const QString& base, int n, int slot = 0) const
    {
        return store() + QLatin1Char('/') + base + QChar(0x00AB)
            + QString::number(slot).rightJustified(2, QLatin1Char('0'))
            + QString::number(n).rightJustified(2, QLatin1Char('0')) + QChar(0x00BB);
    }
    bool reportedPart(const QString& part) const
    {
        return std::any_of(t.progress.lines.cbegin(), t.progress.lines.cend(),
                           [&](const QString& l) { return l.contains(part); });
    }
    int reportedCount(const QString& part) const
    {
        return int(std::count_if(t.progress.lines.cbegin(), t.progress.lines.cend(),
                                 [&](const QString& l) { return l.contains(part); }));
    }

    void runList(const QStringList& items, int copies = 3)
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(store()) + "\r\nBackages: " + QByteArray::number(copies) + "\r\n";
        for (const QString& item : items)
            bytes += pathToBytes(item) + "\r\n";
        src.file("list.hxl", bytes);
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), copies});
    }

    // The folder Site: a file that stays, one that is probed, one that changes
    // with each generation g, and a sub-folder.
    // The files that stay are written once: a file written again, even with
    // the same bytes and time, changed its status, and is copied again.
    void writeSite(int g)
    {
        if (!src.exists("Site/stays.txt")) {
            src.file("Site/stays.txt", "the same in every generation", day(1));
            src.file("Site/sub/deep.txt", "deep and unchanged", day(1));
            src.touch("Site/sub", day(1));
        }
        src.file("Site/changes.txt", "generation " + QByteArray::number(g), day(g));
        src.touch("Site", day(g));
    }
    QString site() const { return src.path("Site") + QStringLiteral("/"); }
};

// --- Which files are shared --------------------------------------------------

struct ProbeCase {
    const char* name;
    std::function<void(const QString& probe)> change; // done to the probe between the two runs
    bool shared;
};

class ProbedFile : public SharedFiles, public ::testing::WithParamInterface<ProbeCase> {};

// A file is shared with the copy before exactly when its size, time (to the
// nanosecond), permission bits, owner and group are those of the stored
// file; the other files of the item are what made the item change.
TEST_P(ProbedFile, IsSharedOnlyWhenItsStateIsTheStoredOne)
{
    const ProbeCase& c = GetParam();
    writeSite(1);
    const QString probe = src.file("Site/probe.txt", "probe", day(1));
    ASSERT_EQ(::lsetxattr(pathToBytes(probe).constData(), "user.keep", "k", 1, 0), 0);
    setNanoTime(probe, test::epochOfWallClock(day(1)), 123456789);
    runList({site()});
    ASSERT_EQ(result.status, RunStatus::Ok);

    writeSite(2);
    c.change(probe);
    runList({site()});
    ASSERT_EQ(result.status, RunStatus::Ok);

    EXPECT_EQ(sameFile(copyOf("Site", 1) + "/probe.txt", copyOf("Site", 2) + "/probe.txt"), c.shared);
    EXPECT_TRUE(sameFile(copyOf("Site", 1) + "/stays.txt", copyOf("Site", 2) + "/stays.txt"));
    EXPECT_TRUE(sameFile(copyOf("Site", 1) + "/sub/deep.txt", copyOf("Site", 2) + "/sub/deep.txt"));
    EXPECT_FALSE(sameFile(copyOf("Site", 1) + "/changes.txt", copyOf("Site", 2) + "/changes.txt"));
    EXPECT_EQ(src.read(copyOf("Site", 1) + "/probe.txt"), src.read(probe));
    EXPECT_EQ(src.read(copyOf("Site", 1) + "/changes.txt"), "generation 2");
    EXPECT_EQ(src.read(copyOf("Site", 2) + "/changes.txt"), "generation 1");
    const struct stat stored = statOf(copyOf("Site", 1) + "/probe.txt");
    const struct stat now = statOf(probe);
    EXPECT_EQ(stored.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
    EXPECT_EQ(stored.st_mode, now.st_mode);
    // Folders keep their own times in the new copy too.
    EXPECT_EQ(qint64(statOf(copyOf("Site", 1)).st_mtim.tv_sec), test::epochOfWallClock(day(2)));
    EXPECT_EQ(qint64(statOf(copyOf("Site", 1) + "/sub").st_mtim.tv_sec), test::epochOfWallClock(day(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbedFile,
    ::testing::Values(
        ProbeCase{"Unchanged", [](const QString&) {}, true},
        ProbeCase{"SizeDiffers",
                  [](const QString& p) {
                      QFile f(p);
                      ASSERT_TRUE(f.open(QIODevice::Append));
                      f.write("!");
                      f.close();
                      setNanoTime(p, test::epochOfWallClock(day(1)), 123456789);
                  },
                  false},
        ProbeCase{"TimeDiffersInItsNanoseconds",
                  [](const QString& p) { setNanoTime(p, test::epochOfWallClock(day(1)), 123456790); }, false},
        ProbeCase{"ModeDiffers", [](const QString& p) { ASSERT_EQ(::chmod(pathToBytes(p).constData(), 0600), 0); },
                  false},
        ProbeCase{"WrittenAgainWithTheSameBytes",
                  [](const QString& p) {
                      QFile f(p);
                      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                      f.write("probe");
                      f.close();
                      setNanoTime(p, test::epochOfWallClock(day(1)), 123456789);
                  },
                  true},
        ProbeCase{"SameSizeAndTimeOtherBytes",
                  [](const QString& p) {
                      QFile f(p);
                      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                      f.write("PROBE");
                      f.close();
                      setNanoTime(p, test::epochOfWallClock(day(1)), 123456789);
                  },
                  false},
        ProbeCase{
            "AttributeAdded",
            [](const QString& p) { ASSERT_EQ(::lsetxattr(pathToBytes(p).constData(), "user.tag", "red", 3, 0), 0); },
            false},
        ProbeCase{"AttributeOfTheCopyBeforeSetAgain",
                  [](const QString& p) {
                      // Set before the first run too (see the fixture): the
                      // same value again changes the status, not what it holds.
                      ASSERT_EQ(::lsetxattr(pathToBytes(p).constData(), "user.keep", "k", 1, 0), 0);
                  },
                  true},
        ProbeCase{"SameBytesOtherTime",
                  [](const QString& p) { setNanoTime(p, test::epochOfWallClock(day(1)) - 1, 123456789); }, false}),
    test::CaseName());

// A file untouched since the copy before was read holds the attributes it
// held then, where its file system stamps every change with a later status
// time: they are not read again. Elsewhere they are compared (here they
// cannot be read, so the file is copied, not shared).
TEST_F(SharedFiles, AttributesOfAnUntouchedFileAreComparedOnlyWhereStatusChangesAreNotTracked)
{
    for (const bool tracked : {true, false}) {
        SCOPED_TRACE(tracked ? "tracked" : "not tracked");
        QDir(store()).removeRecursively();
        QDir().mkpath(store());
        t.fs.statusTracked = tracked;
        writeSite(1);
        runList({site()});
        ASSERT_EQ(result.status, RunStatus::Ok);
        const QString stays = src.path("Site/stays.txt");
        t.fs.failWhen = [&](const char* op, const QString& path) {
            return std::strcmp(op, "extendedAttributes") == 0 && path == stays ? FsError::fromErrno(EIO) : FsError{};
        };
        writeSite(2);
        runList({site()});
        t.fs.failWhen = {};
        ASSERT_EQ(result.status, RunStatus::Ok);
        EXPECT_EQ(sameFile(copyOf("Site", 1) + "/stays.txt", copyOf("Site", 2) + "/stays.txt"), tracked);
        EXPECT_TRUE(sameFile(copyOf("Site", 1) + "/sub/deep.txt", copyOf("Site", 2) + "/sub/deep.txt"));
    }
}

// A rule shares the files directly in its folder like a folder item does;
// its sub-folders are no part of it.
TEST_F(SharedFiles, RuleSharesTheFilesOfItsFolder)
{
    const QString rule = src.path("Site") + QStringLiteral("/*");
    writeSite(1);
    runList({rule});
    writeSite(2);
    runList({rule});
    ASSERT_EQ(result.status, RunStatus::Ok);
    EXPECT_TRUE(sameFile(copyOf("Site", 1) + "/stays.txt", copyOf("Site", 2) + "/stays.txt"));
    EXPECT_EQ(src.read(copyOf("Site", 1) + "/changes.txt"), "generation 2");
    EXPECT_EQ(src.read(copyOf("Site", 2) + "/changes.txt"), "generation 1");
    EXPECT_FALSE(src.exists(copyOf("Site", 1) + "/sub"));
}

// The owner and the group count too; only root can give a file to another.
TEST_F(SharedFiles, FileOfAnotherOwnerOrGroupIsCopied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to change a file's owner";
    writeSite(1);
    const QString owner = src.file("Site/owner.txt", "o", day(1));
    const QString group = src.file("Site/group.txt", "g", day(1));
    runList({site()});
    writeSite(2);
    ASSERT_EQ(::lchown(pathToBytes(owner).constData(), 4321, uid_t(-1)), 0);
    ASSERT_EQ(::lchown(pathToBytes(group).constData(), uid_t(-1), 4321), 0);
    runList({site()});
    EXPECT_FALSE(sameFile(copyOf("Site", 1) + "/owner.txt", copyOf("Site", 2) + "/owner.txt"));
    EXPECT_FALSE(sameFile(copyOf("Site", 1) + "/group.txt", copyOf("Site", 2) + "/group.txt"));
    EXPECT_TRUE(sameFile(copyOf("Site", 1) + "/stays.txt", copyOf("Site", 2) + "/stays.txt"));
}

// A file new in this generation is copied; a file removed since is absent
// from the new copy and still there in the old one; a file the copy before
// holds as a link, or under a link to a folder, is never shared.
TEST_F(SharedFiles, NewRemovedAndLinkedEntries)
{
    writeSite(1);
    src.file("Site/gone.txt", "removed later", day(1));
    src.file("Site/was-link.txt", "a file now", day(1));
    src.file("Site/under/x.txt", "x", day(1));
    src.touch("Site/under", day(1));
    runList({site()});
    ASSERT_EQ(result.status, RunStatus::Ok);

    // The copy before, changed behind Harbex's back: a file replaced by a
    // link to the source, a folder by a link to a folder outside the store.
    const QString before = copyOf("Site", 1);
    ASSERT_EQ(::unlink(pathToBytes(before + "/was-link.txt").constData()), 0);
    ASSERT_EQ(::symlink(pathToBytes(src.path("Site/was-link.txt")).constData(),
                        pathToBytes(before + "/was-link.txt").constData()),
              0);
    ASSERT_TRUE(QDir(before + "/under").removeRecursively());
    ASSERT_EQ(::symlink(pathToBytes(src.path("Site/under")).constData(), pathToBytes(before + "/under").constData()),
              0);

    writeSite(2);
    ASSERT_EQ(::unlink(pathToBytes(src.path("Site/gone.txt")).constData()), 0);
    src.file("Site/new.txt", "new in generation 2", day(1));
    src.touch("Site", day(2));
    runList({site()});
    ASSERT_EQ(result.status, RunStatus::Ok);

    const QString now = copyOf("Site", 1);
    EXPECT_FALSE(src.exists(now + "/gone.txt"));
    EXPECT_EQ(src.read(copyOf("Site", 2) + "/gone.txt"), "removed later");
    EXPECT_EQ(src.read(now + "/new.txt"), "new in generation 2");
    EXPECT_EQ(statOf(now + "/new.txt").st_nlink, 1u);
    EXPECT_TRUE(S_ISREG(statOf(now + "/was-link.txt").st_mode));
    EXPECT_EQ(statOf(now + "/was-link.txt").st_nlink, 1u);
    EXPECT_FALSE(sameFile(now + "/under/x.txt", src.path("Site/under/x.txt")));
    EXPECT_EQ(statOf(src.path("Site/under/x.txt")).st_nlink, 1u); // nothing outside the store is linked
    EXPECT_TRUE(sameFile(now + "/stays.txt", copyOf("Site", 2) + "/stays.txt"));
}

// The first generation has nothing to share; an item of the same name from
// another folder has a slot of its own and never shares with the first one,
// however alike their files are.
TEST_F(SharedFiles, FirstGenerationAndAnotherSlotShareNothing)
{
    writeSite(1);
    runList({site()});
    const struct stat first = statOf(copyOf("Site", 1) + "/stays.txt");
    EXPECT_EQ(first.st_nlink, 1u);

    src.folder("other");
    ASSERT_TRUE(test::copyFolder(src.path("Site"), src.path("other/Site"))); // times, modes and bytes alike
    runList({site(), src.path("other/Site") + "/"});
    ASSERT_EQ(result.status, RunStatus::Ok);
    EXPECT_EQ(src.read(copyOf("Site", 1, 1) + "/stays.txt"), "the same in every generation");
    EXPECT_FALSE(sameFile(copyOf("Site", 1, 1) + "/stays.txt", copyOf("Site", 1) + "/stays.txt"));
    EXPECT_EQ(statOf(copyOf("Site", 1) + "/stays.txt").st_nlink, 1u);
}

TEST_F(SharedFiles, SettingOffGivesPlainCopies)
{
    t.settings.values.insert(QStringLiteral("ShareUnchangedFiles"), QStringLiteral("0"));
    writeSite(1);
    runList({site()});
    writeSite(2);
    runList({site()});
    ASSERT_EQ(result.status, RunStatus::Ok);
    EXPECT_EQ(src.read(copyOf("Site", 2) + "/stays.txt"), "the same in every generation");
    EXPECT_FALSE(sameFile(copyOf("Site", 1) + "/stays.txt", copyOf("Site", 2) + "/stays.txt"));
    EXPECT_EQ(statOf(copyOf("Site", 1) + "/stays.txt").st_nlink, 1u);
}

// The space a new copy needs counts only what it will write: the free-space
// check of a run asks for the changed files, not for the whole folder.
TEST_F(SharedFiles, SpaceNeededCountsOnlyTheFilesNotShared)
{
    writeSite(1);
    runList({site()});
    writeSite(12); // "generation 12": one byte more than "generation 1"
    const QString root = src.path("Site");
    const ItemSurvey all = surveyItem(t.fs, root, true, {}, {});
    EXPECT_EQ(all.bytesToCopy,
              qint64(QByteArray("the same in every generation").size() + QByteArray("deep and unchanged").size()
                     + QByteArray("generation 12").size()));
    EXPECT_EQ(all.bytes, all.bytesToCopy);
    EXPECT_EQ(all.files, 3);
    const std::optional<BaselineCopy> first = baselineAt(t.fs, copyOf("Site", 1), StoreTraits{});
    ASSERT_TRUE(first);
    // Looked up in the copy before alone, and beside the test for changes
    // against it (which vouches for the folders it found unchanged).
    for (const SurveyBaselines& with : {SurveyBaselines{nullptr, &*first}, SurveyBaselines{&*first, &*first}}) {
        EXPECT_EQ(surveyItem(t.fs, root, true, {}, with).bytesToCopy, qint64(QByteArray("generation 12").size()));
        EXPECT_EQ(surveyItem(t.fs, root, false, {}, with).bytesToCopy, qint64(QByteArray("generation 12").size()));
    }
    EXPECT_FALSE(baselineAt(t.fs, copyOf("Site", 9), StoreTraits{})); // no such copy
}

// --- A destination that refuses hard links ------------------------------------

struct RefusalCase {
    const char* name;
    int error;
};

class RefusedLinks : public SharedFiles, public ::testing::WithParamInterface<RefusalCase> {};

// The file is copied, the run goes on and goes through, and the report says
// once per run that the destination cannot share, however many files and
// items met the refusal.
TEST_P(RefusedLinks, GiveCopiesAndOneReportLinePerRun)
{
    writeSite(1);
    src.file("Mail/inbox.txt", "mail", day(1));
    src.touch("Mail", day(1));
    const QStringList items{site(), src.path("Mail") + "/*"};
    runList(items);
    t.fs.failWhen = [&](const char* op, const QString&) {
        return std::strcmp(op, "linkFile") == 0 ? FsError::fromErrno(GetParam().error) : FsError{};
    };
    const QString line = QStringLiteral(
                             "\tThis destination cannot share unchanged files between copies, so they are "
                             "copied whole: ")
        + store() + QStringLiteral(" - ") + FsError::fromErrno(GetParam().error).text;
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        t.progress.lines.clear();
        writeSite(run);
        src.file("Mail/inbox.txt", "mail " + QByteArray::number(run), day(run));
        src.file("Mail/kept.txt", "kept", day(1));
        src.touch("Mail", day(run));
        runList(items);
        EXPECT_EQ(result.status, RunStatus::Ok);
        EXPECT_EQ(t.progress.lines.count(line), 1) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(t.progress.closings.back(), QStringLiteral("Done"));
        EXPECT_EQ(src.read(copyOf("Site", 1) + "/stays.txt"), "the same in every generation");
        EXPECT_EQ(src.read(copyOf("Site", 1) + "/sub/deep.txt"), "deep and unchanged");
        EXPECT_EQ(statOf(copyOf("Site", 1) + "/stays.txt").st_nlink, 1u);
        EXPECT_EQ(src.read(copyOf("Site", 2) + "/stays.txt"), "the same in every generation");
    }
    EXPECT_EQ(src.read(copyOf("Mail", 1) + "/kept.txt"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedLinks,
                         ::testing::Values(RefusalCase{"NotPermitted", EPERM}, RefusalCase{"NotSupported", EOPNOTSUPP},
                                           RefusalCase{"OtherFileSystem", EXDEV}, RefusalCase{"TooManyLinks", EMLINK}),
                         test::CaseName());

// Any other failure of a link is no refusal of the destination: the file is
// copied, and the report says nothing about sharing.
TEST_F(SharedFiles, OtherLinkFailureCopiesQuietly)
{
    writeSite(1);
    runList({site()});
    t.fs.failWhen = [&](const char* op, const QString&) {
        return std::strcmp(op, "linkFile") == 0 ? FsError::fromErrno(EACCES) : FsError{};
    };
    writeSite(2);
    runList({site()});
    EXPECT_EQ(result.status, RunStatus::Ok);
    EXPECT_FALSE(reportedPart(QStringLiteral("cannot share")));
    EXPECT_EQ(src.read(copyOf("Site", 1) + "/stays.txt"), "the same in every generation");
}

// --- Generations keep what they hold ------------------------------------------

// Six generations with five kept: the unchanged files are one stored file
// shared by every generation; the renumbering moves them all, the run drops
// the oldest, a deletion removes another, and every generation left holds
// exactly what it held when it was made.
TEST_F(SharedFiles, LinksSurviveTheRenumberingAndTheDeletionOfTheOldest)
{
    QList<QMap<QString, QByteArray>> made; // generation g's state as made, g = 1..6
    for (int g = 1; g <= 6; ++g) {
        writeSite(g);
        runList({site()}, 5);
        ASSERT_EQ(result.status, RunStatus::Ok);
        made.append(generationState(copyOf("Site", 1)));
        // Every generation still there holds what it held when made.
        for (int n = 1; n <= qMin(g, 5); ++n)
            EXPECT_EQ(generationState(copyOf("Site", n)), made.at(g - n)) << "generation " << g << ", copy " << n;
    }
    EXPECT_FALSE(src.exists(copyOf("Site", 6)));
    EXPECT_EQ(statOf(copyOf("Site", 1) + "/stays.txt").st_nlink, 5u);
    for (int n = 2; n <= 5; ++n)
        EXPECT_TRUE(sameFile(copyOf("Site", 1) + "/stays.txt", copyOf("Site", n) + "/stays.txt")) << n;

    // The oldest deleted from the restore lists: the others keep the file.
    const QList<restore::StoredItem> items = restore::listStoredItems(t.fs, store()).value;
    ASSERT_EQ(items.size(), 1);
    const QList<restore::StoredCopy> copies = restore::listCopies(t.fs, store(), items.at(0)).value;
    ASSERT_EQ(copies.size(), 5);
    const restore::DeleteResult deleted =
        restore::CopyDeletion(t.ctx, t.progress, t.cancel).deleteCopy(&items.at(0), &copies.at(4), false);
    EXPECT_EQ(deleted.deleted, QStringList{copyOf("Site", 5)});
    EXPECT_EQ(statOf(copyOf("Site", 1) + "/stays.txt").st_nlink, 4u);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(generationState(copyOf("Site", n)), made.at(6 - n)) << "copy " << n;
}

// A restore copies out, never links: the restored files are the user's own,
// and changing them, or restoring again, changes no generation. The safety
// copy of the present state shares what is unchanged and holds what it was.
TEST_F(SharedFiles, RestoredFilesAreIndependentOfTheStore)
{
    for (int g = 1; g <= 2; ++g) {
        writeSite(g);
        runList({site()});
    }
    writeSite(3); // the present state differs from both copies
    const StoreSnapshot before = test::snapshotTree(store());
    QMap<QString, QByteArray> generations[2] = {generationState(copyOf("Site", 1)), generationState(copyOf("Site", 2))};

    const QList<restore::StoredItem> items = restore::listStoredItems(t.fs, store()).value;
    ASSERT_EQ(items.size(), 1);
    const QList<restore::StoredCopy> copies = restore::listCopies(t.fs, store(), items.at(0)).value;
    ASSERT_EQ(copies.size(), 2);
    const restore::RestoreResult restored =
        restore::RestoreJob(t.ctx, t.progress, t.cancel)
            .run({store(), &items.at(0), &copies.at(1), copies, false}); // N02, to where it came from
    ASSERT_EQ(restored.status, restore::RestoreResult::Status::Restored);
    EXPECT_EQ(src.read("Site/changes.txt"), "generation 1");

    // Every restored file is a file of its own.
    QDirIterator it(src.path("Site"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_EQ(statOf(path).st_nlink, 1u) << path.toStdString();
    }
    QFile changed(src.path("Site/stays.txt"));
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write(" - changed after the restore");
    changed.close();
    src.file("Site/sub/deep.txt", "overwritten in place", day(1));

    EXPECT_EQ(generationState(copyOf("Site", 1)), generations[0]);
    EXPECT_EQ(generationState(copyOf("Site", 2)), generations[1]);
    // The safety copy holds the state before the restore, generation 3.
    ASSERT_FALSE(restored.safetyCopy.isEmpty());
    EXPECT_EQ(src.read(restored.safetyCopy + "/changes.txt"), "generation 3");
    EXPECT_EQ(src.read(restored.safetyCopy + "/stays.txt"), "the same in every generation");
    const StoreSnapshot after = test::snapshotTree(store());
    for (auto entry = before.constBegin(); entry != before.constEnd(); ++entry)
        EXPECT_EQ(after.value(entry.key()), entry.value()) << entry.key().toStdString();

    // A new generation after all that: the older ones are as they were.
    writeSite(4);
    runList({site()});
    EXPECT_EQ(generationState(copyOf("Site", 2)), generations[0]);
    EXPECT_EQ(generationState(copyOf("Site", 3)), generations[1]);
}

// A restore over a folder whose sub-folder is a link into the store (made
// by hand, or by a program) never writes through it: under the item's own
// name and under a name the user typed alike, the stored generations stay
// as they were, and the folder in the link's place is reported.
struct LinkedTargetCase {
    const char* name;
    bool typedName;
};

class LinkedTarget : public SharedFiles, public ::testing::WithParamInterface<LinkedTargetCase> {};

TEST_P(LinkedTarget, RestoreNeverWritesThroughALinkIntoTheStore)
{
    for (int g = 1; g <= 2; ++g) {
        writeSite(g);
        runList({site()});
    }
    const QMap<QString, QByteArray> generations[2] = {generationState(copyOf("Site", 1)),
                                                      generationState(copyOf("Site", 2))};
    const QString target = GetParam().typedName ? src.path("Other") : src.path("Site");
    src.folder(target);
    ASSERT_TRUE(QDir(target + "/sub").removeRecursively());
    ASSERT_EQ(::symlink(pathToBytes(copyOf("Site", 1) + "/sub").constData(), pathToBytes(target + "/sub").constData()),
              0);
    if (GetParam().typedName) {
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.paths = {target};
        t.dialogs.fileAnswers.push_back(chosen);
    }
    const QList<restore::StoredItem> items = restore::listStoredItems(t.fs, store()).value;
    ASSERT_EQ(items.size(), 1);
    const QList<restore::StoredCopy> copies = restore::listCopies(t.fs, store(), items.at(0)).value;
    const restore::RestoreResult r = restore::RestoreJob(t.ctx, t.progress, t.cancel)
                                         .run({store(), &items.at(0), &copies.at(1), copies, GetParam().typedName});
    EXPECT_EQ(r.status, restore::RestoreResult::Status::Failed);
    EXPECT_EQ(src.read(target + "/changes.txt"), "generation 1"); // the rest is written
    EXPECT_EQ(generationState(copyOf("Site", 1)), generations[0]);
    EXPECT_EQ(generationState(copyOf("Site", 2)), generations[1]);
    EXPECT_FALSE(t.dialogs.texts().filter(FsError::fromErrno(EEXIST).text).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, LinkedTarget,
                         ::testing::Values(LinkedTargetCase{"ItemsOwnName", false},
                                           LinkedTargetCase{"TypedName", true}),
                         test::CaseName());

// --- Nothing writes into an existing file --------------------------------------

// A copy onto a name that shares its file with another name replaces the
// name; the other keeps its bytes, time and mode. So does a copy stopped
// between its chunks, which leaves nothing of itself.
TEST(FileSystemSharing, CopyNeverWritesIntoAnExistingFile)
{
    TestDir d;
    PosixFileSystem fs;
    const QString stored = d.file("stored", "stored bytes", day(1));
    ASSERT_FALSE(fs.linkFile(stored, d.path("second")));
    EXPECT_TRUE(sameFile(stored, d.path("second")));
    const QMap<QString, QByteArray> was = generationState(d.path());
    d.file("source", QByteArray(20 << 20, 'n'), day(2));
    // Written beside, the target stays as it was; written in place, the name
    // is replaced, and a copy that stops leaves nothing there.
    const struct {
        FileSystem::Replace replace;
        QStringList names;
    } stops[] = {{FileSystem::Replace::Atomically, {"second", "source", "stored"}},
                 {FileSystem::Replace::InPlace, {"source", "stored"}}};
    for (const auto& stop : stops) {
        int chunks = 0;
        EXPECT_EQ(fs.copyFile(d.path("source"), d.path("second"), stop.replace,
                              [&] {
                                  ++chunks;
                                  return false;
                              })
                      .code,
                  ECANCELED);
        EXPECT_EQ(chunks, 1);
        EXPECT_EQ(d.names(), stop.names); // no partial file left
        EXPECT_EQ(d.read("stored"), "stored bytes");
    }
    ASSERT_FALSE(fs.linkFile(stored, d.path("second")));
    ASSERT_FALSE(fs.copyFile(d.path("source"), d.path("second"), FileSystem::Replace::InPlace, {}));
    EXPECT_EQ(d.read("stored"), "stored bytes");
    EXPECT_EQ(statOf(stored).st_nlink, 1u);
    EXPECT_EQ(d.read("second").size(), 20 << 20);
    QMap<QString, QByteArray> now = generationState(d.path());
    EXPECT_EQ(now.value("stored"), was.value("stored"));
    EXPECT_EQ(fs.linkFile(stored, d.path("second")).code, EEXIST); // a link never replaces anything
}

// --- A stop within a large file ------------------------------------------------

struct LargeFileCase {
    const char* name;
    bool folder; // the large file inside a folder item, or the item itself
    CancelRequest::Cause cause;
};

class LargeFileCancel : public SharedFiles, public ::testing::WithParamInterface<LargeFileCase> {};

// A stop of every cause (the busy dialog's "Close", "Cancel" or "Exit" in
// the tray menu) while a 4 GiB file is being copied: the copy stops at the
// next chunk, the partial copy goes, the store is as it was, and the run
// ends with status 1 and a closing line that says it was stopped. The file
// is sparse, with data every 16 MiB, so little of it is ever written.
TEST_P(LargeFileCancel, StopsAtTheNextChunkAndLeavesTheStoreAsItWas)
{
    const QString big = src.path(GetParam().folder ? "Big/large.bin" : "large.bin");
    src.file(big, "start", day(1));
    {
        const int fd = ::open(pathToBytes(big).constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        for (off_t at = off_t(16) << 20; at < (off_t(4) << 30); at += off_t(16) << 20)
            ASSERT_EQ(::pwrite(fd, "data", 4, at), 4);
        ASSERT_EQ(::ftruncate(fd, off_t(4) << 30), 0);
        ::close(fd);
    }
    src.touch(big, day(1));
    if (GetParam().folder)
        src.touch("Big", day(1));
    const QString item = GetParam().folder ? src.path("Big") + "/" : big;
    runList({src.file("small.txt", "small", day(1))});
    const StoreSnapshot before = test::snapshotTree(store());
    t.progress.lines.clear();

    // The chunks of the large file as they are copied (on whichever thread
    // copies it); the stop once the first one is there.
    std::atomic<int> chunks{0};
    int chunksAtStop = -1;
    t.fs.betweenChunks = [&](const QString& from) {
        if (from != big)
            return;
        if (++chunks == 1) {
            chunksAtStop = 1;
            t.cancel.request(GetParam().cause);
        }
    };
    runList({item});
    t.fs.betweenChunks = {};
    ASSERT_GT(chunksAtStop, 0);
    EXPECT_LE(chunks.load() - chunksAtStop, 1); // of 256: stopped at the next chunk
    EXPECT_EQ(test::snapshotTree(store()), before);
    EXPECT_FALSE(reportedPart(QStringLiteral("\tDone.")));
    EXPECT_TRUE(t.dialogs.texts().filter(FsError::fromErrno(ECANCELED).text).isEmpty()); // a stop is no failure
    EXPECT_EQ(result.status, RunStatus::ItemFailed);
    EXPECT_EQ(t.progress.closings.back(),
              QStringLiteral("The run was stopped before its end; the copy it was making was removed."));
}

INSTANTIATE_TEST_SUITE_P(Items, LargeFileCancel,
                         ::testing::Values(LargeFileCase{"FileItemClosed", false, CancelRequest::Cause::ProgressClosed},
                                           LargeFileCase{"FileItemTrayCancel", false, CancelRequest::Cause::TrayCancel},
                                           LargeFileCase{"FileItemTrayExit", false, CancelRequest::Cause::ProgramExit},
                                           LargeFileCase{"InAFolderClosed", true, CancelRequest::Cause::ProgressClosed},
                                           LargeFileCase{"InAFolderTrayCancel", true, CancelRequest::Cause::TrayCancel},
                                           LargeFileCase{"InAFolderTrayExit", true, CancelRequest::Cause::ProgramExit}),
                         test::CaseName());

// A restore stopped within a large file leaves the target as it was. The
// present state is listed (copy 2), so the extraction is the only copy made.
TEST_F(SharedFiles, RestoreStoppedWithinALargeFileLeavesTheTarget)
{
    const QString docs = src.folder("docs");
    const QString large = store() + "/large" + QChar(0x00AB) + "0001" + QChar(0x00BB) + ".bin";
    const QString mine = store() + "/large" + QChar(0x00AB) + "0002" + QChar(0x00BB) + ".bin";
    src.file(large, "stored", day(1));
    ASSERT_EQ(::truncate(pathToBytes(large).constData(), off_t(4) << 30), 0);
    src.touch(large, day(1));
    ASSERT_FALSE(store::writeComment(t.fs, large, store::commentLine(day(1), docs)));
    src.file(mine, "mine now", day(2));
    ASSERT_FALSE(store::writeComment(t.fs, mine, store::commentLine(day(2), docs)));
    src.file("docs/large.bin", "mine now", day(2));

    const QList<restore::StoredItem> items = restore::listStoredItems(t.fs, store()).value;
    ASSERT_EQ(items.size(), 1);
    const QList<restore::StoredCopy> copies = restore::listCopies(t.fs, store(), items.at(0)).value;
    ASSERT_EQ(copies.size(), 2);
    // "Close" once the first chunk of the large file is written.
    int chunks = 0;
    t.fs.betweenChunks = [&](const QString& from) {
        if (from == large && ++chunks == 1)
            t.cancel.request(CancelRequest::Cause::ProgressClosed);
    };
    const restore::RestoreResult r =
        restore::RestoreJob(t.ctx, t.progress, t.cancel).run({store(), &items.at(0), &copies.at(0), copies, false});
    t.fs.betweenChunks = {};
    EXPECT_EQ(r.status, restore::RestoreResult::Status::Cancelled);
    EXPECT_LE(chunks, 2); // of 512: stopped at the next chunk
    EXPECT_TRUE(r.safetyCopy.isEmpty());
    EXPECT_EQ(src.read("docs/large.bin"), "mine now");
    EXPECT_EQ(src.names("docs"), QStringList{"large.bin"}); // no temporary file beside it
}

} // namespace
} // namespace harbex
