/*
 * Checks which entries below a listed folder a set of exclude patterns leaves out. Each row of the
 * table adds one pattern to a fresh ExcludePatterns and asks about one entry, giving its absolute
 * path, its path from the listed folder and whether it is a folder. The entries are names only;
 * nothing is read from disk. The tests after the table cover what one pattern cannot show: the
 * order within a list, texts that are refused, and names escaped so that they stand for
 * themselves.
 */
#include "TableCases.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

// The listed folder the entries of the table lie in.
const QString kListed = QStringLiteral("/home/me/Projects");

// One pattern held against one entry. Pattern and path are bytes because some rows hold bytes that
// are not valid UTF-8, which a text literal could not carry.
struct PatternCase {
    const char* name;
    QByteArray pattern; // bytes, as a list file holds them
    QByteArray relPath; // from the top of the listed folder
    bool folder;
    bool matched;
};

// A pattern with a "/" inside is anchored: "src/gen" matches "src/gen" but not "app/src/gen". A
// "/" at the end does not anchor, so "build/" still matches the folder "app/src/build".
class PatternTable : public ::testing::TestWithParam<PatternCase> {};

// The answer is about the entry itself and not about the folders above it. "build/" matches the
// folder "build" but not "build/x.o", so code that walks a tree cannot count on a match for the
// contents of an excluded folder.
TEST_P(PatternTable, MatchesAsGitignoreDoes)
{
    const PatternCase& c = GetParam();
    ExcludePatterns patterns;
    // A refused pattern ends the test here. Otherwise each row that expects no match would pass
    // without its pattern having been tried.
    ASSERT_TRUE(patterns.add(pathFromBytes(c.pattern)));
    // Bytes that are not UTF-8 become lone low surrogates, 0x80 for instance U+DC80. The character
    // U+10080 is the pair D800 DC80 in a QString, so its second half looks just like that escape.
    // Comparing single code units would make "*\x80" match it; the row NoBadByteInsideALetter
    // expects that it does not.
    const QString rel = pathFromBytes(c.relPath);
    EXPECT_EQ(patterns.excludes(joinPath(kListed, rel), rel, c.folder), c.matched);
}

constexpr bool kFolder = true;
constexpr bool kFile = false;

