// Verifying a list's backups: copy 1 of each item against its source, and
// the store itself; every kind of damage is reported, a clean store is not.

#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/verify/VerifyRun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace harbex {
namespace {

// Noon on the given day of March 2024. Fixed dates let the tests tell the generations apart:
// day(1) marks what stays the same throughout, day(2) and day(3) what a later run finds changed,
// day(9) an edit made after all the runs.
QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

// The accessors and copyName() are public because the lambdas in the Damage table are no members
// of the fixture and get it only as a VerifyFixture&; the protected fields would be out of their
// reach.
class VerifyFixture : public ::testing::Test {
public:
    test::TestDir& source() { return src; }
    QString store() const { return t.list.destination; }
    QString inStore(const QString& name) const { return store() + QLatin1Char('/') + name; }
    // Builds the stored name of copy n by putting the number between the first part and the
    // extension: ("note", 2, ".txt") gives note«0002».txt, and ("Docs", 1) gives Docs«0001». Two
    // fixed zeros stand before n padded to two digits, so the width of four holds up to 99.
    static QString copyName(const QString& first, int n, const QString& ext = QString())
    {
        return first + QChar(0x00AB) + QStringLiteral("00") + QString::number(n).rightJustified(2, QLatin1Char('0'))
            + QChar(0x00BB) + ext;
    }

protected:
    test::TestContext t;
    test::TestDir src;
    QString listPath;

