/*
 * Checks how CommandLine::split divides the program's arguments into a switch word and one
 * argument, and which switches mark a run as unattended. A table covers the general splitting; a
 * separate loop covers the verify switch, which alone accepts an extra option.
 */
#include "TableCases.h"
#include "core/runtime/CommandLine.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

struct SplitCase {
    const char* name;
    QStringList arguments;
    QString switchWord;
    QString argument;
    bool unattended;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, GivesSwitchAndArgument)
{
    const SplitCase& c = GetParam();
    const CommandLine line = CommandLine::split(c.arguments);
    // Compared exactly, so a change in the switch's upper or lower case shows up here.
    EXPECT_EQ(line.switchWord, c.switchWord);
    EXPECT_EQ(line.argument, c.argument);
    EXPECT_EQ(line.isUnattended(), c.unattended);
}

const QString q = QStringLiteral("\"");

// Switches match in any case, and a single-word one keeps its typed spelling: "/bACKUP" stays so.
// The two-word form is the exception: "/DELE" with "temp" comes out as "/Dele Temp", while "/Dele"
// alone is taken as a path. One pair of quotes around an argument is removed, but a bare pair with
// nothing inside stays. Unknown switches are split off too, yet never count as unattended.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(
        SplitCase{"Empty", {}, "", "", false}, SplitCase{"BackupShort", {"/B"}, "/B", "", true},
        SplitCase{"BackupAnyCase", {"/bACKUP", "/data/list.hxl"}, "/bACKUP", "/data/list.hxl", true},
        SplitCase{"StartupLower", {"/s"}, "/s", "", true},
        SplitCase{"Restore", {"/Restore", "/data/a.doc"}, "/Restore", "/data/a.doc", true},
        SplitCase{"DeleteTempShort", {"/d"}, "/d", "", true},
        SplitCase{"DeleTemp", {"/Dele", "Temp"}, "/Dele Temp", "", true},
        SplitCase{"DeleTempAnyCase", {"/DELE", "temp"}, "/Dele Temp", "", true},
        SplitCase{"AuthorIsNotUnattended", {"/Author"}, "/Author", "", false},
        // An absolute path is the argument, not a switch.
        SplitCase{"AbsolutePath", {"/data/list.hxl"}, "", "/data/list.hxl", false},
        SplitCase{"PathNamedLikeAPrefix", {"/Bin/list.hxl"}, "", "/Bin/list.hxl", false},
        SplitCase{"DeleAloneIsAPath", {"/Dele"}, "", "/Dele", false},
        // A single argument keeps its blanks; a path split by the shell is joined back.
        SplitCase{"PathWithBlanks", {"/data/My Lists/a.hxl"}, "", "/data/My Lists/a.hxl", false},
        SplitCase{"PathSplitByShell", {"/B", "/data/My", "Lists/a.hxl"}, "/B", "/data/My Lists/a.hxl", true},
        SplitCase{"QuotedPath", {q + "/data/a b.hxl" + q}, "", "/data/a b.hxl", false},
        SplitCase{"QuotedAfterSwitch", {"/B", q + "/data/x.doc" + q}, "/B", "/data/x.doc", true},
        SplitCase{"TwoQuotesKept", {q + q}, "", q + q, false},
        // "-B" and a backslash are unknown switches: the rest is the argument.
        SplitCase{"DashB", {"-B", "/data/list.hxl"}, "-B", "/data/list.hxl", false},
        SplitCase{"BackslashB", {"\\B", "/data/list.hxl"}, "\\B", "/data/list.hxl", false},
        SplitCase{"LeadingBackslashAlone", {"\\\\server\\share\\list.hxl"}, "\\\\server\\share\\list.hxl", "", false}),
    test::CaseName());

TEST(CommandLineVerify, TakesQuickAnywhereAndTheRestAsTheList)
{
    struct Case {
        QStringList arguments;
        QString argument;
        bool quick;
    };
    // The option is taken out before the remaining words are joined: "/data/My", "Lists.hxl",
    // "--quick" gives "/data/My Lists.hxl" and quick set. It may stand before or after the list,
    // and with no list the argument stays empty.
    for (const Case& c :
         {Case{{"/V"}, "", false}, Case{{"/verify", "/data/a.hxl"}, "/data/a.hxl", false},
          Case{{"/V", "--quick"}, "", true}, Case{{"/V", "--quick", "/data/a.hxl"}, "/data/a.hxl", true},
          Case{{"/VERIFY", "/data/My", "Lists.hxl", "--quick"}, "/data/My Lists.hxl", true}}) {
        const CommandLine line = CommandLine::split(c.arguments);
        // The joined arguments are printed on failure, since the loop's cases have no names of
        // their own.
        EXPECT_TRUE(line.isVerify()) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.argument, c.argument);
        EXPECT_EQ(line.quick, c.quick);
    }
    // Only after /V is "--quick" an option.
    EXPECT_EQ(CommandLine::split({"/B", "--quick"}).argument, QStringLiteral("--quick"));
}

} // namespace
} // namespace harbex
