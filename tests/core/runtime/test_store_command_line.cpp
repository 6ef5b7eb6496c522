/*
 * Checks how the command words --copies, --restore and --find and their options are read from an
 * argument list. The parse table first asks recognises() whether the arguments belong to this
 * parser at all, then hands them to parse() with a working folder and compares the resulting
 * fields. A line that is recognised can still be unusable, which parse() reports through its error
 * text. Two further tests cover the command words alone and copyNumberFromText(), which turns the
 * value of a copy number into an int.
 */
#include "TableCases.h"
#include "core/runtime/StoreCommandLine.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using Command = StoreCommandLine::Command;

struct ParseCase {
    const char* name;
    QStringList arguments;
    Command command;
    QString path;
    // 0 when the line names no copy number; real numbers start at 1.
    int copy;
    QString to;
    // Stay as typed, relative to nothing here: unlike the path and the list they are not joined to
    // the working folder.
    QStringList only;
    bool yes;
    QString list;
    QString store;
    // False means that parse() must leave an error text. The fields before it are then
    // placeholders that the test does not compare.
    bool usable;
};

class StoreCommandParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StoreCommandParse, ReadsTheCommandAndItsOptions)
{
    const ParseCase& c = GetParam();
    ASSERT_TRUE(StoreCommandLine::recognises(c.arguments));
    // The second argument is the folder that relative paths start from. "Docs" becomes
    // /home/me/work/Docs, and "../Docs/" becomes /home/me/Docs/ with its trailing slash kept.
    const StoreCommandLine line = StoreCommandLine::parse(c.arguments, QStringLiteral("/home/me/work"));
    EXPECT_EQ(line.error.isEmpty(), c.usable) << line.error.toStdString();
    if (!c.usable)
        return;
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.path, c.path);
    EXPECT_EQ(line.copyNumber, c.copy);
    EXPECT_EQ(line.toFolder, c.to);
    EXPECT_EQ(line.only, c.only);
    EXPECT_EQ(line.yes, c.yes);
    EXPECT_EQ(line.listPath, c.list);
    EXPECT_EQ(line.storeFolder, c.store);
}

