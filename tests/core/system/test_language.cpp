/*
 * Runs the start-up choice of interface language against in-memory settings and scripted dialog
 * answers. Each table row seeds the "Arabic" setting and perhaps one answer, calls chooseLanguage
 * once, then checks the returned flag, the text left in the settings and whether a box was shown.
 * A last test stores a language directly, without the choice.
 */
#include "TableCases.h"
#include "TestContext.h"

#include "core/system/Language.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;

struct LanguageCase {
    const char* name;
    // Without a value the key is absent from the settings, as on a first start.
    std::optional<QString> stored;
    std::optional<MsgAnswer> answer; // asked, and answered so
    bool arabic;
    // Compared as exact text, so a readable value must stay as it was: "True" is not rewritten to
    // "-1".
    QString storedAfter;
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, ReadsOrAsks)
{
    const LanguageCase& c = GetParam();
    TestContext t;
    if (c.stored)
        t.settings.values.insert(QStringLiteral("Arabic"), *c.stored);
    if (c.answer)
        t.dialogs.answers.push_back(*c.answer);
    EXPECT_EQ(chooseLanguage(t.ctx), c.arabic);
    EXPECT_EQ(t.settings.values.value(QStringLiteral("Arabic")), c.storedAfter);
    // A box is expected when nothing is stored, even with no answer queued (FirstStartDefault), or
    // when an answer is queued. So a row whose stored value can't be read must bring an answer, or
    // the else branch would expect no box.
    if (c.answer || !c.stored) {
        ASSERT_EQ(t.dialogs.messages.size(), 1);
        const MessageBoxRequest& q = t.dialogs.messages[0];
        // One box in both languages: the English sentence, then the Arabic one,
        // and buttons named for the two languages (No keeps English).
        const QStringList paragraphs = q.text.split(QStringLiteral("\r\n\r\n"));
        ASSERT_EQ(paragraphs.size(), 2);
        EXPECT_EQ(paragraphs[0],
                  QStringLiteral("The current interface language is English. Do you want to change it to Arabic?"));
        EXPECT_TRUE(paragraphs[1].isRightToLeft());
        EXPECT_EQ(q.noText, QStringLiteral("English"));
        EXPECT_EQ(q.yesText, QString::fromUtf8("العربية"));
        // Only the second paragraph reads right to left; the box as a whole keeps the
        // left-to-right layout.
        EXPECT_EQ(q.rightToLeft, false);
        EXPECT_EQ(q.title, QStringLiteral("Harbex"));
        EXPECT_EQ(q.buttons, MsgButtons::YesNo);
        EXPECT_EQ(q.defaultAnswer, MsgAnswer::No);
    } else {
        EXPECT_TRUE(t.dialogs.messages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoice,
                         ::testing::Values(
                             // The default button (Enter) is No: English, and "0" is stored.
                             LanguageCase{"FirstStartDefault", std::nullopt, std::nullopt, false, "0"},
                             LanguageCase{"FirstStartYes", std::nullopt, MsgAnswer::Yes, true, "-1"},
                             LanguageCase{"StoredArabic", QStringLiteral("-1"), std::nullopt, true, "-1"},
                             LanguageCase{"StoredEnglish", QStringLiteral("0"), std::nullopt, false, "0"},
                             LanguageCase{"StoredWordTrue", QStringLiteral("True"), std::nullopt, true, "True"},
                             LanguageCase{"NotAvailableAnyCase", QStringLiteral("n/a"), MsgAnswer::No, false, "0"},
                             // A value that is no truth value counts as not chosen.
                             LanguageCase{"Unreadable", QStringLiteral("maybe"), MsgAnswer::Yes, true, "-1"}),
                         test::CaseName());

TEST(LanguageSwitch, StoresTheOtherLanguage)
{
    // The settings start without the key, so the "-1" can only come from storeLanguage.
    TestContext t;
    storeLanguage(t.ctx, true);
    EXPECT_EQ(t.settings.values.value(QStringLiteral("Arabic")), QStringLiteral("-1"));
}

} // namespace
} // namespace harbex
