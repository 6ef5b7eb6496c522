// Restores of single files and sub-folders of a folder copy keep every rule
// of a whole restore: the question (with what it replaces and adds), a
// safety copy of what is replaced, nothing written through a link or
// outside its place, the store's lock.

#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/restore/RestoreParts.h"
#include "core/runtime/CancelRequest.h"
#include "core/store/CommentFile.h"
#include "core/util/FileTree.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace harbex {
namespace {

using restore::PartsRequest;
using restore::PartsRestoreJob;
using restore::PartsResult;
using test::day;
using Status = PartsResult::Status;

// Every file under a folder with its content, links as "->target".
QMap<QString, QByteArray> contentsOf(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = path.mid(root.size() + 1);
        if (info.isSymLink())
            out.insert(rel, "->" + info.symLinkTarget().toUtf8());
        else if (info.isFile()) {
            QFile file(path);
            out.insert(rel, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
        } else
            out.insert(rel + "/", {});
    }
    return out;
}

class PartsTest : public test::StoreFixture {
public:
    // For the arrangements of the case tables.
    using StoreFixture::src;
    using StoreFixture::store;
    using StoreFixture::t;
    QString site = docs + "/Site";
    QString out = src.folder("out");

    // Site from docs: copy 1 and copy 2 in the store; the present Site, and
    // a folder "out" that already holds some of the names.
    void SetUp() override
    {
        store.folderCopy("Site«0001»", {{"a.txt", "v1-a"}, {"sub/b.txt", "v1-b"}, {"sub/c.txt", "v1-c"}}, day(2), docs);
        store.folderCopy("Site«0002»", {{"a.txt", "v2-a"}, {"sub/b.txt", "v2-b"}}, day(1), docs);
        src.file(site + "/a.txt", "mine-a", day(9));
        src.file(site + "/sub/b.txt", "mine-b", day(9));
        src.file(site + "/sub/extra.txt", "extra", day(9));
        src.file(out + "/b.txt", "out-b", day(8));
        src.file(out + "/sub/b.txt", "out-sub-b", day(8));
        list();
        ASSERT_EQ(items.size(), 1);
        ASSERT_EQ(copies.size(), 2);
    }

    PartsResult restoreParts(const QStringList& parts, const QString& toFolder = QString(), int copy = 0)
    {
        PartsRequest request{store.store(), items.at(0), copies.at(copy), copies, parts, toFolder};
        return PartsRestoreJob(t.ctx, t.progress, t.cancel).run(request);
    }

    QStringList safetyCopies() const
    {
        QStringList names = store.names().filter(QString(QChar(0x00AB)) + "00");
        names.removeIf([](const QString& n) { return n.endsWith(".hxc") || n.startsWith("Site«000"); });
        return names;
    }
};

struct PartCase {
    const char* name;
    QStringList parts;
    bool toOut; // to the folder "out" rather than where they came from
    int replaced;
    int added;
    QMap<QString, QByteArray> written; // under the place restored to: what it holds afterwards
    const char* safetyCopy;            // its name in the store, "" for none
    QMap<QString, QByteArray> kept;    // what the safety copy holds
};

class PartRestore : public PartsTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartRestore, WritesThePartsAndKeepsWhatTheyReplace)
{
    const PartCase& c = GetParam();
    const QString place = c.toOut ? out : site;
    const QMap<QString, QByteArray> otherSide = contentsOf(c.toOut ? site : out);

    const PartsResult r = restoreParts(c.parts, c.toOut ? out : QString());
    EXPECT_EQ(r.status, Status::Restored) << r.refusal.toStdString();
    EXPECT_EQ(r.counts.replaced, c.replaced);
    EXPECT_EQ(r.counts.added, c.added);
    const QMap<QString, QByteArray> now = contentsOf(place);
    for (auto it = c.written.cbegin(); it != c.written.cend(); ++it)
        EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(contentsOf(c.toOut ? site : out), otherSide); // the other place is untouched

