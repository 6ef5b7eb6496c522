// Each run tries its destination out once: what it keeps of hard links,
// symbolic links, permissions, owners, extended attributes, access control
// lists and times. What it lacks is named once in the report, and sharing
// and the test for changes compare only what it keeps. Tried on the file
// system of the tests' temporary folder, on tmpfs and on exFAT through FUSE
// (both mounted for the test, which skips where the mount is refused).

#include "MountedVolume.h"
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/engine/DestinationProbe.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::MountedVolume;
using test::TestContext;
using test::TestDir;

QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat x {};
    struct stat y {};
    return ::lstat(pathToBytes(a).constData(), &x) == 0 && ::lstat(pathToBytes(b).constData(), &y) == 0
        && x.st_ino == y.st_ino && x.st_dev == y.st_dev;
}

QStringList probeLeftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".harbex-probe-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// --- What the probe concludes from the answers it gets ------------------------

struct AnswerCase {
    const char* name;
    const char* op; // the probe's operation that fails
    int error;
    std::function<bool(const StoreTraits&)> holds; // what the traits then say
};

class ProbeAnswers : public ::testing::TestWithParam<AnswerCase> {};

// A refusal (EPERM, ENOTSUP, ENOSYS) says the destination cannot do it; an
// I/O error says nothing, and the probe takes the destination to keep it.
TEST_P(ProbeAnswers, ReadRefusalsButNotFailures)
{
    const AnswerCase& c = GetParam();
    TestContext t;
    t.fs.failWhen = [&](const char* op, const QString&) {
        return std::strcmp(op, c.op) == 0 ? FsError::fromErrno(c.error) : FsError{};
    };
    const ProbeOutcome probe = probeDestination(t.fs, t.list.destination);
    EXPECT_FALSE(probe.failure);
    EXPECT_TRUE(c.holds(probe.traits));
    EXPECT_TRUE(probeLeftovers(t.list.destination).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeAnswers,
    ::testing::Values(
        AnswerCase{"NoHardLinks", "linkFile", EPERM, [](const StoreTraits& s) { return !s.hardLinks; }},
        AnswerCase{"HardLinkIoError", "linkFile", EIO, [](const StoreTraits& s) { return s.hardLinks; }},
        AnswerCase{"NoSymbolicLinks", "makeLink", ENOSYS, [](const StoreTraits& s) { return !s.symlinks; }},
        AnswerCase{"NoAttributes", "setExtendedAttribute", EOPNOTSUPP,
                   [](const StoreTraits& s) { return !s.extendedAttributes && !s.accessLists; }},
        AnswerCase{"AttributeIoError", "setExtendedAttribute", EIO,
                   [](const StoreTraits& s) { return s.extendedAttributes && s.accessLists; }},
        AnswerCase{"NoPermissions", "setPermissions", EPERM, [](const StoreTraits& s) { return !s.permissions; }},
        AnswerCase{"NoTimes", "setModified", EPERM, [](const StoreTraits& s) { return s.timeStepNs == 0; }}),
    test::CaseName());

TEST(Probe, DestinationThatCannotBeWrittenIsTakenToKeepEverything)
{
    TestContext t;
    t.fs.failWhen = [&](const char* op, const QString&) {
        return std::strcmp(op, "writeFile") == 0 ? FsError::fromErrno(EROFS) : FsError{};
    };
    const ProbeOutcome probe = probeDestination(t.fs, t.list.destination);
    EXPECT_EQ(probe.failure.code, EROFS);
    EXPECT_TRUE(probe.traits.hardLinks && probe.traits.permissions && probe.traits.extendedAttributes);
}

// The tests' own file system (ext4 here) keeps everything, times to the
// nanosecond; the report has nothing to say.
TEST(Probe, LocalFileSystemKeepsEverything)
{
    TestContext t;
    const ProbeOutcome probe = probeDestination(t.fs, t.list.destination);
    ASSERT_FALSE(probe.failure);
    EXPECT_EQ(lackingText(probe.traits, t.fs.givesFilesAway()), QStringList());
    EXPECT_TRUE(probe.traits.hardLinks && probe.traits.symlinks);
}

TEST(Probe, LackingTextNamesWhatIsMissing)
{
    StoreTraits exfat;
    exfat.hardLinks = exfat.symlinks = exfat.permissions = exfat.extendedAttributes = exfat.accessLists = false;
    exfat.timeStepNs = 2'000'000'000;
    EXPECT_EQ(lackingText(exfat, true),
              (QStringList{"hard links", "symbolic links", "permissions", "owners and groups", "extended attributes",
                           "access control lists", "modification times finer than 2 s"}));
    EXPECT_EQ(lackingText(exfat, false).size(), 6); // owners are no part of a user's copies
}

// --- Real destinations of other kinds ------------------------------------------

class MountedDestination : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    RunResult result;
    QString store;

    bool mount(MountedVolume& volume)
    {
        if (!volume.mounted())
            return false;
        store = volume.path() + QStringLiteral("/Backup");
        return QDir().mkpath(store);
    }
    void runDocs()
    {
        t.progress.lines.clear();
        src.file("list.hxl",
                 "BackupTo: " + pathToBytes(store) + "\r\nBackages: 3\r\n" + pathToBytes(src.path("Docs")) + "/\r\n");
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store, 3});
    }
    int count(const QString& part) const
    {
        return int(std::count_if(t.progress.lines.cbegin(), t.progress.lines.cend(),
                                 [&](const QString& l) { return l.contains(part); }));
    }
    QString copy(int n) const { return store + QStringLiteral("/Docs«00%1»").arg(n, 2, 10, QLatin1Char('0')); }
};

