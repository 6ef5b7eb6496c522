/*
 * Checks that file names survive the way from bytes to QString and back, whatever bytes they hold.
 * Valid UTF-8 is decoded as usual; each other byte becomes the lone low surrogate U+DC00 plus its
 * value, so 0xE9 is U+DCE9, and pathToBytes turns it back into that byte. The last test covers
 * joining two paths.
 */
#include "core/util/PathBytes.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace harbex;

namespace {

struct BytesCase {
    const char* label;
    QByteArray bytes;
    QString text; // what the bytes read as
};

QString units(std::initializer_list<char16_t> codes)
{
    QString s;
    for (char16_t c : codes)
        s.append(QChar(c));
    return s;
}

// GoogleTest finds this through the argument's namespace and prints the label instead of the raw
// contents of the struct.
void PrintTo(const BytesCase& c, std::ostream* os)
{
    *os << c.label;
}

class PathBytesRoundTrip : public ::testing::TestWithParam<BytesCase> {};

// The text in between is compared too, since two conversions wrong in matching ways would still
// give the bytes back.
TEST_P(PathBytesRoundTrip, BytesReadAsTheirTextAndComeBackWhole)
{
    const BytesCase& c = GetParam();
    const QString text = pathFromBytes(c.bytes);
    EXPECT_EQ(text, c.text) << c.label;
    EXPECT_EQ(pathToBytes(text), c.bytes) << c.label;
}

// E2 82 opens a three-byte sequence that lacks its end, so both bytes are escaped one by one. C0
// AF is an overlong "/" and must not turn into a separator.
INSTANTIATE_TEST_SUITE_P(
    Names, PathBytesRoundTrip,
    ::testing::Values(
        BytesCase{"plain", QByteArrayLiteral("/data/a.txt"), QStringLiteral("/data/a.txt")},
        BytesCase{"arabic", QByteArrayLiteral("/data/\xD8\xAA\xD9\x82\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xB1 2005"),
                  QStringLiteral("/data/تقارير 2005")},
        BytesCase{"latin accents", QByteArrayLiteral("/data/Caf\xC3\xA9 cr\xC3\xA8me \xC3\x85"),
                  QStringLiteral("/data/Café crème Å")},
        BytesCase{"latin-1 byte, not UTF-8", QByteArrayLiteral("/data/Caf\xE9"),
                  QStringLiteral("/data/Caf") + units({0xDCE9})},
        BytesCase{"lone continuation and 0xFF", QByteArrayLiteral("a\x80z\xFF"),
                  QStringLiteral("a") + units({0xDC80}) + QStringLiteral("z") + units({0xDCFF})},
        BytesCase{"truncated sequence at the end", QByteArrayLiteral("x\xE2\x82"),
                  QStringLiteral("x") + units({0xDCE2, 0xDC82})},
        BytesCase{"overlong slash", QByteArrayLiteral("\xC0\xAF"), units({0xDCC0, 0xDCAF})},
        // The UTF-8 form of U+DC80 is not valid UTF-8: each byte rides on its
        // own and must not be taken for the escape of 0x80.
        BytesCase{"surrogate-looking sequence", QByteArrayLiteral("\xED\xB2\x80"), units({0xDCED, 0xDCB2, 0xDC80})},
        BytesCase{"4-byte character", QByteArrayLiteral("/x/\xF0\x9F\x98\x80.txt"),
                  QStringLiteral("/x/") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(".txt")},
        BytesCase{"beyond U+10FFFF", QByteArrayLiteral("\xF4\x90\x80\x80"), units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        BytesCase{"empty", QByteArray(), QString()}));

TEST(PathBytes, EveryByteValueSurvivesTheTrip)
{
    // Zero is left out because a POSIX path cannot contain it. In rising order no lead byte is
    // followed by a continuation byte, so each of 0x80 to 0xFF has to be escaped.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(pathToBytes(pathFromBytes(all)), all);
}

TEST(PathBytes, LoneSurrogatesThatEscapeNoByteBecomeQuestionMarks)
{
    struct Case {
        char16_t unit;
    };
    // U+DC00..U+DC7F would stand for ASCII bytes, which are never escaped;
    // high surrogates without a partner carry no byte at all.
    for (const Case c : {Case{0xD800}, Case{0xDBFF}, Case{0xDC00}, Case{0xDC7F}, Case{0xDD00}}) {
        // The letters on both sides keep the unit without a partner. U+DD00 lies past U+DCFF, the
        // escape of the highest byte.
        const QString text = QStringLiteral("a") + QChar(c.unit) + QStringLiteral("b");
        EXPECT_EQ(pathToBytes(text), QByteArrayLiteral("a?b")) << std::hex << int(c.unit);
    }
}

TEST(PathBytes, JoinNeverDoublesTheSeparatorNorLosesTheRoot)
{
    EXPECT_EQ(joinPath(QStringLiteral("/"), QStringLiteral("x")), QStringLiteral("/x"));
    EXPECT_EQ(joinPath(QStringLiteral("/data/"), QStringLiteral("x")), QStringLiteral("/data/x"));
    EXPECT_EQ(joinPath(QStringLiteral("/data"), QStringLiteral("x")), QStringLiteral("/data/x"));
}

} // namespace
