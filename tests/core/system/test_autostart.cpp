/*
 * Checks the switch that starts the program at logon: which desktop entry it writes or removes,
 * when it refuses, and which state it reports. SetUp puts a VolumeFs into tc.ctx, so entries are
 * real files while the kind of volume and the failures are chosen by the test. Most tests act
 * through switchTo or isOn and then compare the entry file, the Startup setting, the recorded
 * boxes and the returned states. The volume kind, failure hook, program path and delay setting
 * must be in place before the call they are meant to affect. Table tests run one body over many
 * paths, entry files and delays.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "core/runtime/ErrorBox.h"
#include "core/system/Autostart.h"
#include "core/util/PathBytes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace harbex {
namespace {

// The whole text of the box that refuses a switch when the program's volume is not known to be
// fixed.
const QString kOnMessage = QStringLiteral("Run this Application from your hard drive");

// The real file system, with the volume of every path made fixed, removable
// or unreadable, and every entry write counted.
class VolumeFs : public test::FailingFileSystem {
public:
    // Fixed and Removable both give a ready volume and differ in the fixed flag; Unreadable makes
    // the query itself fail with EIO.
    enum class Kind { Fixed, Removable, Unreadable };
    Kind kind = Kind::Fixed;
    // Mutable because volume() is const. It keeps the asked paths in order, so a test can see
    // which folder was looked at and how often.
    mutable QStringList volumeQueries;

    FsResult<VolumeInfo> volume(const QString& path) const override
    {
        volumeQueries.append(path);
        FsResult<VolumeInfo> r;
        if (kind == Kind::Unreadable) {
            r.error = FsError::fromErrno(EIO);
            return r;
        }
        // The root is the asked path itself, not a real mount point.
        r.value.root = path;
        r.value.ready = true;
        r.value.fixed = kind == Kind::Fixed;
        return r;
    }
};

class AutostartTest : public ::testing::Test {
protected:
    test::TestContext tc;
    VolumeFs fs;
    // The state of the entry each switch leaves, for the window's menu tick.
    QList<std::optional<bool>> states;
    // Counts attempts to write the entry's own path, including those the failure hook then
    // refuses.
    int entryWrites = 0;
    // Set by a test to make chosen operations fail. When it is empty or returns FsError{}, the
    // operation goes ahead.
    std::function<FsError(const char*, const QString&)> failure;

    void SetUp() override
    {
        // This has to come before the first switch, or the volume answers would come from the
        // context's own file system.
        tc.ctx.fs = &fs;
        // The write is counted before failure is asked, so a test can replace failure at any time
        // without losing the count.
        fs.failWhen = [this](const char* op, const QString& path) {
            if (qstrcmp(op, "writeFile") == 0 && path == entryPath())
                ++entryWrites;
            return failure ? failure(op, path) : FsError{};
        };
    }
    QString entryPath() const { return autostartEntryPath(tc.ctx.folders, QStringLiteral("harbex")); }
    QByteArray entryBytes() const
    {
        QFile f(entryPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The command as the reader gives it, with the escapes of the file undone; entryBytes gives
    // the raw file instead.
    QString storedCommand() const { return readAutostartCommand(fs, tc.ctx.folders, QStringLiteral("harbex")).value; }
    // nullopt tells a setting that was not written from one written as "0". The tests of refused
    // and failed switches rely on this difference.
    std::optional<QString> startupSetting() const
    {
        const auto it = tc.settings.values.constFind(QStringLiteral("Startup"));
        return it == tc.settings.values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    // Switches the program's own entry from the open list.
    void switchTo(bool on) { states.append(Autostart(tc.ctx).setEnabled(on, openList)); }
    // A new Autostart for each question, so the answer cannot come from an object kept since the
    // switch.
    bool isOn() { return Autostart(tc.ctx).isEnabled(); }
    // Initialised from tc, so it must stay declared after it. Switching works from this list;
    // OtherListTest puts other lists here.
    QString openList = tc.ctx.folders.defaultList();

    // Switched on from the default list, then the records cleared.
    void switchedOn()
    {
        switchTo(true);
        ASSERT_TRUE(QFile::exists(entryPath()));
        // Afterwards the entry exists while Startup reads as nullopt and entryWrites is 0, so
        // whatever a test finds later comes from its own calls.
        states.clear();
        tc.settings.values.clear();
        tc.dialogs.clear();
        entryWrites = 0;
    }
};

TEST_F(AutostartTest, EntryLiesInTheAutostartFolderOfTheConfigHome)
{
    EXPECT_EQ(entryPath(), tc.ctx.folders.configHome + QStringLiteral("/autostart/harbex.desktop"));
}

TEST_F(AutostartTest, SwitchingOnWritesTheQuotedProgramPathWithS)
{
    ASSERT_FALSE(QFile::exists(tc.ctx.folders.configHome)); // the folders are created on the way
    switchTo(true);

    // The path stands inside the quotes and /S outside, which makes them two arguments. The line
    // breaks in the searched text make the whole line count, not just a part of it.
    EXPECT_TRUE(entryBytes().contains("\nExec=\"/usr/bin/harbex\" /S\n")) << entryBytes().constData();
    EXPECT_EQ(storedCommand(), QStringLiteral("\"/usr/bin/harbex\" /S"));
    EXPECT_TRUE(isOn());
    // Switched on is stored as "-1", switched off as "0".
    EXPECT_EQ(startupSetting(), QStringLiteral("-1"));
    EXPECT_EQ(states, QList<std::optional<bool>>{true});
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
    EXPECT_EQ(fs.volumeQueries, QStringList{QStringLiteral("/usr/bin")}); // the program's own folder
}

// The path is a QByteArray because a case may hold bytes that are not UTF-8.
struct PathCase {
    const char* label;
    QByteArray programPath; // raw bytes
};

class ProgramPathTest : public AutostartTest, public ::testing::WithParamInterface<PathCase> {};

// Whatever the path holds, a launcher runs exactly that program with "/S".
TEST_P(ProgramPathTest, CommandRunsExactlyTheProgram)
{
    tc.ctx.folders.programPath = pathFromBytes(GetParam().programPath);
    switchTo(true);
    ASSERT_TRUE(isOn());
    const QString command = storedCommand();
    EXPECT_TRUE(command.startsWith(QLatin1Char('"'))) << command.toStdString();
    EXPECT_TRUE(command.endsWith(QStringLiteral("\" /S"))) << command.toStdString();
    // execArguments splits the command and undoes its quoting. For "/opt/%f %u %%/harbex" the
    // command holds "/opt/%%f %%u %%%%/harbex"; two arguments must come back, the path with its
    // blanks and single percent signs, and /S.
    const std::optional<QStringList> args = execArguments(command);
    ASSERT_TRUE(args.has_value()) << command.toStdString();
    ASSERT_EQ(args->size(), 2) << command.toStdString();
    // Compared as bytes, so that a path that is not UTF-8 has to survive the way into the file and
    // back unchanged.
    EXPECT_EQ(pathToBytes(args->at(0)), GetParam().programPath);
    EXPECT_EQ(args->at(1), QStringLiteral("/S"));
}

// The cases hold characters that mean something on the way: blanks and quotes to the command,
// percent signs as field codes, backslashes and line breaks to the key file. Labels become test
// names, so they must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPathTest,
    ::testing::Values(PathCase{"plain", "/usr/bin/harbex"}, PathCase{"blank", "/opt/Harbex Tools/harbex"},
                      PathCase{"shell_characters", "/opt/my $HOME/`id`/\"q\"/100%/harbex"},
                      PathCase{"field_code", "/opt/%f %u %%/harbex"},
                      PathCase{"backslashes", "/opt/a\\b\\\\c\\/harbex"},
                      PathCase{"line_break_and_tab", "/opt/line\nbreak\ttab/harbex"},
                      PathCase{"leading_blank_folder", "/ x/harbex"}, PathCase{"not_utf8", "/opt/\xff\xfe/harbex"},
                      PathCase{"arabic", "/opt/\xd9\x87\xd8\xa7\xd8\xb1\xd8\xa8\xd9\x83\xd8\xb3/harbex"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(AutostartTest, SwitchingOnTwiceWritesOnce)
{
    switchTo(true);
    ASSERT_EQ(entryWrites, 1);
    // The entry is already there, so it is not written again, yet the state is still reported as
    // true and no box is shown.
    switchTo(true);
    EXPECT_EQ(entryWrites, 1);
    EXPECT_EQ(states, (QList<std::optional<bool>>{true, true}));
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

TEST_F(AutostartTest, SwitchingOffRemovesTheEntry)
{
    switchedOn();
    switchTo(false);
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_FALSE(isOn());
    // switchedOn cleared Startup, so this "0" was stored by switching off.
    EXPECT_EQ(startupSetting(), QStringLiteral("0"));
    EXPECT_EQ(states, QList<std::optional<bool>>{false});
}

TEST_F(AutostartTest, SwitchingOffWhenOffChangesNothing)
{
    switchTo(false);
    // With no entry to remove, not even "0" is stored; the caller still gets false as the state.
    EXPECT_EQ(startupSetting(), std::nullopt);
    EXPECT_EQ(states, QList<std::optional<bool>>{false});
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

// entryOn is the state before the switch and newValue the switch that is tried. Both rows make
// them opposite, so a switch that took effect would show.
struct OtherListCase {
    const char* label;
    bool entryOn;
    bool newValue;
};

class OtherListTest : public AutostartTest, public ::testing::WithParamInterface<OtherListCase> {};

TEST_P(OtherListTest, ChangesNothing)
{
    if (GetParam().entryOn)
        switchedOn();
    const QString lists[] = {
        tc.ctx.folders.dataDir + QStringLiteral("/Other.hxl"),
        tc.ctx.folders.dataDir + QStringLiteral("/fileslist.hxl"), // another file on Linux
        tc.ctx.folders.oneFileList(),
    };
    for (const QString& list : lists) {
        openList = list;
        switchTo(GetParam().newValue);
        // Checked inside the loop, since the three lists share one entry and a later switch could
        // hide what an earlier one did.
        EXPECT_EQ(QFile::exists(entryPath()), GetParam().entryOn) << list.toStdString();
    }
    EXPECT_EQ(entryWrites, 0);
    EXPECT_EQ(startupSetting(), std::nullopt);
    // One nullopt for each list: the caller has to tell "not looked at" apart from false.
    EXPECT_EQ(states, QList<std::optional<bool>>(3, std::nullopt)); // nothing was looked at
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherListTest,
                         ::testing::Values(OtherListCase{"switch_on", false, true},
                                           OtherListCase{"switch_off", true, false}),
                         [](const auto& p) { return std::string(p.param.label); });

struct NotFixedCase {
    const char* label;
    VolumeFs::Kind kind;
    bool entryOn;
};

class NotFixedTest : public AutostartTest, public ::testing::WithParamInterface<NotFixedCase> {};

TEST_P(NotFixedTest, RefusesEveryTimeAndKeepsTheState)
{
    if (GetParam().entryOn)
        switchedOn();
    // Changed after switchedOn, which needs a fixed volume to get its entry written.
    fs.kind = GetParam().kind;
    // Two tries, because a refusal is not remembered: the second one shows the box again.
    for (int i = 0; i < 2; ++i)
        switchTo(!GetParam().entryOn);
    EXPECT_EQ(tc.dialogs.texts(), (QStringList{kOnMessage, kOnMessage}));
    EXPECT_EQ(tc.dialogs.messages.value(0).buttons, MsgButtons::Ok);
    EXPECT_EQ(QFile::exists(entryPath()), GetParam().entryOn);
    EXPECT_EQ(entryWrites, 0);
    EXPECT_EQ(startupSetting(), std::nullopt);
    // The reported state is that of the entry, not the one asked for. In removable_off the entry
    // stays, so both answers are true: switching off is refused as well.
    EXPECT_EQ(states, QList<std::optional<bool>>(2, GetParam().entryOn));
}

INSTANTIATE_TEST_SUITE_P(Cases, NotFixedTest,
                         ::testing::Values(NotFixedCase{"removable_on", VolumeFs::Kind::Removable, false},
                                           NotFixedCase{"removable_off", VolumeFs::Kind::Removable, true},
                                           NotFixedCase{"unreadable_on", VolumeFs::Kind::Unreadable, false}),
                         [](const auto& p) { return std::string(p.param.label); });

// The entry that could not be written is not reported as switched on.
TEST_F(AutostartTest, FailedWriteShowsTheErrorAndRecordsNothing)
{
    failure = [](const char* op, const QString&) {
        return qstrcmp(op, "writeFile") == 0 ? FsError::fromErrno(EACCES) : FsError{};
    };
    switchTo(true);
    ASSERT_EQ(tc.dialogs.messages.size(), 1);
    EXPECT_TRUE(tc.dialogs.messages[0].text.endsWith(
        QStringLiteral("in procedure ApplicationSartup of Class Module CCommonAPI")))
        << tc.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(tc.dialogs.messages[0].text.startsWith(QStringLiteral("Error %1 in line 30").arg(EACCES)));
    EXPECT_FALSE(QFile::exists(entryPath()));
    // Startup stays unset, so the settings do not claim a state that the entry does not have.
    EXPECT_EQ(startupSetting(), std::nullopt);
    EXPECT_EQ(states, QList<std::optional<bool>>{false});
}

TEST_F(AutostartTest, FailedRemovalShowsTheErrorAndKeepsTheState)
{
    switchedOn();
    failure = [](const char* op, const QString&) {
        return qstrcmp(op, "removeFile") == 0 ? FsError::fromErrno(EPERM) : FsError{};
    };
    switchTo(false);
    ASSERT_EQ(tc.dialogs.messages.size(), 1);
    EXPECT_TRUE(tc.dialogs.messages[0].text.endsWith(
        QStringLiteral("in procedure ApplicationSartup of Class Module CCommonAPI")));
    EXPECT_TRUE(QFile::exists(entryPath()));
    EXPECT_EQ(startupSetting(), std::nullopt);
    // Off was asked for, but the file is still there, so the state is true and the menu tick stays
    // right.
    EXPECT_EQ(states, QList<std::optional<bool>>{true});
}

TEST_F(AutostartTest, UnreadableEntryShowsTheErrorAndReadsFalse)
{
    switchedOn();
    // Fails the read of this one path; other reads go on as usual.
    failure = [this](const char* op, const QString& path) {
        return qstrcmp(op, "readFile") == 0 && path == entryPath() ? FsError::fromErrno(EIO) : FsError{};
    };
    // An entry that exists but cannot be read counts as off. It is asked once here, as the next
    // line counts the boxes.
    EXPECT_FALSE(isOn());
    ASSERT_EQ(tc.dialogs.messages.size(), 1);
    EXPECT_TRUE(tc.dialogs.messages[0].text.startsWith(QStringLiteral("Error %1 in line 10").arg(EIO)));
    EXPECT_TRUE(tc.dialogs.messages[0].text.endsWith(
        QStringLiteral("in procedure ApplicationSartup of Class Module CCommonAPI")));
}

TEST_F(AutostartTest, RelativeProgramPathIsRefused)
{
    // What a relative path means depends on the folder it is started from, so no entry is written.
    // This box names Module MHarbex, unlike the failures of the entry file, which name CCommonAPI.
    tc.ctx.folders.programPath = QStringLiteral("bin/harbex");
    switchTo(true);
    EXPECT_FALSE(QFile::exists(entryPath()));
    ASSERT_EQ(tc.dialogs.messages.size(), 1);
    EXPECT_TRUE(
        tc.dialogs.messages[0].text.endsWith(QStringLiteral("in procedure ApplicationSartup of Module MHarbex")));
    EXPECT_EQ(states, QList<std::optional<bool>>{false});
}

struct ReadCase {
    const char* label;
    QByteArray file;
    bool on;
};

class EntryReadTest : public AutostartTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(EntryReadTest, OnExactlyWithANonEmptyExec)
{
    // Writing an entry first creates the autostart folder; the next line then replaces the file
    // with the bytes of the case. ASSERT_FALSE fits because the returned error reads as true when
    // something failed.
    ASSERT_FALSE(writeAutostartEntry(fs, tc.ctx.folders, QStringLiteral("harbex"), QStringLiteral("x")));
    ASSERT_FALSE(fs.writeFile(entryPath(), GetParam().file, false));
    EXPECT_EQ(isOn(), GetParam().on);
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

// On needs a non-empty Exec in the [Desktop Entry] group. Blanks around the equals sign and CRLF
// line ends do no harm, but a value of blanks alone, a commented key or an Exec in an action's
// group counts as off.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryReadTest,
    ::testing::Values(ReadCase{"exec", "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/harbex\" /S\n", true},
                      ReadCase{"blanks_and_crlf", "[Desktop Entry]\r\nExec = /usr/bin/harbex /S\r\n", true},
                      ReadCase{"empty_exec", "[Desktop Entry]\nType=Application\nExec=\n", false},
                      ReadCase{"blank_exec", "[Desktop Entry]\nExec=   \n", false},
                      ReadCase{"no_exec", "[Desktop Entry]\nType=Application\nName=Harbex\n", false},
                      ReadCase{"exec_in_other_group", "[Desktop Entry]\nName=Harbex\n[Desktop Action x]\nExec=harbex\n",
                               false},
                      ReadCase{"commented_exec", "[Desktop Entry]\n#Exec=harbex\n", false},
                      ReadCase{"empty_file", "", false}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(AutostartEntry, KeyFileEscapesAreUndoneOnRead)
{
    // The leading blank is written as \s, as blanks after the equals sign would be dropped on
    // reading. Line break and tab become \n and \t, and each backslash is doubled: the two in this
    // command are four in the file. Reading must give back the same text.
    const QString command = QStringLiteral(" \"/a\\\\b\nc\tmy $x\" /S");
    EXPECT_EQ(desktopEntryExec(desktopEntryBytes(command)), command);
    EXPECT_TRUE(desktopEntryBytes(command).contains("Exec=\\s\"/a\\\\\\\\b\\nc\\tmy $x\" /S\n"))
        << desktopEntryBytes(command).constData();
}

TEST(AutostartEntry, ExecQuotingMatchesTheDesktopEntryRules)
{
    EXPECT_EQ(execQuoted(QStringLiteral("/usr/bin/harbex")), QStringLiteral("\"/usr/bin/harbex\""));
    // A backslash goes before the double quote, backtick, dollar sign and backslash, and % is
    // doubled so that it starts no field code. The key file escapes come on top of this: one
    // backslash in a path is two in the command and four in the file.
    EXPECT_EQ(execQuoted(QStringLiteral("a\"b`c$d\\e%f")), QStringLiteral("\"a\\\"b\\`c\\$d\\\\e%%f\""));
    // An open quote gives nullopt, not the arguments found so far.
    EXPECT_EQ(execArguments(QStringLiteral("\"unterminated /S")), std::nullopt);
}

TEST_F(AutostartTest, EntryWriteWithEmptyNameDoesNothing)
{
    Autostart autostart(tc.ctx);
    // A returned Failure reads as false when nothing failed, so an empty name is passed over
    // without an error. The autostart folder is not even created.
    EXPECT_FALSE(autostart.writeEntry(QString(), QStringLiteral("\"/usr/bin/harbex\" /S"), true));
    EXPECT_FALSE(QFile::exists(tc.ctx.folders.configHome + QStringLiteral("/autostart")));
    EXPECT_FALSE(autostart.entryExists(QString()).value);
}

TEST_F(AutostartTest, EntryWriteRefusesANameThatIsNoPlainFileName)
{
    Autostart autostart(tc.ctx);
    // The name becomes part of the entry's path: "../escape" would lead out of the autostart
    // folder to escape.desktop in the config home, which is why that place is checked at the end.
    for (const QString& name : {QStringLiteral("../escape"), QStringLiteral(".."), QStringLiteral("a/b")}) {
        const Failure refused = autostart.writeEntry(name, QStringLiteral("\"/usr/bin/harbex\" /S"), true);
        EXPECT_TRUE(errorBoxText(refused).endsWith(
            QStringLiteral("in procedure ApplicationSartup of Class Module CCommonAPI")));
        // Asking about such a name is no error: the answer is false and ok() holds. Writing under
        // it is what gets refused.
        const Outcome<bool> exists = autostart.entryExists(name);
        EXPECT_FALSE(exists.value);
        EXPECT_TRUE(exists.ok());
    }
    EXPECT_FALSE(QFile::exists(tc.ctx.folders.configHome + QStringLiteral("/escape.desktop")));
    EXPECT_FALSE(QFile::exists(tc.ctx.folders.configHome + QStringLiteral("/autostart")));
}

TEST_F(AutostartTest, EntryWriteWithFalseRemovesWhateverTheCommand)
{
    Autostart autostart(tc.ctx);
    ASSERT_FALSE(autostart.writeEntry(QStringLiteral("harbex"), QStringLiteral("\"/usr/bin/harbex\" /S"), true));
    ASSERT_TRUE(autostart.entryExists(QStringLiteral("harbex")).value);
    // The command is the same as before; the last argument alone turns the write into a removal of
    // the entry with this name.
    EXPECT_FALSE(autostart.writeEntry(QStringLiteral("harbex"), QStringLiteral("\"/usr/bin/harbex\" /S"), false));
    EXPECT_FALSE(autostart.entryExists(QStringLiteral("harbex")).value);
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

TEST_F(AutostartTest, EntryPassesDesktopFileValidate)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is an outside tool, so the test is skipped where it is not installed.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // With a delay set, the delay keys are in the file and get validated too. 45 differs from the
    // default 30, so the setting must have been used.
    tc.settings.values.insert(QStringLiteral("AutostartDelay"), QStringLiteral("45"));
    for (const QString& program :
         {QStringLiteral("/usr/bin/harbex"), QStringLiteral("/opt/my $dir/\"q\"/100% done/a\\b/harbex")}) {
        tc.ctx.folders.programPath = program;
        switchTo(true);
        ASSERT_TRUE(QFile::exists(entryPath()));
        QProcess p;
        p.start(validator, {entryPath()});
        // Also false when the process could not start, so the exit code below belongs to a run
        // that ended.
        ASSERT_TRUE(p.waitForFinished(30000));
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 0) << out.constData();
        // The validator can print warnings and still exit with 0, so its output has to be empty as
        // well.
        EXPECT_TRUE(out.trimmed().isEmpty()) << out.constData();
        EXPECT_TRUE(entryBytes().contains("\nX-GNOME-Autostart-Delay=45\n")) << entryBytes().constData();
        // Removes the entry so that the next path gets a new one; switching on with an entry in
        // place can leave the file as it is.
        switchTo(false);
    }
}

struct DelayCase {
    std::string name;
    std::optional<QString> setting; // "AutostartDelay"; nullopt: not set
    int delay;                      // what the entry asks for; 0: no delay keys
};

class DelayTest : public AutostartTest, public ::testing::WithParamInterface<DelayCase> {};

// The session waits as long as the setting says before it starts the logon
// backup; GNOME and MATE each read their own key.
TEST_P(DelayTest, EntryAsksForTheDelayOfTheSettings)
{
    // Without a value the key stays absent, which is not the same as empty text: the default case
    // needs a missing key.
    if (GetParam().setting)
        tc.settings.values.insert(QStringLiteral("AutostartDelay"), *GetParam().setting);
    switchTo(true);
    const QByteArray entry = entryBytes();
    // Gives 0 for an entry without delay keys, so this one comparison serves both branches below.
    EXPECT_EQ(desktopEntryDelay(entry), GetParam().delay) << entry.constData();
    if (GetParam().delay > 0) {
        const QByteArray n = QByteArray::number(GetParam().delay);
        EXPECT_TRUE(entry.contains("\nX-GNOME-Autostart-Delay=" + n + "\n")) << entry.constData();
        EXPECT_TRUE(entry.contains("\nX-MATE-Autostart-Delay=" + n + "\n")) << entry.constData();
    } else {
        // This text is part of both key names, so finding it would mean that either key was
        // written.
        EXPECT_FALSE(entry.contains("Autostart-Delay")) << entry.constData();
    }
    EXPECT_EQ(storedCommand(), QStringLiteral("\"/usr/bin/harbex\" /S")); // the delay leaves the command alone
}

// 20000 is cut down to kMaxAutostartDelay and -5 counts as 0, which leaves the keys out. "soon" is
// no number and gives the default 30, as a missing setting does.
INSTANTIATE_TEST_SUITE_P(Cases, DelayTest,
                         ::testing::Values(DelayCase{"default", std::nullopt, 30},
                                           DelayCase{"chosen", QStringLiteral("90"), 90},
                                           DelayCase{"none", QStringLiteral("0"), 0},
                                           DelayCase{"negative", QStringLiteral("-5"), 0},
                                           DelayCase{"above_an_hour", QStringLiteral("20000"), kMaxAutostartDelay},
                                           DelayCase{"not_a_number", QStringLiteral("soon"), 30}),
                         test::CaseName());

TEST_F(AutostartTest, RefreshWritesAChangedDelayAndKeepsTheCommand)
{
    switchedOn(); // with the default delay, 30
    // The entry was written by a program elsewhere; its command stays.
    tc.ctx.folders.programPath = QStringLiteral("/home/me/build/src/harbex");
    // The program path now differs from the one in the entry, but refreshDelay compares the delay
    // alone: 30 against 30.
    EXPECT_FALSE(Autostart(tc.ctx).refreshDelay());
    EXPECT_EQ(entryWrites, 0); // the delay has not changed: nothing written

    tc.settings.values.insert(QStringLiteral("AutostartDelay"), QStringLiteral("120"));
    // 120 against the 30 in the file leads to one write. The command is taken over from the old
    // entry; built from programPath it would name /home/me/build/src/harbex.
    EXPECT_FALSE(Autostart(tc.ctx).refreshDelay());
    EXPECT_EQ(entryWrites, 1);
    EXPECT_EQ(desktopEntryDelay(entryBytes()), 120);
    EXPECT_EQ(storedCommand(), QStringLiteral("\"/usr/bin/harbex\" /S"));
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

TEST_F(AutostartTest, RefreshWithoutAnEntryWritesNone)
{
    tc.settings.values.insert(QStringLiteral("AutostartDelay"), QStringLiteral("120"));
    // A changed delay must not switch the program on: without an entry there is nothing to
    // refresh, and that is no failure.
    EXPECT_FALSE(Autostart(tc.ctx).refreshDelay());
    EXPECT_FALSE(QFile::exists(entryPath()));
}

TEST_F(AutostartTest, FailedRefreshIsReturned)
{
    switchedOn();
    tc.settings.values.insert(QStringLiteral("AutostartDelay"), QStringLiteral("120"));
    failure = [this](const char* op, const QString& path) {
        return qstrcmp(op, "writeFile") == 0 && path == entryPath() ? FsError::fromErrno(EROFS) : FsError{};
    };
    // The failure is handed to the caller as the return value, unlike in setEnabled, which returns
    // the state. The refused write must leave the old entry whole, so its delay still reads 30 and
    // not 120.
    const Failure f = Autostart(tc.ctx).refreshDelay();
    EXPECT_TRUE(errorBoxText(f).endsWith(QStringLiteral("in procedure ApplicationSartup of Class Module CCommonAPI")))
        << errorBoxText(f).toStdString();
    EXPECT_EQ(desktopEntryDelay(entryBytes()), 30); // the entry as it was
}

} // namespace
} // namespace harbex
