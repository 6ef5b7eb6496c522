/*
 * Drives ListEditor through adding files, folders, rules and drops, and through deleting and
 * clearing. Dialog answers are queued first, then one editor call takes them, changes the shared
 * list, saves it and returns an outcome with messages, failures and the row to select. The tests
 * check the entries in memory against the item lines read back from disk, and check which edits
 * switch the logon start. Adding through a dialog switches it on, emptying the list switches it
 * off, and a drop leaves it as it was. A last test covers turning dropped URLs into local paths
 * byte for byte.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/document/BackupList.h"
#include "core/document/ListEditing.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/util/PathBytes.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

// Keeps every switch of the logon start.
class RecordingAutostart : public AutostartSwitch {
public:
    struct Call {
        bool on;
        QString openList;
    };
    // In call order, so a test can check both how often the switch was made and with which list;
    // an empty list proves that an edit left the logon start alone.
    QList<Call> calls;
    void setEnabled(bool on, const QString& openList) override { calls.append({on, openList}); }
};

class ListEditingTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir dir;
    RecordingAutostart autostart;
    BackupList& list = t.list;
    // The places that count as bare drives for the editor. The initialiser reads t.home, so this
    // member has to stay declared after t.
    QStringList drives{t.home.path(), QStringLiteral("/media/usb")};

    void SetUp() override { ASSERT_TRUE(t.ctx.folders.ensureDataDir()); }
    // Builds a new editor for each call. What carries over from one edit to the next lives in the
    // fixture: the list, the recorded switches, the progress and the cancel request.
    ListEditor editor() { return ListEditor(t.ctx, list, autostart, t.progress, t.cancel, drives); }
    QStringList paths() const { return list.entries.paths(); }
    // Takes its own copy to sort. It serves the tests that find files by reading a folder, where
    // the order of names is not part of what is checked.
    QStringList sorted(QStringList l) const
    {
        std::sort(l.begin(), l.end());
        return l;
    }
    // The list file as written: its item lines.
    QStringList savedItems() const
    {
        // Reads the file itself, not the list in memory, so a missing save is noticed. For example
        // "BackupTo: /x\r\nBackages: 7\r\n/a.txt\r\n" splits into four pieces; the two settings
        // and the empty piece after the last line break are skipped, which leaves "/a.txt".
        const QByteArray bytes = dir.read(list.path);
        QStringList out;
        for (const QByteArray& line : bytes.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            if (!l.isEmpty() && !l.startsWith("BackupTo: ") && !l.startsWith("Backages: "))
                out.append(pathFromBytes(l));
        }
        return out;
    }
    void answer(FileDialogResult r) { t.dialogs.fileAnswers.push_back(std::move(r)); }
    void chooseFiles(const QStringList& files)
    {
        FileDialogResult r;
        r.accepted = true;
        r.paths = files;
        r.folder = dir.path();
        answer(r);
    }
    // Answers as if a name had been typed instead of picked: paths stays empty, and the editor has
    // to work out the files from the text and the folder the dialog was in.
    void type(const QString& typed, const QString& folder)
    {
        FileDialogResult r;
        r.accepted = true;
        r.typedText = typed;
        r.folder = folder;
        answer(r);
    }
    void chooseFolder(const QString& folder)
    {
        FileDialogResult r;
        r.accepted = true;
        r.paths = {folder};
        r.folder = folder;
        answer(r);
    }
    // Also checks that nothing is left unsaved, so it does not fit a test that makes the save
    // fail.
    void expectClean(const EditOutcome& out)
    {
        for (const Failure& f : out.failures)
            ADD_FAILURE() << errorBoxText(f).toStdString();
        EXPECT_FALSE(list.changed) << "every edit is saved at once";
    }
};

TEST_F(ListEditingTest, OneChosenFileIsAddedAsAFileEntrySavedAndSelected)
{
    const QString file = dir.file("docs/report.odt", "text");
    chooseFiles({file});
    const EditOutcome out = editor().addFiles();
    expectClean(out);
    EXPECT_EQ(paths(), QStringList({file}));
    // The stored suffix includes its dot.
    EXPECT_EQ(list.entries.at(0).suffix, QStringLiteral(".odt"));
    EXPECT_EQ(out.selectRow, 0);
    EXPECT_EQ(savedItems(), QStringList({file}));
    // The dialog is that of choosing files to add.
    ASSERT_EQ(t.dialogs.fileRequests.size(), 1);
    EXPECT_EQ(t.dialogs.fileRequests.front().mode, FileDialogRequest::Mode::OpenFiles);
}

TEST_F(ListEditingTest, SeveralChosenFilesAreAddedFromTheLastToTheFirst)
{
    const QString a = dir.file("a.txt");
    const QString b = dir.file("b.txt");
    const QString c = dir.file("c"); // a name of one character, no extension
    chooseFiles({a, b, c});
    const EditOutcome out = editor().addFiles();
    expectClean(out);
    // The choice is worked through from its end, so a, b, c is stored as c, b, a. The row to
    // select is 2, that of a, the file added last.
    EXPECT_EQ(paths(), QStringList({c, b, a}));
    EXPECT_EQ(out.selectRow, 2);
    EXPECT_EQ(t.progress.lines.size(), 3); // "Adding file" for each, in the busy dialog
    EXPECT_TRUE(t.progress.lines.front().startsWith(QStringLiteral("Adding file: ") + c));
}

TEST_F(ListEditingTest, ACancelStopsSeveralFilesBetweenTwoFilesAndKeepsWhatWasAdded)
{
    const QString a = dir.file("a.txt");
    const QString b = dir.file("b.txt");
    const QString c = dir.file("c.txt");
    chooseFiles({a, b, c});
    // "Close" while the first file is shown.
    t.progress.onLine = [this](const QString&) { t.cancel.request(CancelRequest::Cause::ProgressClosed); };
    const EditOutcome out = editor().addFiles();
    expectClean(out);
    // The request comes with the first progress line, which is for c. That file is still added,
    // since the stop takes effect only between files; b and a are not reached. What was added is
    // saved all the same.
    EXPECT_EQ(paths(), QStringList({c}));
    EXPECT_EQ(savedItems(), QStringList({c}));
}

TEST_F(ListEditingTest, ATypedPatternAddsThePlainFilesOfItsFolderThatMatch)
{
    const QString one = dir.file("in/one.txt");
    const QString two = dir.file("in/TWO.TXT"); // patterns ignore letter case
    // These four must stay out, each for its own reason: a hidden name, another extension, a
    // folder whose name matches, and a matching file one level down.
    dir.file("in/.hidden.txt");
    dir.file("in/other.odt");
    dir.folder("in/folder.txt");
    dir.file("in/sub/deep.txt");
    type(QStringLiteral("*.txt"), dir.path("in"));
    const EditOutcome out = editor().addFiles();
    expectClean(out);
    EXPECT_EQ(sorted(paths()), sorted({one, two}));
}

TEST_F(ListEditingTest, ATypedPatternMayNameItsOwnFolder)
{
    const QString one = dir.file("elsewhere/one.txt");
    // The folder in the typed text wins over the one the dialog was in, which holds no matching
    // file itself.
    type(dir.path("elsewhere/*.txt"), dir.path());
    expectClean(editor().addFiles());
    EXPECT_EQ(paths(), QStringList({one}));
}

TEST_F(ListEditingTest, ATypedNameEndingInSlashStarAddsEveryFileBelowTheFolder)
{
    const QString top = dir.file("tree/top.txt");
    const QString hidden = dir.file("tree/.config");
    const QString deep = dir.file("tree/a/b/deep.odt");
    const QString side = dir.file("tree/c/side");
    dir.folder("tree/empty");
    dir.link("tree/link", dir.path("tree/top.txt")); // links are not followed
    type(QStringLiteral("tree/*"), dir.path());
    const EditOutcome out = editor().addFiles();
    expectClean(out);
    EXPECT_EQ(sorted(paths()), sorted({top, hidden, deep, side}));
    // Files of a folder come before those of its sub-folders.
    EXPECT_LT(paths().indexOf(top), paths().indexOf(deep));
    for (const QString& p : paths())
        EXPECT_FALSE(p.endsWith(QLatin1Char('/'))) << "no folder entry is made";
}

struct TypedCase {
    const char* name;
    const char* typed; // relative to the folder the dialog was in
    QStringList added; // relative to that folder
};

// Takes the fixture from ListEditingTest and adds only the parameter, so each row starts with its
// own folder and an empty list.
class TypedNames : public ListEditingTest, public ::testing::WithParamInterface<TypedCase> {};

// What a typed name adds: it is cut before a "?" or a control character,
// and a name whose usable part is a folder adds nothing.
TEST_P(TypedNames, AddWhatTheirUsablePartNames)
{
    // "a" and "a.txt" both exist so that "a?txt" can tell a cut from a wildcard: cut before the
    // "?" it names "a", while as a wildcard it would match "a.txt".
    dir.file("a");
    dir.file("a.txt");
    dir.file("b.txt");
    dir.folder("folder");
    type(QString::fromUtf8(GetParam().typed), dir.path());
    expectClean(editor().addFiles());
    QStringList expected;
    for (const QString& p : GetParam().added)
        expected.append(dir.path(p));
    // Compared without sorting, as no row adds more than one file.
    EXPECT_EQ(paths(), expected);
}

// The usable part is found first and looked up afterwards: "folder?x" becomes "folder", which
// exists but is a folder, and "?a.txt" leaves nothing to look up. A missing file or an unmatched
// pattern is no failure either, since the test expects a clean outcome.
INSTANTIATE_TEST_SUITE_P(Cases, TypedNames,
                         ::testing::Values(TypedCase{"PlainName", "b.txt", {"b.txt"}},
                                           TypedCase{"CutBeforeQuestionMark", "a?txt", {"a"}},
                                           TypedCase{"CutBeforeAControlCharacter", "b.txt\tjunk", {"b.txt"}},
                                           TypedCase{"CutBeforeADirectionMark", "b.txt\u200f", {"b.txt"}},
                                           TypedCase{"AFolderAddsNothing", "folder", {}},
                                           TypedCase{"AFolderBeforeTheQuestionMarkAddsNothing", "folder?x", {}},
                                           TypedCase{"NothingUsable", "?a.txt", {}},
                                           TypedCase{"NoSuchFile", "missing.txt", {}},
                                           TypedCase{"APatternMatchingNothing", "*.none", {}}),
                         test::CaseName());

TEST_F(ListEditingTest, ACancelledAddStillSwitchesTheLogonStartOnAndRewritesTheList)
{
    // A path with no file behind it yet, so the file's existence afterwards proves that the
    // cancelled add wrote the list.
    list.path = dir.path("list.hxl");
    answer(FileDialogResult{}); // cancelled
    expectClean(editor().addFiles());
    ASSERT_EQ(autostart.calls.size(), 1);
    EXPECT_TRUE(autostart.calls.front().on);
    EXPECT_EQ(autostart.calls.front().openList, list.path);
    EXPECT_TRUE(dir.exists("list.hxl"));
    EXPECT_EQ(list.entries.count(), 0);
}

TEST_F(ListEditingTest, AFolderIsAddedWithItsSubFoldersAndAgainAsARule)
{
    const QString folder = dir.folder("Projects");
    dir.file("Projects/a.txt");
    chooseFolder(folder);
    expectClean(editor().addFolder());
    // The same folder again adds nothing and says nothing.
    chooseFolder(folder);
    const EditOutcome again = editor().addFolder();
    expectClean(again);
    EXPECT_TRUE(again.message.isEmpty());
    // As a rule it is another entry: the stored paths differ.
    chooseFolder(folder);
    expectClean(editor().addRule());
    EXPECT_EQ(paths(), QStringList({folder + QStringLiteral("/"), folder + QStringLiteral("/*")}));
    EXPECT_EQ(list.entries.at(0).kind, BackupEntry::Kind::Folder);
    EXPECT_EQ(list.entries.at(1).kind, BackupEntry::Kind::Rule);
    EXPECT_EQ(list.entries.at(1).name, QStringLiteral("Projects"));
    EXPECT_EQ(savedItems(), paths());
    // Three calls for three dialogs: the repeated folder switches the logon start on again
    // although it adds no entry.
    ASSERT_EQ(autostart.calls.size(), 3);
    for (const RecordingAutostart::Call& c : autostart.calls)
        EXPECT_TRUE(c.on);
    ASSERT_EQ(t.dialogs.fileRequests.size(), 3);
    // The folder and the rule dialog carry different kind numbers, so the two requests can be told
    // apart.
    EXPECT_EQ(t.dialogs.fileRequests.at(0).kind, 3);
    EXPECT_EQ(t.dialogs.fileRequests.at(2).kind, 4);
}

struct DriveCase {
    const char* name;
    bool home; // the home folder, else the given path
    const char* folder;
};

class BareDrives : public ListEditingTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(BareDrives, AreRefusedWithAMessage)
{
    // The home folder is made for each test context, so its path cannot stand in the table.
    const QString folder = GetParam().home ? t.home.path() : QString::fromUtf8(GetParam().folder);
    chooseFolder(folder);
    const EditOutcome out = editor().addFolder();
    EXPECT_EQ(out.message, QStringLiteral("Add sub path; not a drive"));
    EXPECT_EQ(list.entries.count(), 0);
    chooseFolder(folder);
    EXPECT_EQ(editor().addRule().message, QStringLiteral("Add sub path; not a drive"));
    EXPECT_EQ(list.entries.count(), 0);
}

// The volume is written "/media/usb/" here but "/media/usb" in drives, so the comparison must not
// depend on the slash at the end.
INSTANTIATE_TEST_SUITE_P(Cases, BareDrives,
                         ::testing::Values(DriveCase{"Root", false, "/"}, DriveCase{"Home", true, ""},
                                           DriveCase{"AnOfferedVolume", false, "/media/usb/"}),
                         test::CaseName());

TEST_F(ListEditingTest, ADropAddsFilesAndFoldersAndLeavesTheLogonStartAlone)
{
    const QString file = dir.file("drop/file.txt");
    const QString folder = dir.folder("drop/Folder");
    dir.file("drop/Folder/inside.txt");
    // Four paths give two entries: the missing one is passed over without a message, and the
    // folder with a slash at its end is the same stored path as the folder without it.
    const EditOutcome out = editor().addDropped({file, folder, dir.path("drop/missing"), folder + QStringLiteral("/")});
    expectClean(out);
    EXPECT_EQ(paths(), QStringList({file, folder + QStringLiteral("/")}));
    EXPECT_EQ(list.entries.at(1).kind, BackupEntry::Kind::Folder);
    EXPECT_EQ(out.selectRow, 1);
    EXPECT_TRUE(autostart.calls.isEmpty());
    EXPECT_EQ(savedItems(), paths());
}

TEST_F(ListEditingTest, DeletingTheLastEntrySwitchesTheLogonStartOff)
{
    const QString a = dir.file("a.txt");
    const QString b = dir.file("b.txt");
    const QString c = dir.file("c.txt");
    for (const QString& p : {a, b, c})
        addToList(t.ctx, list, p);
    EditOutcome out = editor().deleteEntries({1});
    expectClean(out);
    EXPECT_EQ(paths(), QStringList({a, c}));
    EXPECT_EQ(out.selectRow, 1); // the last entry
    // Two entries remain, so the logon start must not be touched yet; only the deletion that
    // empties the list switches it off.
    EXPECT_TRUE(autostart.calls.isEmpty());
    // Both numbers refer to the rows as they are before the call. Removing row 0 first without
    // allowing for the shift would leave c behind.
    out = editor().deleteEntries({0, 1});
    expectClean(out);
    EXPECT_EQ(list.entries.count(), 0);
    EXPECT_EQ(savedItems(), QStringList());
    ASSERT_EQ(autostart.calls.size(), 1);
    EXPECT_FALSE(autostart.calls.front().on);
    // The switch-off names the default list.
    EXPECT_EQ(autostart.calls.front().openList, t.ctx.folders.defaultList());
}

TEST_F(ListEditingTest, DeletingWithNothingSelectedSaysSoAndChangesNothing)
{
    addToList(t.ctx, list, dir.file("a.txt"));
    const EditOutcome out = editor().deleteEntries({});
    EXPECT_EQ(out.message, QStringLiteral("Nothing is selected in the backup list"));
    EXPECT_EQ(list.entries.count(), 1);
    // addToList changes only the list in memory, so a file at this path would mean that the
    // refused deletion had saved.
    EXPECT_FALSE(dir.exists(list.path));
}

TEST_F(ListEditingTest, ClearAllEmptiesTheListAndSwitchesTheLogonStartOff)
{
    addToList(t.ctx, list, dir.file("a.txt"));
    addToList(t.ctx, list, dir.file("b.txt"));
    expectClean(editor().clearAll());
    EXPECT_EQ(list.entries.count(), 0);
    EXPECT_EQ(savedItems(), QStringList());
    ASSERT_EQ(autostart.calls.size(), 1);
    EXPECT_FALSE(autostart.calls.front().on);
}

TEST_F(ListEditingTest, AFailedSaveIsReturnedAndTheListStaysChanged)
{
    t.fs.failWhen = [this](const char* op, const QString& path) {
        return qstrcmp(op, "writeFile") == 0 && path == list.path ? FsError::fromErrno(ENOSPC) : FsError{};
    };
    const EditOutcome out = editor().addDropped({dir.file("a.txt")});
    ASSERT_EQ(out.failures.size(), 1);
    EXPECT_EQ(out.failures.front().site, ErrorSite::ListSave);
    // The flag has to survive the failed write, or a later save would take the list as already
    // stored.
    EXPECT_TRUE(list.changed);
}

TEST(DroppedUrls, GiveTheirLocalPathsWithEveryByte)
{
    // The byte \xe9 alone is not valid UTF-8, so a plain text conversion would lose it. The space
    // after it also ends the hex escape, which would otherwise take in following hex digits.
    const QByteArray raw("/tmp/caf\xe9 a+b/x");
    QList<QUrl> urls = {QUrl::fromEncoded("file:///home/me/My%20Documents/a.txt"),
                        QUrl::fromEncoded("file://localhost/srv/x"), QUrl::fromEncoded("file:///tmp/caf%E9%20a+b/x"),
                        QUrl::fromEncoded("https://example.org/a"), QUrl::fromEncoded("file://otherhost/srv/y")};
    // An empty host and "localhost" count as local; the web address and the other host are dropped
    // without a placeholder. "%20" turns into a space while "+" stays a plus sign.
    EXPECT_EQ(localPathsOf(urls), QStringList({"/home/me/My Documents/a.txt", "/srv/x", pathFromBytes(raw)}));
    // Index 2 in the result is the third URL, as the two dropped ones come after it. Going back to
    // bytes must give exactly the name on disk.
    EXPECT_EQ(pathToBytes(localPathsOf(urls).at(2)), raw);
}

} // namespace
} // namespace harbex
