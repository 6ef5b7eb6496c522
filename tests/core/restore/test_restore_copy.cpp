#include "StoreBuilder.h"
#include "TableCases.h"

#include "core/engine/BesideTargets.h"
#include "core/restore/RestoreCopy.h"
#include "core/store/CommentFile.h"
#include "core/util/PathNames.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cerrno>
#include <sys/stat.h>

namespace harbex {
namespace {

using restore::RestoreJob;
using restore::RestoreRequest;
using restore::RestoreResult;
using restore::StoredCopy;
using restore::StoredItem;
using test::day;
using test::StoreBuilder;
using test::TestContext;
using test::TestDir;
using Status = RestoreResult::Status;

const QString kOverwriteQuestion = QStringLiteral("هل تريد بالتأكيد حذف الملف التالي واستبداله بالنسخة الاحتياطية:");

qint64 mtimeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(pathToBytes(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec);
}

class RestoreTest : public test::StoreFixture {
protected:
    // May.doc from docs: copy 1 "v1" of day 1, copy 2 "v2" of day 2.
    void twoCopies()
    {
        store.fileCopy("May«0001».doc", "v1", day(1), docs);
        store.fileCopy("May«0002».doc", "v2", day(2), docs);
    }

    // Lists the store as the window would and restores the copy of the key
    // of the item of the given name.
    RestoreResult restore(const QString& key, bool choose = false, const QString& itemName = QStringLiteral("May.doc"))
    {
        items = store.items();
        const StoredItem* item = nullptr;
        for (const StoredItem& i : items) {
            if (i.itemName == itemName)
                item = &i;
        }
        EXPECT_NE(item, nullptr);
        if (!item)
            return {};
        copies = store.copies(*item);
        const StoredCopy* copy = copyOf(key);
        EXPECT_NE(copy, nullptr) << key.toStdString();
        RestoreRequest request{store.store(), item, copy, copies, choose};
        return RestoreJob(t.ctx, t.progress, t.cancel).run(request);
    }