// tmpfs keeps hard links and times to the nanosecond; whether it keeps
// "user." attributes depends on the kernel: the probe finds out, and the
// copies hold the attribute exactly when it says so.
TEST_F(MountedDestination, TmpfsIsProbedNotAssumed)
{
    MountedVolume volume(MountedVolume::Kind::Tmpfs);
    if (!mount(volume))
        GTEST_SKIP() << volume.refusal().toStdString();
    const QString trial = store + QStringLiteral("/trial");
    src.file(trial, "x");
    const bool userAttributes = ::setxattr(pathToBytes(trial).constData(), "user.trial", "1", 1, 0) == 0;
    ::unlink(pathToBytes(trial).constData());

    const ProbeOutcome probe = probeDestination(t.fs, store);
    ASSERT_FALSE(probe.failure);
    EXPECT_TRUE(probe.traits.hardLinks && probe.traits.symlinks && probe.traits.permissions);
    EXPECT_EQ(probe.traits.timeStepNs, 1);
    EXPECT_EQ(probe.traits.extendedAttributes, userAttributes);

    src.file("Docs/tagged.txt", "tagged", day(1));
    ASSERT_EQ(::setxattr(pathToBytes(src.path("Docs/tagged.txt")).constData(), "user.tag", "blue", 4, 0), 0);
    src.file("Docs/changes.txt", "1", day(1));
    src.touch("Docs", day(1));
    runDocs();
    ASSERT_EQ(result.status, RunStatus::Ok);
    char value[16] = {};
    const bool stored = ::getxattr(pathToBytes(copy(1) + "/tagged.txt").constData(), "user.tag", value, 16) == 4;
    EXPECT_EQ(stored, userAttributes);
    EXPECT_EQ(count(QStringLiteral("cannot keep extended attributes")), userAttributes ? 0 : 1);

    runDocs();
    EXPECT_EQ(count(QStringLiteral("No change since last backup for the path:")), 1);
    src.file("Docs/changes.txt", "2", day(2));
    runDocs();
    EXPECT_TRUE(sameFile(copy(1) + "/tagged.txt", copy(2) + "/tagged.txt"));
}

// exFAT keeps no links, permissions, owners or attributes, and its times in
// steps: the report names all of it once per run, says that the copies cannot
// share their unchanged files, skips the link with a line; a run with
// nothing changed stores nothing, and one with a change a full copy.
TEST_F(MountedDestination, ExfatSaysWhatItCannotKeepAndMakesNoNeedlessCopies)
{
    MountedVolume volume(MountedVolume::Kind::Exfat);
    if (!mount(volume))
        GTEST_SKIP() << volume.refusal().toStdString();
    src.file("Docs/a.txt", "a1", day(1));
    src.file("Docs/b.txt", "stays", day(1));
    src.link("Docs/link", QStringLiteral("b.txt"));
    src.touch("Docs/link", day(1));
    src.touch("Docs", day(1));
    // The destination keeps its times, the comment's among them, in steps of
    // a second: the files written just now changed their status after the
    // moment the comment keeps, and are found the same by their bytes.
    runDocs();
    EXPECT_EQ(result.status, RunStatus::Ok) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("cannot keep hard links, symbolic links, permissions")), 1)
        << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("This destination cannot share unchanged files between copies")), 1);
    EXPECT_EQ(count(QStringLiteral("\tSkipped, the destination cannot keep symbolic links: ") + src.path("Docs/link")),
              1);
    EXPECT_EQ(src.read(copy(1) + "/a.txt"), "a1");
    EXPECT_TRUE(src.read(copy(1) + ".hxc").startsWith("Backed Files Date Last Modified:01/03/2024-12:00:00+"));

    for (int run = 1; run <= 3; ++run) {
        runDocs();
        EXPECT_EQ(count(QStringLiteral("No change since last backup for the path:")), 1)
            << t.progress.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(src.exists(copy(2)));
    }

    src.file("Docs/a.txt", "a2", day(2));
    runDocs();
    EXPECT_EQ(src.read(copy(1) + "/a.txt"), "a2");
    EXPECT_EQ(src.read(copy(2) + "/a.txt"), "a1");
    EXPECT_EQ(src.read(copy(1) + "/b.txt"), "stays");
    EXPECT_EQ(count(QStringLiteral("This destination cannot share unchanged files between copies")), 1);
    EXPECT_TRUE(probeLeftovers(store).isEmpty());
}

} // namespace
} // namespace harbex