// Values may follow as the next argument or after an equals sign, and a repeated --only collects,
// while a repeated --copy is an error. A second bare argument is the list for --find but one too
// many for --copies. After "--" a word with leading dashes is a plain pattern. In
// OptionsBeforeThePath the key U02 gives copy 22, as U keys count on from 20.
INSTANTIATE_TEST_SUITE_P(
    Lines, StoreCommandParse,
    ::testing::Values(
        ParseCase{
            "Copies", {"--copies", "/data/a.doc"}, Command::Copies, "/data/a.doc", 0, "", {}, false, "", "", true},
        ParseCase{"RelativePathsBecomeAbsolute",
                  {"--copies", "../Docs/", "--list", "lists/x.hxl"},
                  Command::Copies,
                  "/home/me/Docs/",
                  0,
                  "",
                  {},
                  false,
                  "/home/me/work/lists/x.hxl",
                  "",
                  true},
        ParseCase{"RestoreEverything",
                  {"--restore", "Docs", "--copy", "3", "--to=/tmp/out", "--only", "sub/a b.txt", "--only=pics", "--yes",
                   "--store", "/media/usb/Backup"},
                  Command::Restore,
                  "/home/me/work/Docs",
                  3,
                  "/tmp/out",
                  {"sub/a b.txt", "pics"},
                  true,
                  "",
                  "/media/usb/Backup",
                  true},
        ParseCase{"OptionsBeforeThePath",
                  {"--restore", "--copy", "U02", "/data/a.doc"},
                  Command::Restore,
                  "/data/a.doc",
                  22,
                  "",
                  {},
                  false,
                  "",
                  "",
                  true},
        ParseCase{"FindWithAList",
                  {"--find", "*.ODS", "list.hxl"},
                  Command::Find,
                  "*.ODS",
                  0,
                  "",
                  {},
                  false,
                  "/home/me/work/list.hxl",
                  "",
                  true},
        ParseCase{"FindAPatternThatLooksLikeAnOption",
                  {"--find", "--", "--draft*"},
                  Command::Find,
                  "--draft*",
                  0,
                  "",
                  {},
                  false,
                  "",
                  "",
                  true},
        ParseCase{"NoPath", {"--copies"}, Command::Copies, "", 0, "", {}, false, "", "", false},
        ParseCase{"TwoPaths", {"--copies", "/a", "/b"}, Command::Copies, "", 0, "", {}, false, "", "", false},
        ParseCase{"UnknownOption", {"--copies", "/a", "--force"}, Command::Copies, "", 0, "", {}, false, "", "", false},
        ParseCase{
            "YesOnlyForRestore", {"--copies", "/a", "--yes"}, Command::Copies, "", 0, "", {}, false, "", "", false},
        ParseCase{"MissingValue", {"--restore", "/a", "--to"}, Command::Restore, "", 0, "", {}, false, "", "", false},
        ParseCase{"EmptyValue", {"--restore", "/a", "--to="}, Command::Restore, "", 0, "", {}, false, "", "", false},
        ParseCase{"BadCopyNumber",
                  {"--restore", "/a", "--copy", "N21"},
                  Command::Restore,
                  "",
                  0,
                  "",
                  {},
                  false,
                  "",
                  "",
                  false},
        ParseCase{"CopyTwice",
                  {"--restore", "/a", "--copy", "1", "--copy", "2"},
                  Command::Restore,
                  "",
                  0,
                  "",
                  {},
                  false,
                  "",
                  "",
                  false},
        ParseCase{"ListAndStore",
                  {"--find", "x", "--list", "/l.hxl", "--store", "/s"},
                  Command::Find,
                  "",
                  0,
                  "",
                  {},
                  false,
                  "",
                  "",
                  false},
        ParseCase{"FindNeedsAPattern", {"--find"}, Command::Find, "", 0, "", {}, false, "", "", false}),
    test::CaseName());

// The word has to be a whole argument: "/data/--copies" merely ends in one. An empty list must be
// answered with false too, without a first element to look at.
TEST(StoreCommandLine, KnowsItsCommandWordsOnly)
{
    EXPECT_FALSE(StoreCommandLine::recognises({}));
    EXPECT_FALSE(StoreCommandLine::recognises({"/B"}));
    EXPECT_FALSE(StoreCommandLine::recognises({"--help"}));
    EXPECT_FALSE(StoreCommandLine::recognises({"/data/--copies"}));
    EXPECT_TRUE(StoreCommandLine::recognises({"--find", "*"}));
}

struct NumberCase {
    const char* text;
    // 0 stands for text that is not a copy number, so it can never be a valid result.
    int number;
};

TEST(StoreCommandLine, ReadsCopyNumbersAndKeys)
{
    // Plain numbers run from 1 to 99. N01 to N20 are the copies 1 to 20 and U01 to U79 go on with
    // 21 to 99, so U79 is 20 + 79 = 99. N21 and U80 lie just past their ranges and give 0, even
    // though 21 is valid as a plain number. The letter may be small.
    for (const NumberCase& c : {NumberCase{"1", 1}, NumberCase{"07", 7}, NumberCase{"99", 99}, NumberCase{"N01", 1},
                                NumberCase{"n20", 20}, NumberCase{"U01", 21}, NumberCase{"u79", 99}, NumberCase{"0", 0},
                                NumberCase{"100", 0}, NumberCase{"N21", 0}, NumberCase{"U80", 0}, NumberCase{"U00", 0},
                                NumberCase{"N", 0}, NumberCase{"-1", 0}, NumberCase{"x3", 0}, NumberCase{"", 0}})
        EXPECT_EQ(copyNumberFromText(QString::fromUtf8(c.text)), c.number) << c.text;
}

} // namespace
} // namespace harbex