    void chooseInDialog(const QString& path)
    {
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.paths = {path};
        t.dialogs.fileAnswers.push_back(chosen);
    }
};

TEST_F(RestoreTest, ToAnAbsentTargetNeitherAsksNorKeepsASafetyCopy)
{
    twoCopies();
    const QStringList before = store.names();
    const RestoreResult r = restore("N02");
    EXPECT_EQ(r.status, Status::Restored);
    EXPECT_EQ(r.target, docs + "/May.doc");
    EXPECT_EQ(src.read(docs + "/May.doc"), "v2");
    EXPECT_EQ(mtimeOf(docs + "/May.doc"), test::epochOfWallClock(day(2)));
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
    EXPECT_TRUE(r.safetyCopy.isEmpty());
    EXPECT_EQ(store.names(), before);
    EXPECT_EQ(t.progress.finishes, 1);
}

struct SafetyCase {
    const char* name;
    QStringList extraCopies; // further copies of May.doc listed with the others
    QStringList addedLater;  // copies made after the list was shown
    QString expectedSafety;
};

class SafetyCopy : public RestoreTest, public ::testing::WithParamInterface<SafetyCase> {};

// The present state differs from every listed copy: the user is asked, and
// it is kept as a safety copy numbered above every copy of the series, with
// its comment, before the stored copy replaces it.
TEST_P(SafetyCopy, IsNumberedAboveTheHighestCopyAndHasItsComment)
{
    const SafetyCase& c = GetParam();
    twoCopies();
    for (const QString& name : c.extraCopies)
        store.fileCopy(name, "older", day(3), docs);
    src.file(docs + "/May.doc", "mine", day(9));
    items = store.items();
    copies = store.copies(items.at(0));
    for (const QString& name : c.addedLater)
        store.fileCopy(name, "earlier safety", day(4), docs);
    RestoreRequest request{store.store(), &items[0], &copies[1], copies, false};
    const RestoreResult r = RestoreJob(t.ctx, t.progress, t.cancel).run(request);

    EXPECT_EQ(r.status, Status::Restored);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.at(0).text, kOverwriteQuestion + "\r\n" + docs + "/May.doc");
    EXPECT_EQ(t.dialogs.messages.at(0).buttons, MsgButtons::YesNo);
    EXPECT_TRUE(t.dialogs.messages.at(0).isRightToLeft());
    EXPECT_EQ(r.safetyCopy, store.inStore(c.expectedSafety));
    EXPECT_EQ(src.read(store.inStore(c.expectedSafety)), "mine");
    EXPECT_EQ(src.read(store::commentPathOf(store.inStore(c.expectedSafety))),
              pathToBytes(store::commentLine(day(9), docs)) + "\r\n");
    EXPECT_EQ(src.read(docs + "/May.doc"), "v2");
    for (const QString& name : c.addedLater)
        EXPECT_EQ(src.read(store.inStore(name)), "earlier safety"); // never overwritten
}

INSTANTIATE_TEST_SUITE_P(Numbers, SafetyCopy,
                         ::testing::Values(SafetyCase{"FirstSafetyCopyIsU01", {}, {}, "May«0021».doc"},
                                           SafetyCase{"AboveRegularCopies", {"May«0003».doc"}, {}, "May«0021».doc"},
                                           SafetyCase{"AboveAListedSafetyCopy", {"May«0021».doc"}, {}, "May«0022».doc"},
                                           SafetyCase{
                                               "AboveOneMadeSinceTheListing", {}, {"May«0021».doc"}, "May«0022».doc"}),
                         test::CaseName());

TEST_F(RestoreTest, APresentStateEqualToAListedCopyIsNotKeptAgain)
{
    twoCopies();
    src.file(docs + "/May.doc", "v1", day(1)); // unchanged since copy 1
    const QStringList before = store.names();
    const RestoreResult r = restore("N02");
    EXPECT_EQ(r.status, Status::Restored);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages.at(0).text.startsWith(kOverwriteQuestion));
    EXPECT_TRUE(r.safetyCopy.isEmpty());
    EXPECT_EQ(store.names(), before);
    EXPECT_EQ(src.read(docs + "/May.doc"), "v2");
}

TEST_F(RestoreTest, AnsweringNoLeavesTheDiskUnchanged)
{
    twoCopies();
    src.file(docs + "/May.doc", "mine", day(9));
    const QStringList before = store.names();
    t.dialogs.answers.push_back(MsgAnswer::No);
    const RestoreResult r = restore("N02");
    EXPECT_EQ(r.status, Status::Declined);
    EXPECT_EQ(store.names(), before);
    EXPECT_EQ(src.names("docs"), QStringList{"May.doc"});
    EXPECT_EQ(src.read(docs + "/May.doc"), "mine");
    EXPECT_EQ(mtimeOf(docs + "/May.doc"), test::epochOfWallClock(day(9)));
    EXPECT_EQ(t.progress.finishes, 1);
}

// The safety copy of a folder holds its whole tree, and the stored copy is
// merged into the folder: files of the same name are replaced, others stay.
TEST_F(RestoreTest, AFolderSafetyCopyHoldsItsSubFolders)
{
    store.folderCopy("Site«0001»", {{"a.txt", "a1"}, {"sub/b.txt", "b1"}, {"sub/deeper/c.txt", "c1"}}, day(1), docs);
    src.file(docs + "/Site/a.txt", "a-now", day(9));
    src.file(docs + "/Site/sub/b.txt", "b-now", day(9));
    src.file(docs + "/Site/sub/extra.txt", "e", day(9));
    const RestoreResult r = restore("N01", false, "Site");
    EXPECT_EQ(r.status, Status::Restored);
    // The question says what the restore does to the folder's files: a.txt
    // and sub/b.txt replaced, sub/deeper/c.txt added.
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.at(0).text,
              kOverwriteQuestion + "\r\n" + docs + "/Site\r\n"
                  + "Files this restore replaces in the folder: 2; files it adds: 1.");
    const QString safety = store.inStore("Site«0021»");
    EXPECT_EQ(r.safetyCopy, safety);
    EXPECT_EQ(src.read(safety + "/a.txt"), "a-now");
    EXPECT_EQ(src.read(safety + "/sub/b.txt"), "b-now");
    EXPECT_EQ(src.read(safety + "/sub/extra.txt"), "e");
    EXPECT_TRUE(src.exists(store.inStore("Site«0021».hxc")));
    EXPECT_EQ(src.read(docs + "/Site/a.txt"), "a1");
    EXPECT_EQ(src.read(docs + "/Site/sub/b.txt"), "b1");
    EXPECT_EQ(src.read(docs + "/Site/sub/deeper/c.txt"), "c1");
    EXPECT_EQ(src.read(docs + "/Site/sub/extra.txt"), "e");
}