    // The question comes only when something is replaced, and says how much.
    if (c.replaced > 0) {
        ASSERT_EQ(t.dialogs.messages.size(), 1);
        EXPECT_EQ(t.dialogs.messages.at(0).buttons, MsgButtons::YesNo);
        EXPECT_EQ(t.dialogs.messages.at(0).text, PartsRestoreJob::questionText(place, {c.replaced, c.added, {}}));
        EXPECT_TRUE(t.dialogs.messages.at(0).text.contains("Files replaced: " + QString::number(c.replaced)));
    } else {
        EXPECT_TRUE(t.dialogs.messages.isEmpty());
    }
    const QString safety = QString::fromUtf8(c.safetyCopy);
    if (safety.isEmpty()) {
        EXPECT_TRUE(r.safetyCopies.isEmpty());
        EXPECT_TRUE(safetyCopies().isEmpty());
        return;
    }
    EXPECT_EQ(r.safetyCopies, QStringList{store.inStore(safety)});
    EXPECT_EQ(safetyCopies(), QStringList{safety});
    const QString kept = store.inStore(safety);
    if (c.kept.size() == 1 && c.kept.firstKey().isEmpty())
        EXPECT_EQ(src.read(kept), c.kept.first());
    else
        EXPECT_EQ(contentsOf(kept), c.kept);
    const QString recordedFolder = path::parentPath(joinPath(place, c.parts.front()));
    EXPECT_EQ(store::recordedFolder(t.fs, kept).value, c.toOut ? out : recordedFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartRestore,
    ::testing::Values(
        PartCase{"OneFileWhereItCameFrom",
                 {"sub/b.txt"},
                 false,
                 1,
                 0,
                 {{"sub/b.txt", "v1-b"}, {"a.txt", "mine-a"}, {"sub/extra.txt", "extra"}},
                 "b«0021».txt",
                 {{"", "mine-b"}}},
        PartCase{"OneSubFolderWhereItCameFrom",
                 {"sub/"},
                 false,
                 1,
                 1,
                 {{"sub/b.txt", "v1-b"}, {"sub/c.txt", "v1-c"}, {"sub/extra.txt", "extra"}, {"a.txt", "mine-a"}},
                 "sub«0021»",
                 {{"b.txt", "mine-b"}, {"extra.txt", "extra"}}},
        PartCase{"OneFileToAChosenFolder",
                 {"sub/b.txt"},
                 true,
                 1,
                 0,
                 {{"b.txt", "v1-b"}, {"sub/b.txt", "out-sub-b"}},
                 "b«0021».txt",
                 {{"", "out-b"}}},
        PartCase{"OneSubFolderToAChosenFolder",
                 {"sub"},
                 true,
                 1,
                 1,
                 {{"sub/b.txt", "v1-b"}, {"sub/c.txt", "v1-c"}, {"b.txt", "out-b"}},
                 "sub«0021»",
                 {{"b.txt", "out-sub-b"}}},
        PartCase{"AnAddedFileAsksNothing", {"sub/c.txt"}, false, 0, 1, {{"sub/c.txt", "v1-c"}}, "", {}},
        PartCase{"APartInsideAnotherGoesWithIt",
                 {"sub", "sub/c.txt"},
                 true,
                 1,
                 1,
                 {{"sub/c.txt", "v1-c"}},
                 "sub«0021»",
                 {{"b.txt", "out-sub-b"}}}),
    test::CaseName());

// Into an item folder that is gone, the folders on the way are made anew
// with the stored permissions and times.
TEST_F(PartsTest, MakesTheFoldersOnTheWay)
{
    ASSERT_FALSE(path::removeTree(t.fs, site));
    const PartsResult r = restoreParts({"sub/c.txt"});
    EXPECT_EQ(r.status, Status::Restored);
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
    EXPECT_EQ(src.read(site + "/sub/c.txt"), "v1-c");
    EXPECT_EQ(t.fs.linkInfo(site + "/sub").mtimeSec, t.fs.linkInfo(store.inStore("Site«0001»/sub")).mtimeSec);
    EXPECT_EQ(t.fs.linkInfo(site).mtimeSec, t.fs.linkInfo(store.inStore("Site«0001»")).mtimeSec);
}

// Answering No changes nothing anywhere, and the result still says what
// would have been replaced.
TEST_F(PartsTest, AnsweringNoChangesNothing)
{
    const QStringList before = store.names();
    const QMap<QString, QByteArray> present = contentsOf(site);
    t.dialogs.answers.push_back(MsgAnswer::No);
    const PartsResult r = restoreParts({"a.txt", "sub"});
    EXPECT_EQ(r.status, Status::Declined);
    EXPECT_EQ(r.counts.replaced, 2);
    EXPECT_EQ(r.counts.added, 1);
    EXPECT_EQ(r.counts.replacedPaths, (QStringList{site + "/a.txt", site + "/sub/b.txt"}));
    EXPECT_EQ(store.names(), before);
    EXPECT_EQ(contentsOf(site), present);
    EXPECT_EQ(t.progress.finishes, 1);
}

// A present state that a listed copy holds as it is (same bytes, same time)
// needs no safety copy; one whose bytes changed with its time put back does.
TEST_F(PartsTest, APresentStateAListedCopyHoldsIsNotKeptAgain)
{
    src.file(site + "/sub/b.txt", "v2-b", day(1)); // as copy 2 holds it
    PartsResult r = restoreParts({"sub/b.txt"});
    EXPECT_EQ(r.status, Status::Restored);
    EXPECT_TRUE(r.safetyCopies.isEmpty());
    EXPECT_EQ(src.read(site + "/sub/b.txt"), "v1-b");

    src.file(site + "/sub/b.txt", "v2-X", day(1)); // other bytes, the same size and time
    r = restoreParts({"sub/b.txt"});
    EXPECT_EQ(r.status, Status::Restored);
    EXPECT_EQ(r.safetyCopies, QStringList{store.inStore("b«0021».txt")});
    EXPECT_EQ(src.read(store.inStore("b«0021».txt")), "v2-X");
}

struct RefusalCase {
    const char* name;
    QStringList parts;
    bool toOut;
    std::function<void(PartsTest&)> arrange;
};

class PartRefused : public PartsTest, public ::testing::WithParamInterface<RefusalCase> {};

// A part that cannot be restored safely stops the whole restore before
// anything is asked or written.
TEST_P(PartRefused, WritesNothing)
{
    const RefusalCase& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    const QStringList storeBefore = store.names();
    const QMap<QString, QByteArray> siteBefore = contentsOf(site);
    const QMap<QString, QByteArray> outBefore = contentsOf(out);
    const PartsResult r = restoreParts(c.parts, c.toOut ? out : QString());
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_FALSE(r.refusal.isEmpty());
    EXPECT_EQ(store.names(), storeBefore);
    EXPECT_EQ(contentsOf(site), siteBefore);
    EXPECT_EQ(contentsOf(out), outBefore);
    // The refusal is shown; no question is asked.
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.at(0).buttons, MsgButtons::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartRefused,
    ::testing::Values(RefusalCase{"UpOutOfTheCopy", {"../Site«0002»/a.txt"}, false, {}},
                      RefusalCase{"DotDotInside", {"sub/../../x"}, false, {}},
                      RefusalCase{"Dot", {"./a.txt"}, false, {}}, RefusalCase{"Absolute", {"/etc/passwd"}, false, {}},
                      RefusalCase{"NotInTheCopy", {"sub/none.txt"}, false, {}},
                      RefusalCase{"ThroughALinkInTheCopy",
                                  {"lead/b.txt"},
                                  false,
                                  [](PartsTest& f) { f.src.link(f.store.inStore("Site«0001»/lead"), f.out); }},
                      RefusalCase{
                          "TwoPartsToOnePlace",
                          {"a.txt", "sub/a.txt"},
                          true,
                          [](PartsTest& f) { f.src.file(f.store.inStore("Site«0001»/sub/a.txt"), "v1-sub-a"); }},
                      RefusalCase{"ALinkOnTheWayInTheTarget",
                                  {"sub/b.txt"},
                                  false,
                                  [](PartsTest& f) {
                                      ASSERT_FALSE(path::removeTree(f.t.fs, f.site + "/sub"));
                                      f.src.link(f.site + "/sub", f.out + "/sub");
                                  }},
                      RefusalCase{"AFileWhereTheFolderGoes",
                                  {"sub"},
                                  false,
                                  [](PartsTest& f) {
                                      ASSERT_FALSE(path::removeTree(f.t.fs, f.site + "/sub"));
                                      f.src.file(f.site + "/sub", "a file");
                                  }},
                      RefusalCase{"ALinkWhereTheFolderGoes",
                                  {"sub"},
                                  true,
                                  [](PartsTest& f) {
                                      ASSERT_FALSE(path::removeTree(f.t.fs, f.out + "/sub"));
                                      f.src.link(f.out + "/sub", f.site + "/sub");
                                  }},
                      RefusalCase{"AFolderWhereTheFileGoes",
                                  {"sub/b.txt"},
                                  true,
                                  [](PartsTest& f) {
                                      ASSERT_FALSE(path::removeTree(f.t.fs, f.out + "/b.txt"));
                                      f.src.folder(f.out + "/b.txt");
                                  }},
                      RefusalCase{"IntoTheStore", {"a.txt"}, true, [](PartsTest& f) { f.out = f.store.store(); }}),
    test::CaseName());

// Writing into the target never goes through a link inside it: a link in a
// folder's place is reported, and what it leads to is untouched.
TEST_F(PartsTest, LinksInsideTheTargetAreNeverWrittenThrough)
{
    store.folderCopy("Site«0003»", {{"sub/inner/x.txt", "x"}}, day(1), docs);
    src.link(site + "/sub/inner", out);
    list();
    const QMap<QString, QByteArray> outBefore = contentsOf(out);
    const PartsResult r = restoreParts({"sub"}, QString(), 2);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(contentsOf(out), outBefore);
    EXPECT_FALSE(t.progress.closings.isEmpty());
    EXPECT_NE(t.progress.closings.last(), "Done");
}

// Without a whole safety copy nothing is replaced.
TEST_F(PartsTest, WhenTheSafetyCopyFailsNothingIsReplaced)
{
    // Copies out of the present folder fail: the safety copy cannot be made.
    t.fs.failWhen = [present = site](const char* op, const QString& path) {
        return qstrcmp(op, "copyFile") == 0 && path::isSameOrInside(path, present) ? FsError::fromErrno(EIO)
                                                                                   : FsError{};
    };
    const PartsResult r = restoreParts({"sub/b.txt"});
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(src.read(site + "/sub/b.txt"), "mine-b");
}

// The store's lock: the restore waits for a run that holds it, and a stop
// asked for meanwhile ends it with nothing written.
TEST_F(PartsTest, WaitsForTheStoresLockAndCanBeStopped)
{
    FsResult<std::unique_ptr<HeldLock>> other = t.fs.lockExclusive(store.inStore(".harbex-lock"), 0);
    ASSERT_TRUE(other.ok());
    // The restore tries for the lock again every few hundred milliseconds.
    t.fs.failWhen = [&](const char* op, const QString&) {
        if (qstrcmp(op, "lock") == 0 && !t.progress.lines.filter("waiting for it to end").isEmpty())
            t.cancel.request(CancelRequest::Cause::ProgressClosed);
        return FsError{};
    };
    const PartsResult r = restoreParts({"sub/c.txt"});
    t.fs.failWhen = {};
    EXPECT_EQ(r.status, Status::Cancelled);
    EXPECT_FALSE(src.exists(site + "/sub/c.txt"));
}

// A copy that a backup run renumbered after the lists were made is not
// restored in the listed one's place.
TEST_F(PartsTest, ACopyRenumberedMeanwhileIsNotRestored)
{
    ASSERT_EQ(::rename(pathToBytes(store.inStore("Site«0002»")).constData(),
                       pathToBytes(store.inStore("Site«0003»")).constData()),
              0);
    ASSERT_EQ(::rename(pathToBytes(store.inStore("Site«0001»")).constData(),
                       pathToBytes(store.inStore("Site«0002»")).constData()),
              0);
    const PartsResult r = restoreParts({"sub/c.txt"}, QString(), 1);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_FALSE(src.exists(site + "/sub/c.txt"));
}

} // namespace
} // namespace harbex
