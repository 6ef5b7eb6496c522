#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListDocument.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/RecentFiles.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

class ListDocumentTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir dir;
    BackupList& list = t.list;

    void SetUp() override
    {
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
        ASSERT_FALSE(ListFile::save(t.ctx, list));
    }
    QByteArray listBytes(const QStringList& items) const { return listFileBytes(list.destination, list.copies, items); }
};

TEST_F(ListDocumentTest, NewReplacesAFileOfTheChosenNameWithAnEmptyListKeepingDestinationAndCopies)
{
    openWithEntries(dir.path("old.hxl"));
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
    t.fs.failWhen = [&](const char* op, const QString& path) {
        return qstrcmp(op, "writeFile") == 0 && path == target ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    choose(target);
    const DocumentOutcome out = newList(t.ctx, list);
    ASSERT_EQ(out.failures.size(), 1);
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
    EXPECT_EQ(list.path, dir.path("open.hxl"));
    EXPECT_TRUE(list.changed); // written again at the next save
    EXPECT_EQ(recentFile(t.ctx, 1), QString());
}

TEST_F(ListDocumentTest, ACancelledSaveAsStillWritesPendingChangesToTheOpenFile)
{
    openWithEntries(dir.path("open.hxl"));
    list.copies = 9;
    list.changed = true;
    cancelDialog();
    expectClean(saveListAs(t.ctx, list));
    EXPECT_FALSE(list.changed);
    EXPECT_TRUE(dir.read("open.hxl").contains("Backages: 9\r\n"));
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
    bool defaultList;
    const char* file;
    QString caption;
};

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, NameTheListUnlessItIsTheDefaultOne)
{
    TestContext t;
    const QString path = GetParam().defaultList ? t.ctx.folders.defaultList() : QString::fromUtf8(GetParam().file);
    EXPECT_EQ(listCaption(t.ctx.folders, path), GetParam().caption);
    EXPECT_EQ(isDefaultList(t.ctx.folders, path), GetParam().defaultList);
}

INSTANTIATE_TEST_SUITE_P(Cases, Captions,
                         ::testing::Values(CaptionCase{"DefaultList", true, "", QStringLiteral("Harbex ")},
                                           CaptionCase{"OtherList", false, "/data/Lists/Work.hxl",
                                                       QStringLiteral("Harbex- Manual backup task [Work.hxl]")},
                                           CaptionCase{"DefaultNameElsewhere", false, "/data/FilesList.hxl",
                                                       QStringLiteral("Harbex- Manual backup task [FilesList.hxl]")}),
                         test::CaseName());

} // namespace
} // namespace harbex