    // Three generations of a folder, a file and a folder rule; the folder's
    // unchanged files shared between them.
    void SetUp() override
    {
        src.file("Mail/top.eml", "a message", day(1));
        src.file("Mail/old/archived.eml", "not in the rule's copy", day(1));
        src.file("Docs/sub/c.txt", "deep", day(1));
        src.link("Docs/link", "sub/c.txt");
        // Every entry dated long ago, links too, so that each run sees the
        // change of its generation by date alone.
        const struct timespec old[2] = {{0, UTIME_OMIT}, {time_t(test::epochOfWallClock(day(1))), 0}};
        // AT_SYMLINK_NOFOLLOW dates the link itself; without it the call would date sub/c.txt and
        // leave the link with the time of its making. UTIME_OMIT leaves the access time alone.
        ASSERT_EQ(::utimensat(AT_FDCWD, pathToBytes(src.path("Docs/link")).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        // Folders are dated after their entries are made, because adding an entry moves the
        // folder's own date to now.
        src.touch("Mail/old", day(1));
        src.touch("Mail", day(1));
        QByteArray list = "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\n";
        for (const char* item : {"Docs/", "note.txt", "Mail/*"})
            list += pathToBytes(src.path(QString::fromLatin1(item))) + "\r\n";
        // The list file lies beside the items, not inside one, so it is neither backed up nor
        // compared.
        listPath = src.file("list.hxl", list);
        // Each round changes a.txt and note.txt in text and date but not in length, while b.txt is
        // written again with the same bytes and date so that the copies can share it. Docs gets
        // its date last, after the writes in it. When the loop ends, the source is at generation
        // 3, which is what copy 1 holds.
        for (int g = 1; g <= 3; ++g) {
            src.file("Docs/a.txt", "generation " + QByteArray::number(g), day(g));
            src.file("Docs/b.txt", "the same in every generation", day(1));
            src.file("note.txt", "note " + QByteArray::number(g), day(g));
            src.touch("Docs/sub", day(1));
            src.touch("Docs", day(g));
            const RunResult r = BackupRun(t.ctx, t.progress, t.cancel).run({listPath, store(), 3});
            ASSERT_EQ(r.status, RunStatus::Ok) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
        }
        // Drops the lines of the backup runs, so that a test looking at the first or last line
        // sees the verify's own. The closings are not cleared, which is why tests look only at the
        // last of them.
        t.progress.lines.clear();
    }

    // Makes a new VerifyRun each time on the shared context, so one test can verify the same store
    // twice, in full and quick.
    VerifyResult verify(bool quick = false)
    {
        return VerifyRun(t.ctx, t.progress, t.cancel).run({listPath, store(), quick});
    }
};

// One way to spoil the source or the store after three good runs. An ASSERT that fails inside
// apply leaves only the lambda, not the test that called it.
struct Damage {
    const char* name;
    std::function<void(VerifyFixture&)> apply;
    QString reported; // part of the one difference it makes
    // False only where the damage shows in nothing but the file's bytes, since a quick verify
    // reads no contents.
    bool seenByQuick;
};

class VerifyDamage : public VerifyFixture, public ::testing::WithParamInterface<Damage> {};

// Each damage must give exactly one difference, so a case has to avoid side effects that would be
// reported as well. The quick verify can follow on the same store because the full one repairs
// nothing.
TEST_P(VerifyDamage, IsReportedWithStatusOne)
{
    const Damage& d = GetParam();
    d.apply(*this);
    const VerifyResult full = verify();
    EXPECT_EQ(full.status, RunStatus::ItemFailed);
    ASSERT_EQ(full.differences.size(), 1) << full.differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(full.differences[0].contains(d.reported)) << full.differences[0].toStdString();
    EXPECT_TRUE(t.progress.lines.contains(full.differences[0]));
    EXPECT_EQ(t.progress.closings.last(), QStringLiteral("Differences found: 1."));

    const VerifyResult quick = verify(true);
    EXPECT_EQ(quick.differences.size(), d.seenByQuick ? 1 : 0);
    EXPECT_EQ(quick.filesRead, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Verify, VerifyDamage,
    ::testing::Values(
        Damage{"changed_source_file", [](VerifyFixture& f) { f.source().file("Docs/a.txt", "edited", day(9)); },
               QStringLiteral("a.txt: the size differs"), true},
        Damage{"corrupted_stored_file",
               [](VerifyFixture& f) {
                   // Other bytes, the same size and date: only reading finds it.
                   const QString stored =
                       f.inStore(VerifyFixture::copyName(QStringLiteral("Docs"), 1)) + QStringLiteral("/b.txt");
                   // ReadWrite overwrites the first three bytes in place, where WriteOnly would
                   // cut the file to nothing: "the same" becomes "THE same" at equal length. The
                   // file also stays shared with the other copies, so no split is reported.
                   QFile file(stored);
                   ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                   file.write("THE");
                   file.close();
                   // Comes after close(), since writing out the buffered bytes would set a new
                   // date again.
                   f.source().touch(stored, day(1));
               },
               QStringLiteral("b.txt: the contents differ"), false},
        Damage{"missing_comment_file",
               [](VerifyFixture& f) {
                   ASSERT_TRUE(QFile::remove(
                       f.inStore(VerifyFixture::copyName(QStringLiteral("note"), 2, QStringLiteral(".txt.hxc")))));
               },
               QStringLiteral("note«0002».txt: the stored copy has no comment file"), true},
        Damage{"leftover",
               [](VerifyFixture& f) { ASSERT_TRUE(QDir().mkpath(f.inStore(QStringLiteral(".harbex-new-4242-1")))); },
               QStringLiteral(".harbex-new-4242-1: left over"), true},
        Damage{"gap_in_the_numbers",
               [](VerifyFixture& f) {
                   const QString second =
                       f.inStore(VerifyFixture::copyName(QStringLiteral("note"), 2, QStringLiteral(".txt")));
                   // The copy and its comment file go together, so that number 2 is gone
                   // altogether and the gap between 1 and 3 is all there is to report.
                   ASSERT_TRUE(QFile::remove(second));
                   ASSERT_TRUE(QFile::remove(second + QStringLiteral(".hxc")));
               },
               QStringLiteral("copy 2 is missing, copy 3 is there"), true},
        Damage{"shared_file_split",
               [](VerifyFixture& f) {
                   // The same bytes and date, but a file of its own: no longer shared.
                   const QString stored =
                       f.inStore(VerifyFixture::copyName(QStringLiteral("Docs"), 2)) + QStringLiteral("/b.txt");
                   // Removed first so that the next line makes a new file; writing into the old
                   // one would keep it shared with copy 1.
                   ASSERT_TRUE(QFile::remove(stored));
                   f.source().file(stored, "the same in every generation", day(1));
                   // A new file gets default permissions; taking over those of the source leaves
                   // the lost sharing as the only difference.
                   QFile::setPermissions(stored, QFile::permissions(f.source().path("Docs/b.txt")));
               },
               QStringLiteral("b.txt: no longer the same file as in copy 1"), true},
        Damage{"entry_only_in_the_copy",
               [](VerifyFixture& f) {
                   f.source().file(f.inStore(VerifyFixture::copyName(QStringLiteral("Docs"), 1))
                                       + QStringLiteral("/stray.txt"),
                                   "stray", day(1));
               },
               QStringLiteral("stray.txt: in the stored copy, no longer in the item"), true},
        Damage{"entry_only_in_the_source", [](VerifyFixture& f) { f.source().file("Docs/sub/new.txt", "new", day(1)); },
               QStringLiteral("new.txt: not in the stored copy"), true},
        Damage{"link_changed",
               [](VerifyFixture& f) {
                   test::TestDir& s = f.source();
                   ASSERT_TRUE(QFile::remove(s.path("Docs/link")));
                   // The new target need not exist: what counts is where the link points, not what
                   // it leads to.
                   s.link("Docs/link", "elsewhere");
               },
               QStringLiteral("link: the link points elsewhere than its stored copy"), true}),
    test::CaseName());

TEST_F(VerifyFixture, ACleanStoreHasNoDifferenceAndIsLeftAsFound)
{
    src.file(inStore(QStringLiteral("unrelated.txt")), "the user's own file in the store", day(1));
    // Hidden entries are listed too, because the program's own working names, such as
    // .harbex-lock, begin with a dot.
    const QStringList before = QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const VerifyResult r = verify();
    EXPECT_EQ(r.status, RunStatus::Ok) << r.differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.items, 3);
    // Neither the link nor archived.eml counts, and the files of copies 2 and 3 are not read
    // either.
    EXPECT_EQ(r.filesRead, 5); // a.txt, b.txt, c.txt, note.txt, top.eml
    EXPECT_EQ(t.progress.lines.last(),
              QStringLiteral("No differences: every item matches its stored copy, and the store is in order."));
    EXPECT_EQ(QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(VerifyFixture, ALeftoverStaysWhereItIs)
{
    const QString left = inStore(QStringLiteral(".harbex-old-4242-1"));
    src.file(left, "put aside by a run that was killed", day(1));
    EXPECT_EQ(verify().status, RunStatus::ItemFailed);
    EXPECT_TRUE(QFile::exists(left));
}

TEST_F(VerifyFixture, AFileThatCannotBeReadIsADifference)
{
    const QString stored = inStore(copyName(QStringLiteral("Docs"), 1)) + QStringLiteral("/a.txt");
    // Fails only the comparison of copy 1's a.txt; an empty FsError lets each other call go
    // through.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return qstrcmp(op, "sameContent") == 0 && path == stored ? FsError::fromErrno(EIO) : FsError{};
    };
    const VerifyResult r = verify();
    EXPECT_EQ(r.status, RunStatus::ItemFailed);
    ASSERT_EQ(r.differences.size(), 1);
    EXPECT_TRUE(r.differences[0].contains(QStringLiteral("a.txt: the stored copy cannot be read")));
}

TEST_F(VerifyFixture, AStopEndsTheVerifyWithStatusOne)
{
    // The stop is asked for from within the run, as its first "Verifying" line comes, so it meets
    // a verify already under way.
    t.progress.onLine = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("Verifying")))
            t.cancel.request(CancelRequest::Cause::TrayCancel);
    };
    const VerifyResult r = verify();
    EXPECT_TRUE(r.cancelled);
    // The status is the same as for differences found; only the cancelled flag and the closing
    // line tell the two apart.
    EXPECT_EQ(r.status, RunStatus::ItemFailed);
    EXPECT_EQ(t.progress.closings.last(), QStringLiteral("The verification was stopped before its end."));
}

TEST_F(VerifyFixture, TheStoreIsReadOnlyOnceNoOtherJobHoldsIt)
{
    // Another job works on the store; the verify waits, then reads it.
    auto held = t.fs.lockExclusive(inStore(QStringLiteral(".harbex-lock")), 0);
    ASSERT_TRUE(held.ok());
    // The verify tries for the lock again every few hundred milliseconds.
    int tries = 0;
    // Set after the test has taken its own lock, so that only the verify's tries count. The first
    // two find the store held; at the third the lock is let go, and that try or a later one gets
    // it.
    t.fs.failWhen = [&](const char* op, const QString&) {
        if (qstrcmp(op, "lock") == 0 && ++tries == 3)
            held.value.reset();
        return FsError{};
    };
    const VerifyResult r = verify();
    // The function refers to local variables of this test, while t lives on in the fixture until
    // after the test body.
    t.fs.failWhen = {};
    EXPECT_EQ(r.status, RunStatus::Ok);
    EXPECT_GE(tries, 3);
    EXPECT_TRUE(t.progress.lines.first().startsWith(QStringLiteral("Another backup run")));
}

TEST_F(VerifyFixture, AMissingDestinationMakesTheListUnusable)
{
    // With the whole store gone there is nothing to compare, so the status is Unusable and not
    // ItemFailed.
    ASSERT_TRUE(QDir(store()).removeRecursively());
    const VerifyResult r = verify();
    EXPECT_EQ(r.status, RunStatus::Unusable);
    EXPECT_TRUE(r.differences.first().contains(QStringLiteral("is not there")));
}

} // namespace
} // namespace harbex