struct TypedNameCase {
    const char* name;
    bool folder;
    bool present; // something is there under the typed name already
};

class TypedName : public RestoreTest, public ::testing::WithParamInterface<TypedNameCase> {};

// "Restore to selected location" writes the name the user typed, not the
// item's own name.
TEST_P(TypedName, IsHonoured)
{
    const TypedNameCase& c = GetParam();
    const QString elsewhere = src.folder("elsewhere");
    if (c.folder)
        store.folderCopy("Site«0001»", {{"a.txt", "a1"}, {"sub/b.txt", "b1"}}, day(1), docs);
    else
        twoCopies();
    const QString typed = elsewhere + (c.folder ? "/Renamed" : "/Other.doc");
    if (c.present && c.folder)
        src.file(typed + "/sub/b.txt", "b-now", day(9));
    else if (c.present)
        src.file(typed, "mine", day(9));
    chooseInDialog(typed);

    const RestoreResult r = restore(c.folder ? "N01" : "N02", true, c.folder ? "Site" : "May.doc");
    EXPECT_EQ(r.status, Status::Restored);
    EXPECT_EQ(r.target, typed);
    ASSERT_EQ(t.dialogs.fileRequests.size(), 1);
    const FileDialogRequest& asked = t.dialogs.fileRequests.at(0);
    EXPECT_EQ(asked.mode, FileDialogRequest::Mode::SaveFile);
    EXPECT_EQ(asked.fileName, c.folder ? "Site" : "May.doc");
    EXPECT_EQ(asked.startFolder, docs);
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_EQ(asked.title, QStringLiteral("إضافة"));
    EXPECT_EQ(src.names("elsewhere"), QStringList{path::fileName(typed)});
    if (c.folder) {
        EXPECT_EQ(src.read(typed + "/a.txt"), "a1");
        EXPECT_EQ(src.read(typed + "/sub/b.txt"), "b1");
        EXPECT_EQ(mtimeOf(typed), test::epochOfWallClock(day(1)));
    } else {
        EXPECT_EQ(src.read(typed), "v2");
    }
    if (c.present) {
        // The present state under the typed name is kept in a series of its own.
        const QString safety = store.inStore(c.folder ? "Renamed«0021»" : "Other«0021».doc");
        EXPECT_EQ(r.safetyCopy, safety);
        EXPECT_EQ(src.read(c.folder ? safety + "/sub/b.txt" : safety), c.folder ? "b-now" : "mine");
        EXPECT_EQ(store::recordedFolder(t.fs, safety).value, elsewhere);
    } else {
        EXPECT_TRUE(r.safetyCopy.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TypedName,
                         ::testing::Values(TypedNameCase{"File", false, false},
                                           TypedNameCase{"FileOverAFile", false, true},
                                           TypedNameCase{"Folder", true, false},
                                           TypedNameCase{"FolderIntoAFolder", true, true}),
                         test::CaseName());

// With no recorded folder ("??": none recorded, or it is gone) "Restore to
// orginal location" asks for a place, starting in the documents folder; a
// cancelled dialog ends the command without a word.
TEST_F(RestoreTest, AnUnknownLocationAsksForAPlace)
{
    store.fileCopy("May«0001».doc", "v1", day(1), QStringLiteral("/no/such/folder"));
    const RestoreResult r = restore("N01");
    EXPECT_EQ(r.status, Status::Declined);
    ASSERT_EQ(t.dialogs.fileRequests.size(), 1);
    EXPECT_EQ(t.dialogs.fileRequests.at(0).startFolder, t.ctx.folders.documentsDir);
    EXPECT_EQ(t.dialogs.fileRequests.at(0).fileName, "May.doc");
    EXPECT_TRUE(t.dialogs.messages.isEmpty());
    EXPECT_EQ(t.progress.finishes, 0);

    const QString elsewhere = src.folder("elsewhere");
    chooseInDialog(elsewhere + "/May.doc");
    EXPECT_EQ(restore("N01").status, Status::Restored);
    EXPECT_EQ(src.read(elsewhere + "/May.doc"), "v1");
}

struct RefusedCase {
    const char* name;
    const char* copy;
    const char* itemName;
};

class Refused : public RestoreTest, public ::testing::WithParamInterface<RefusedCase> {};

// A copy whose item name is "." or ".." would be written over its folder or
// above it: it is never extracted.
TEST_P(Refused, NamesThatLeaveTheFolderAreNeverExtracted)
{
    const RefusedCase& c = GetParam();
    const QString inner = src.folder("docs/inner");
    store.folderCopy(QString::fromUtf8(c.copy), {{"evil.txt", "x"}}, day(1), inner);
    const RestoreResult r = restore("N01", false, QString::fromUtf8(c.itemName));
    EXPECT_EQ(r.status, Status::Refused);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages.at(0).text.contains("no usable name"));
    EXPECT_EQ(src.names("docs"), QStringList{"inner"});
    EXPECT_TRUE(src.names("docs/inner").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, Refused,
                         ::testing::Values(RefusedCase{"Dot", ".«0001»", "."}, RefusedCase{"DotDot", "..«0001»", ".."}),
                         test::CaseName());

TEST_F(RestoreTest, NothingSelectedSaysSo)
{
    twoCopies();
    items = store.items();
    RestoreRequest request{store.store(), &items[0], nullptr, {}, false};
    EXPECT_EQ(RestoreJob(t.ctx, t.progress, t.cancel).run(request).status, Status::NothingSelected);
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_EQ(t.dialogs.messages.at(0).text, QStringLiteral("لا يوجد ملفات في قائمة الاستعادة"));
    EXPECT_TRUE(t.progress.lines.isEmpty());
}

TEST_F(RestoreTest, NothingIsRestoredIntoTheStore)
{
    twoCopies();
    chooseInDialog(store.inStore("May.doc"));
    EXPECT_EQ(restore("N02", true).status, Status::Refused);
    EXPECT_FALSE(src.exists(store.inStore("May.doc")));
}

// Without a whole safety copy the present state is never replaced.
TEST_F(RestoreTest, WhenTheSafetyCopyFailsNothingIsReplaced)
{
    twoCopies();
    const QString target = src.file(docs + "/May.doc", "mine", day(9));
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return QByteArray(op) == "copyFile" && path == target ? FsError::fromErrno(EIO) : FsError{};
    };
    const QStringList before = store.names();
    const RestoreResult r = restore("N02");
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(src.read(target), "mine");
    // No copy came or went (the lock of the store's runs stays in its file).
    EXPECT_EQ(store.names().filter(QStringLiteral("«")), before.filter(QStringLiteral("«")));
    EXPECT_TRUE(t.dialogs.texts().join("\n").contains("could not be kept as a safety copy"));
}

// A file that cannot be written keeps its old content whole; the others are
// restored, and the failure is shown.
TEST_F(RestoreTest, AFileThatFailsKeepsItsOldContent)
{
    const QString copy =
        store.folderCopy("Site«0001»", {{"a.txt", "a1"}, {"b.txt", "b1"}, {"c.txt", "c1"}}, day(1), docs);
    src.file(docs + "/Site/a.txt", "a-now", day(1));
    src.file(docs + "/Site/b.txt", "b-now", day(1));
    src.file(docs + "/Site/c.txt", "c-now", day(1));
    src.touch(docs + "/Site", day(1)); // dated like copy 1: no safety copy
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return QByteArray(op) == "copyFile" && path == copy + "/b.txt" ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    const RestoreResult r = restore("N01", false, "Site");
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(src.read(docs + "/Site/a.txt"), "a1");
    EXPECT_EQ(src.read(docs + "/Site/b.txt"), "b-now");
    EXPECT_EQ(src.read(docs + "/Site/c.txt"), "c1");
    EXPECT_EQ(src.names("docs/Site"), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_TRUE(t.dialogs.texts().join("\n").contains("in procedure Extract of Class Module CPackage"));
}

// The files of a restored folder are written beside their targets and renamed
// over them once their batch is on the disk; a large batch shares its renames
// among a few threads. A stop or a failed rename in the middle leaves every
// file either as it was or as stored, and nothing beside them.
struct BatchCase {
    const char* name;
    int files;
    int stopAtRename; // 0: no stop
    int failEvery;    // the rename of every n-th file fails; 0: none
};

class RestoreBatch : public RestoreTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(RestoreBatch, LeavesNoTornFileAndNothingBeside)
{
    const BatchCase& c = GetParam();
    QList<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < c.files; ++i)
        files.append({QStringLiteral("f%1.txt").arg(i), "stored " + QByteArray::number(i)});
    store.folderCopy("Site«0001»", files, day(1), docs);
    for (int i = 0; i < c.files; ++i)
        src.file(docs + QStringLiteral("/Site/f%1.txt").arg(i), "old " + QByteArray::number(i), day(1));
    src.touch(docs + "/Site", day(1)); // dated like copy 1: no safety copy
    std::atomic<int> renamed{0};
    t.fs.failWhen = [&](const char* op, const QString& path) {
        if (qstrcmp(op, "rename") != 0 || !path.startsWith(docs + "/Site/"))
            return FsError{};
        const int n = ++renamed;
        if (n == c.stopAtRename)
            t.cancel.request(CancelRequest::Cause::ProgressClosed);
        return c.failEvery && n % c.failEvery == 0 ? FsError::fromErrno(EACCES) : FsError{};
    };
    const RestoreResult r = restore("N01", false, "Site");
    t.fs.failWhen = {};
    EXPECT_EQ(r.status, c.stopAtRename ? Status::Cancelled : c.failEvery ? Status::Failed : Status::Restored);
    int restored = 0;
    for (int i = 0; i < c.files; ++i) {
        const QByteArray now = src.read(docs + QStringLiteral("/Site/f%1.txt").arg(i));
        const bool whole = now == "old " + QByteArray::number(i) || now == "stored " + QByteArray::number(i);
        EXPECT_TRUE(whole) << i << ": " << now.constData();
        restored += now.startsWith("stored");
    }
    if (c.stopAtRename) {
        EXPECT_GE(restored, c.stopAtRename - 1);
        EXPECT_LT(restored, c.files);
    } else {
        EXPECT_EQ(restored, c.files - (c.failEvery ? c.files / c.failEvery : 0));
    }
    EXPECT_EQ(src.names("docs/Site").size(), c.files); // no temporary file left beside them
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreBatch,
                         ::testing::Values(BatchCase{"StoppedInASmallBatch", 20, 5, 0},
                                           BatchCase{"StoppedInALargeBatch", 600, 100, 0},
                                           BatchCase{"FailedRenamesInALargeBatch", 600, 0, 50},
                                           BatchCase{"SeveralBatches", BesideTargets::kBatchFiles + 10, 0, 0}),
                         test::CaseName());

} // namespace
} // namespace harbex
