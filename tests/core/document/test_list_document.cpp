/*
 * Runs newList, saveListAs, openList and openRecentList against a temporary folder, with queued
 * dialog answers in place of a user and injected file errors in place of a bad disk. Answers go
 * into the queue before the call, because the dialog is shown and answered while the call runs.
 * The tests then compare the outcome's flags and failures with the list in memory, the bytes on
 * disk and the recent lists, which have to agree. A failed or cancelled step must leave the open
 * list in its own file. Two table-driven suites cover typed names without a suffix and the caption
 * text.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListDocument.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/RecentFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

class ListDocumentTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir dir;
    // An alias of the context's own list. It has to stay declared after t, which must exist before
    // the reference is bound.
    BackupList& list = t.list;

    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body. The destination and count
        // set below differ from those in the list files the tests write, so a kept setting can be
        // told from a loaded one.
        ASSERT_TRUE(t.ctx.folders.ensureDataDir());
        list.destination = QStringLiteral("/media/usb/Backup");
        list.copies = 7;
    }
    void choose(const QString& path)
    {
        FileDialogResult r;
        r.accepted = true;
        r.paths = {path};
        t.dialogs.fileAnswers.push_back(r);
    }
    void cancelDialog() { t.dialogs.fileAnswers.push_back(FileDialogResult{}); }
    // Reports each failure with its error box text and lets the test run on, so later checks still
    // show what state the list was left in.
    void expectClean(const DocumentOutcome& out)
    {
        for (const Failure& f : out.failures)
            ADD_FAILURE() << errorBoxText(f).toStdString();
    }
    // A list open on file with two entries, saved.
    void openWithEntries(const QString& file)
    {
        list.path = file;
        addToList(t.ctx, list, dir.file("a.txt"));
        addToList(t.ctx, list, dir.file("b.txt"));
        list.changed = true;
        // The result of save tests true on failure, hence ASSERT_FALSE. The macro returns from
        // this helper only, not from the test that called it.
        ASSERT_FALSE(ListFile::save(t.ctx, list));
    }
    // Takes destination and copies from the list as it stands at the time of the call, so a
    // comparison made after an operation also checks that the file agrees with the list in memory.
    QByteArray listBytes(const QStringList& items) const { return listFileBytes(list.destination, list.copies, items); }
};

TEST_F(ListDocumentTest, NewReplacesAFileOfTheChosenNameWithAnEmptyListKeepingDestinationAndCopies)
{
    openWithEntries(dir.path("old.hxl"));
    // The file to be replaced holds another destination, another count and an item, so anything
    // taken over from it would show in the checks below.
    const QString target = dir.file("new.hxl", "BackupTo: /elsewhere\r\nBackages: 2\r\n/some/item\r\n");
    choose(target);
    const DocumentOutcome out = newList(t.ctx, list);
    expectClean(out);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(list.path, target);
    EXPECT_EQ(list.entries.count(), 0);
    EXPECT_EQ(list.destination, QStringLiteral("/media/usb/Backup"));
    EXPECT_EQ(list.copies, 7);
    EXPECT_TRUE(list.changed);
    EXPECT_EQ(dir.read("new.hxl"), listBytes({}));
    // The old file must keep both entries: the emptied list may not be saved while list.path still
    // names the old file.
    EXPECT_EQ(dir.read("old.hxl"), listBytes({dir.path("a.txt"), dir.path("b.txt")}));
    EXPECT_EQ(recentFile(t.ctx, 1), target);
    ASSERT_EQ(t.dialogs.fileRequests.size(), 1);
    EXPECT_TRUE(t.dialogs.fileRequests.front().confirmOverwrite);
}

TEST_F(ListDocumentTest, ANewListThatCannotBeWrittenLeavesTheOldFileAndTheOpenListAsTheyWere)
{
    openWithEntries(dir.path("open.hxl"));
    const QByteArray before("BackupTo: /x\r\nBackages: 4\r\n/x/y\r\n");
    const QString target = dir.file("taken.hxl", before);
    // Fails one operation on one path. FsError{} stands for no error, so the other file calls go
    // through as usual.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return qstrcmp(op, "writeFile") == 0 && path == target ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    choose(target);
    const DocumentOutcome out = newList(t.ctx, list);
    ASSERT_EQ(out.failures.size(), 1);
    // section with start 2 drops the first two lines of the text and keeps the rest, so only the
    // part naming the procedure is compared.
    EXPECT_EQ(errorBoxText(out.failures.front()).section(QStringLiteral("\r\n"), 2),
              QStringLiteral("in procedure FileNew of Module MHarbex"));
    EXPECT_FALSE(out.opened);
    EXPECT_EQ(dir.read("taken.hxl"), before);
    EXPECT_EQ(list.path, dir.path("open.hxl"));
    EXPECT_EQ(list.entries.count(), 2);
}

TEST_F(ListDocumentTest, ACancelledNewChangesNothing)
{
    openWithEntries(dir.path("open.hxl"));
    cancelDialog();
    const DocumentOutcome out = newList(t.ctx, list);
    EXPECT_FALSE(out.opened);
    EXPECT_TRUE(out.failures.isEmpty());
    EXPECT_EQ(list.path, dir.path("open.hxl"));
    EXPECT_EQ(list.entries.count(), 2);
}

TEST_F(ListDocumentTest, SaveAsOverTheOpenFileKeepsItsEntries)
{
    openWithEntries(dir.path("open.hxl"));
    choose(dir.path("open.hxl"));
    const DocumentOutcome out = saveListAs(t.ctx, list);
    expectClean(out);
    // renamed is set although the chosen path is the one already open; it reports that the save
    // under a chosen name went through.
    EXPECT_TRUE(out.renamed);
    EXPECT_FALSE(list.changed);
    EXPECT_EQ(dir.read("open.hxl"), listBytes({dir.path("a.txt"), dir.path("b.txt")}));
}

TEST_F(ListDocumentTest, SaveAsWritesTheListToTheNewFileWhichItThenLivesIn)
{
    openWithEntries(dir.path("open.hxl"));
    choose(dir.path("copy.hxl"));
    expectClean(saveListAs(t.ctx, list));
    EXPECT_EQ(list.path, dir.path("copy.hxl"));
    EXPECT_EQ(dir.read("copy.hxl"), dir.read("open.hxl"));
    EXPECT_EQ(recentFile(t.ctx, 1), dir.path("copy.hxl"));
}

TEST_F(ListDocumentTest, ASaveAsThatFailsLeavesTheOldFileWholeAndTheListInItsOwnFile)
{
    openWithEntries(dir.path("open.hxl"));
    const QByteArray before("BackupTo: /x\r\nBackages: 4\r\n/x/y\r\n");
    const QString target = dir.file("other.hxl", before);
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return qstrcmp(op, "writeFile") == 0 && path == target ? FsError::fromErrno(EIO) : FsError{};
    };
    choose(target);
    const DocumentOutcome out = saveListAs(t.ctx, list);
    ASSERT_EQ(out.failures.size(), 1);
    EXPECT_EQ(out.failures.front().site, ErrorSite::ListSave);
    EXPECT_FALSE(out.renamed);
    EXPECT_EQ(dir.read("other.hxl"), before);
    // The path may move to the new file only after the write has succeeded; otherwise later saves
    // would go to a file that never received the list.
    EXPECT_EQ(list.path, dir.path("open.hxl"));
    EXPECT_TRUE(list.changed); // written again at the next save
    // openWithEntries sets the path directly and so leaves the recent lists empty; a failed save
    // must not add the target to them.
    EXPECT_EQ(recentFile(t.ctx, 1), QString());
}

TEST_F(ListDocumentTest, ACancelledSaveAsStillWritesPendingChangesToTheOpenFile)
{
    openWithEntries(dir.path("open.hxl"));
    // A change made after the save in openWithEntries, so the file can hold the 9 only if the
    // cancelled Save As wrote it.
    list.copies = 9;
    list.changed = true;
    cancelDialog();
    expectClean(saveListAs(t.ctx, list));
    EXPECT_FALSE(list.changed);
    EXPECT_TRUE(dir.read("open.hxl").contains("Backages: 9\r\n"));
}

// A name typed without ".hxl" (a desktop's own dialog may not add the
// dialog's default suffix) still names a list that Open shows; a list that
// stands under the name with the suffix is replaced only when the user says so.
struct SuffixCase {
    const char* name;
    const char* typed;
    // Chooses the function under test: true runs saveListAs, false runs newList. Both have to
    // treat the typed name alike.
    bool saveAs;
    bool suffixedExists;
    // Without a value no answer is queued and the message box falls back to its default, which
    // must keep the existing file.
    std::optional<MsgAnswer> answer;
    const char* written; // "" when nothing is written
};

class ListSuffix : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(ListSuffix, NewAndSaveAsAddItToATypedName)
{
    const SuffixCase& c = GetParam();
    TestContext t;
    TestDir dir;
    ASSERT_TRUE(t.ctx.folders.ensureDataDir());
    t.list.path = dir.path("old.hxl");
    addToList(t.ctx, t.list, dir.file("a.txt"));
    // The destination "/kept" marks the existing list: finding it later shows that the file was
    // left alone, missing it that the file was replaced.
    if (c.suffixedExists)
        dir.file("Work.hxl", "BackupTo: /kept\r\nBackages: 2\r\n");
    FileDialogResult r;
    r.accepted = true;
    r.paths = {dir.path(QString::fromLatin1(c.typed))};
    t.dialogs.fileAnswers.push_back(r);
    if (c.answer)
        t.dialogs.answers.push_back(*c.answer);

    const DocumentOutcome out = c.saveAs ? saveListAs(t.ctx, t.list) : newList(t.ctx, t.list);

    ASSERT_EQ(t.dialogs.fileRequests.size(), 1);
    EXPECT_EQ(t.dialogs.fileRequests.first().defaultSuffix, QStringLiteral("hxl"));
    EXPECT_TRUE(out.failures.isEmpty());
    EXPECT_FALSE(dir.exists(QStringLiteral("Work")));
    // The question is put once when the suffixed file exists and not at all otherwise, so a plain
    // new name is not held up by a message.
    EXPECT_EQ(t.dialogs.messages.size(), c.suffixedExists ? 1 : 0);
    if (QByteArray(c.written).isEmpty()) {
        EXPECT_EQ(t.list.path, dir.path("old.hxl"));
        EXPECT_EQ(dir.read("Work.hxl"), QByteArray("BackupTo: /kept\r\nBackages: 2\r\n"));
        return;
    }
    EXPECT_EQ(t.list.path, dir.path(QString::fromLatin1(c.written)));
    EXPECT_FALSE(dir.read(QString::fromLatin1(c.written)).contains("/kept"));
}

// "Work" becomes "Work.hxl", while "Work.HXL" stays as typed, because the suffix is recognised
// whatever its letter case. The last three rows differ in the answer: Yes replaces the existing
// list, No or no answer keeps it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListSuffix,
    ::testing::Values(SuffixCase{"NewAddsIt", "Work", false, false, std::nullopt, "Work.hxl"},
                      SuffixCase{"SaveAsAddsIt", "Work", true, false, std::nullopt, "Work.hxl"},
                      SuffixCase{"ItsThereAlready", "Work.HXL", false, false, std::nullopt, "Work.HXL"},
                      SuffixCase{"AListUnderTheNameIsReplacedOnYes", "Work", true, true, MsgAnswer::Yes, "Work.hxl"},
                      SuffixCase{"AListUnderTheNameIsKeptOnNo", "Work", false, true, MsgAnswer::No, ""},
                      SuffixCase{"AListUnderTheNameIsKeptByDefault", "Work", true, true, std::nullopt, ""}),
    test::CaseName());

// The list and add dialogs start in the folder the last one was left in, as
// long as that folder is there.
TEST_F(ListDocumentTest, DialogsStartInTheLastFolderUsed)
{
    const QString work = dir.folder(QStringLiteral("Work"));
    FileDialogResult r;
    r.accepted = true;
    r.paths = {dir.file("Work/plan.hxl", "BackupTo: /x\r\nBackages: 3\r\n")};
    r.folder = work;
    t.dialogs.fileAnswers.push_back(r);
    // An empty path makes openList ask through the dialog; a path given outright, as in the tests
    // below, is opened without asking.
    openList(t.ctx, list, QString());
    cancelDialog();
    newList(t.ctx, list);
    ASSERT_EQ(t.dialogs.fileRequests.size(), 2);
    // Request 1 belongs to newList, so the folder is shared between the open and the new dialog
    // rather than kept for each.
    EXPECT_EQ(t.dialogs.fileRequests.at(1).startFolder, work);

    // Gone: the dialog starts where it always did.
    ASSERT_TRUE(QDir(work).removeRecursively());
    cancelDialog();
    openList(t.ctx, list, QString());
    EXPECT_EQ(t.dialogs.fileRequests.at(2).startFolder, t.dialogs.fileRequests.at(0).startFolder);
}

TEST_F(ListDocumentTest, OpenLoadsTheChosenListAndPutsItFirstAmongTheRecentLists)
{
    const QString item = dir.file("item.txt");
    const QString other = dir.file("other.hxl", "BackupTo: /srv/Copies\r\nBackages: 5\r\n" + item.toUtf8() + "\r\n");
    choose(other);
    const DocumentOutcome out = openList(t.ctx, list, QString());
    expectClean(out);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(list.path, other);
    EXPECT_EQ(list.entries.paths(), QStringList({item}));
    EXPECT_EQ(list.destination, QStringLiteral("/srv/Copies"));
    EXPECT_EQ(list.copies, 5);
    EXPECT_EQ(recentFile(t.ctx, 1), other);
    EXPECT_EQ(t.dialogs.fileRequests.front().mode, FileDialogRequest::Mode::OpenFile);
}

TEST_F(ListDocumentTest, AListThatCannotBeReadLeavesTheOpenListAndItsFile)
{
    openWithEntries(dir.path("open.hxl"));
    const QString unreadable = dir.file("unreadable.hxl", "BackupTo: /x\r\n");
    // The error strikes while the file is read, after openList has been given a path that exists.
    // The open list may be replaced only once the read has succeeded.
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return qstrcmp(op, "readFile") == 0 && path == unreadable ? FsError::fromErrno(EACCES) : FsError{};
    };
    const DocumentOutcome out = openList(t.ctx, list, unreadable);
    ASSERT_EQ(out.failures.size(), 1);
    EXPECT_EQ(out.failures.front().site, ErrorSite::ListLoad);
    EXPECT_FALSE(out.opened);
    EXPECT_EQ(list.path, dir.path("open.hxl"));
    EXPECT_EQ(list.entries.count(), 2);
    EXPECT_EQ(recentFile(t.ctx, 1), QString());
}

TEST_F(ListDocumentTest, RecentListsAndTheDefaultList)
{
    const QString a = dir.file("a.hxl", "Backages: 4\r\n");
    const QString missing = dir.path("gone.hxl");
    expectClean(openList(t.ctx, list, a));
    expectClean(openList(t.ctx, list, missing)); // created empty
    EXPECT_TRUE(dir.exists("gone.hxl"));
    EXPECT_EQ(recentFile(t.ctx, 1), missing);
    EXPECT_EQ(recentFile(t.ctx, 2), a);

    // Recent lists count from 1, newest first. Here they are gone.hxl, a.hxl; opening number 2
    // moves a.hxl to the front and gone.hxl to second place, without a duplicate.
    DocumentOutcome out = openRecentList(t.ctx, list, 2);
    expectClean(out);
    EXPECT_EQ(list.path, a);
    EXPECT_EQ(recentFile(t.ctx, 1), a);

    // "Auto Backup Files" opens the default list and leaves the recent lists.
    out = openRecentList(t.ctx, list, 0);
    expectClean(out);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(list.path, t.ctx.folders.defaultList());
    EXPECT_EQ(recentFile(t.ctx, 1), a);
    EXPECT_EQ(recentFile(t.ctx, 2), missing);
    // An empty recent entry opens nothing.
    EXPECT_FALSE(openRecentList(t.ctx, list, 3).opened);
}

struct CaptionCase {
    const char* name;
    // Serves twice: it selects the path to test and is the expected result of isDefaultList.
    bool defaultList;
    const char* file;
    QString caption;
};

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, NameTheListUnlessItIsTheDefaultOne)
{
    TestContext t;
    // The default list's path depends on the context's folders and is known only at run time, so
    // the table cannot hold it; file is ignored in that case.
    const QString path = GetParam().defaultList ? t.ctx.folders.defaultList() : QString::fromUtf8(GetParam().file);
    EXPECT_EQ(listCaption(t.ctx.folders, path), GetParam().caption);
    EXPECT_EQ(isDefaultList(t.ctx.folders, path), GetParam().defaultList);
}

// A caption names the file without its folder: "/data/Lists/Work.hxl" shows as "[Work.hxl]". The
// default list has no name in brackets.
INSTANTIATE_TEST_SUITE_P(Cases, Captions,
                         ::testing::Values(CaptionCase{"DefaultList", true, "", QStringLiteral("هاربكس ")},
                                           CaptionCase{"OtherList", false, "/data/Lists/Work.hxl",
                                                       QStringLiteral("هاربكس- مهمة نسخ يدوي [Work.hxl]")},
                                           CaptionCase{"DefaultNameElsewhere", false, "/data/FilesList.hxl",
                                                       QStringLiteral("هاربكس- مهمة نسخ يدوي [FilesList.hxl]")}),
                         test::CaseName());

} // namespace
} // namespace harbex