// clang-format off: one case a line
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternTable,
    ::testing::Values(
        // A name pattern matches at any depth, files and folders alike.
        PatternCase{"NameAtTheTop", "*.tmp", "a.tmp", kFile, true},
        PatternCase{"NameDeepDown", "*.tmp", "deep/down/a.tmp", kFile, true},
        PatternCase{"NameOfAFolder", "*.tmp", "x.tmp", kFolder, true},
        PatternCase{"NameMustMatchWhole", "*.tmp", "a.tmpx", kFile, false},
        PatternCase{"NameNotAFolderAbove", "*.tmp", "x.tmp/inside", kFile, false},
        PatternCase{"StarMatchesDotNames", "*", ".hidden", kFile, true},
        // Letter case counts, as in Linux names.
        PatternCase{"CaseCounts", "*.tmp", "a.TMP", kFile, false},
        PatternCase{"CaseThroughASet", "*.[tT][mM][pP]", "a.TMP", kFile, true},
        // A trailing "/": folders only.
        PatternCase{"FolderPatternOnAFolder", "build/", "build", kFolder, true},
        PatternCase{"FolderPatternDeepDown", "build/", "app/src/build", kFolder, true},
        PatternCase{"FolderPatternNotOnAFile", "build/", "build", kFile, false},
        PatternCase{"FolderPatternNotOnItsFiles", "build/", "build/x.o", kFile, false},
        // A "/" inside: from the top of the listed folder.
        PatternCase{"AnchoredAtTheTop", "src/gen", "src/gen", kFolder, true},
        PatternCase{"AnchoredNotDeeper", "src/gen", "app/src/gen", kFolder, false},
        PatternCase{"StarStaysInItsName", "src/*.c", "src/a/b.c", kFile, false},
        PatternCase{"StarInAnAnchoredName", "src/*.c", "src/b.c", kFile, true},
        // A leading "/": an absolute path.
        PatternCase{"AbsoluteFolder", "/home/me/Projects/big/", "big", kFolder, true},
        PatternCase{"AbsoluteFolderNotAFile", "/home/me/Projects/big/", "big", kFile, false},
        PatternCase{"AbsoluteNamesThatEntryOnly", "/home/me/Projects/big/", "big/x", kFile, false},
        PatternCase{"AbsoluteElsewhere", "/home/you/Projects/big/", "big", kFolder, false},
        PatternCase{"AbsoluteWithAStar", "/home/*/Projects/big", "big", kFolder, true},
        PatternCase{"AbsoluteIsNotRelative", "/big", "big", kFolder, false},
        // "**" as a whole name.
        PatternCase{"InsideCacheNotCacheItself", "**/cache/**", "cache", kFolder, false},
        PatternCase{"InsideCache", "**/cache/**", "cache/x", kFile, true},
        PatternCase{"InsideADeepCache", "**/cache/**", "a/b/cache/c/d", kFile, true},
        PatternCase{"CacheAtAnyDepth", "**/cache", "a/b/cache", kFolder, true},
        PatternCase{"CacheAtTheTop", "**/cache", "cache", kFolder, true},
        PatternCase{"NoFolderBetween", "a/**/b", "a/b", kFile, true},
        PatternCase{"FoldersBetween", "a/**/b", "a/x/y/b", kFile, true},
        PatternCase{"BetweenIsAnchored", "a/**/b", "x/a/b", kFile, false},
        PatternCase{"StarsInsideANameAreOneStar", "a**b", "axxb", kFile, true},
        // "?" is one character: a letter of two bytes, a pair of surrogates,
        // a byte that is not UTF-8.
        PatternCase{"OneCharacter", "?.txt", "a.txt", kFile, true},
        PatternCase{"NotTwo", "?.txt", "ab.txt", kFile, false},
        PatternCase{"OneLetterOfTwoBytes", "?.txt", "\xc3\xa9.txt", kFile, true},
        PatternCase{"OneLetterOfFourBytes", "?.txt", "\xf0\x9f\x98\x80.txt", kFile, true},
        PatternCase{"OneByteThatIsNotUtf8", "?.txt", "\xff.txt", kFile, true},
        PatternCase{"TwoBytesThatAreNotUtf8", "?.txt", "\xff\xfe.txt", kFile, false},
        PatternCase{"PatternWithBadBytes", "\xff*", "\xff-abc", kFile, true},
        PatternCase{"PatternWithBadBytesOtherByte", "\xff*", "\xfe-abc", kFile, false},
        PatternCase{"EndsInABadByte", "*\x80", "x\x80", kFile, true},
        // U+10080's last byte is 0x80 too, but it is one character.
        PatternCase{"NoBadByteInsideALetter", "*\x80", "x\xf0\x90\x82\x80", kFile, false},
        PatternCase{"Prefix", "draft*", "draft-2.txt", kFile, true},
        PatternCase{"PrefixMustBeAtTheStart", "draft*", "old-draft", kFile, false},
        // Sets.
        PatternCase{"Range", "[a-c]x", "bx", kFile, true}, PatternCase{"OutsideRange", "[a-c]x", "dx", kFile, false},
        PatternCase{"NegatedRange", "[!a-c]x", "dx", kFile, true},
        PatternCase{"NegatedRangeCaret", "[^a-c]x", "ax", kFile, false},
        PatternCase{"NamedClass", "[[:digit:]]*", "1abc", kFile, true},
        PatternCase{"NamedClassMiss", "[[:digit:]]*", "abc", kFile, false},
        PatternCase{"BracketFirstInASet", "[]]x", "]x", kFile, true},
        PatternCase{"UnclosedBracketStandsForItself", "Photos [2020", "Photos [2020", kFolder, true},
        // Blanks and escapes.
        PatternCase{"NameWithBlanks", "My Music/", "My Music", kFolder, true},
        PatternCase{"EscapedTrailingBlank", "name\\ ", "name ", kFile, true},
        PatternCase{"EscapedTrailingBlankNeedsIt", "name\\ ", "name", kFile, false},
        PatternCase{"EscapedStar", "\\*.txt", "*.txt", kFile, true},
        PatternCase{"EscapedStarIsNoStar", "\\*.txt", "a.txt", kFile, false},
        PatternCase{"EscapedBang", "\\!important", "!important", kFile, true}),
    test::CaseName());
// clang-format on

TEST(ExcludePatterns, TheLastMatchDecides)
{
    // keep.log matches both patterns, and the later one, with its "!", takes it back in. a.log
    // matches the first alone and stays excluded. a.txt matches neither, and an entry without a
    // match is not excluded.
    const ExcludePatterns keepOne(QStringList{QStringLiteral("*.log"), QStringLiteral("!keep.log")});
    EXPECT_TRUE(keepOne.excludes(QStringLiteral("/r/a.log"), QStringLiteral("a.log"), false));
    EXPECT_FALSE(keepOne.excludes(QStringLiteral("/r/keep.log"), QStringLiteral("keep.log"), false));
    EXPECT_FALSE(keepOne.excludes(QStringLiteral("/r/a.txt"), QStringLiteral("a.txt"), false));

    // The same two patterns the other way round: "*.log" now comes last and decides for keep.log
    // too, so the "!" before it has no effect.
    const ExcludePatterns leaveAll(QStringList{QStringLiteral("!keep.log"), QStringLiteral("*.log")});
    EXPECT_TRUE(leaveAll.excludes(QStringLiteral("/r/keep.log"), QStringLiteral("keep.log"), false));
}

// Once a leading "!" and the slashes are taken away, these texts leave no name to match; the last
// one ends in a backslash with nothing after it to escape. A refused text must not leave a
// half-made pattern in the list.
TEST(ExcludePatterns, TextsThatNameNothingAreRefused)
{
    for (const char* text : {"", "/", "//", "!", "!/", "ends in a lone backslash\\"}) {
        ExcludePatterns patterns;
        EXPECT_FALSE(patterns.add(QString::fromUtf8(text))) << text;
        EXPECT_TRUE(patterns.isEmpty()) << text;
    }
    // The usable ones of a list are kept, the others passed over.
    EXPECT_EQ(ExcludePatterns(QStringList{QStringLiteral("!"), QStringLiteral("*.o")}).size(), 1);
}

// A name with every character patterns read otherwise, written as a pattern,
// matches that name and nothing else.
TEST(ExcludePatterns, AnEscapedNameMatchesItselfOnly)
{
    // The blanks at both ends belong to the name, and the last byte before the closing blank is
    // not UTF-8, so escaping has to cope with both.
    const QString name = pathFromBytes(" !a*b?[c]\\d\xff ");
    const QString pattern = escapedForPattern(name);
    ExcludePatterns patterns;
    ASSERT_TRUE(patterns.add(pattern)) << pattern.toStdString();
    EXPECT_TRUE(patterns.excludes(joinPath(kListed, name), name, false));
    // The escaped name holds no "/", so it is a name pattern and matches deeper down as well.
    const QString deeper = QStringLiteral("x/") + name;
    EXPECT_TRUE(patterns.excludes(joinPath(kListed, deeper), deeper, false));
    // Names that come close: one with "x" where the star stood, one with a character too many, and
    // one without the leading blank. The last would match if that blank were trimmed from the
    // pattern.
    for (const QString& other : {QStringLiteral("!axb?[c]\\d"), name + QLatin1Char('x'), name.mid(1)})
        EXPECT_FALSE(patterns.excludes(joinPath(kListed, other), other, false)) << other.toStdString();
}

} // namespace
} // namespace harbex
