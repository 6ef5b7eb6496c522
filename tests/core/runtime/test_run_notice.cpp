/*
 * Checks what a finished run tells the user: the words of the notice and the way it is delivered.
 * One table feeds runNotice() and compares title, text, log path and urgency. A second table
 * drives announceRunEnd() with a recording desktop and recording dialogs and counts what reached
 * each of them. The delivery test takes its expected words from runNotice() itself, so the wording
 * is pinned by the first table and the second one is about routing.
 */
#include "TableCases.h"
#include "TestContext.h"

#include "core/runtime/RunNotice.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

const QString kLog = QStringLiteral("/home/me/.local/share/Harbex/logs/harbex.log");

// Keeps every notice; shows it or, as a desktop without a notification
// service or notification area, does not.
class RecordingNotifier : public DesktopNotifier {
public:
    bool shows = true;
    QList<RunNotice> notices;
    // Stores the notice before answering, so one that the desktop does not show is still counted.
    // The desktop_shows_nothing row relies on this: it expects 1 notice here and a message box as
    // well.
    bool notify(const RunNotice& notice) override
    {
        notices.append(notice);
        return shows;
    }
};

struct NoticeCase {
    std::string name;
    RunJob job;
    RunStatus status;
    // Empty when no log was kept; the text then ends with a sentence saying so instead of the
    // path.
    QString logPath;
    QString title;
    QString text;
    // True in the row for an unusable command line or list, false in the rows where items or files
    // failed.
    bool urgent;
};

class NoticeTextTest : public ::testing::TestWithParam<NoticeCase> {};

// The notice names what failed, how, and where the report of the run is.
TEST_P(NoticeTextTest, NamesTheJobTheFailureAndTheLog)
{
    const NoticeCase& c = GetParam();
    const std::optional<RunNotice> notice = runNotice(c.job, c.status, c.logPath);
    // Leaves the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->title, c.title);
    EXPECT_EQ(notice->text, c.text);
    EXPECT_EQ(notice->logPath, c.logPath);
    EXPECT_EQ(notice->urgent, c.urgent);
}

// The job kind shapes the title: the default list is named without its path although the job
// carries one, a list or a single path is quoted as given, wildcard included, and the cleaner has
// no path at all. The status decides the first sentence of the text and the urgency.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeTextTest,
    ::testing::Values(
        NoticeCase{"default_list_item_failed",
                   {RunJob::Kind::DefaultList, QStringLiteral("/home/me/.local/share/Harbex/FilesList.hxl")},
                   RunStatus::ItemFailed,
                   kLog,
                   QStringLiteral("The backup of the default list did not go through"),
                   QStringLiteral("Some items or files failed.\nThe report of the run is in ") + kLog,
                   false},
        NoticeCase{"list_unusable",
                   {RunJob::Kind::List, QStringLiteral("/home/me/Nightly.hxl")},
                   RunStatus::Unusable,
                   kLog,
                   QStringLiteral("The backup of /home/me/Nightly.hxl did not go through"),
                   QStringLiteral("The command line or the list could not be used.\nThe report of the run is in ")
                       + kLog,
                   true},
        NoticeCase{"one_path_item_failed",
                   {RunJob::Kind::OnePath, QStringLiteral("/home/me/Mail/*")},
                   RunStatus::ItemFailed,
                   kLog,
                   QStringLiteral("The backup of /home/me/Mail/* did not go through"),
                   QStringLiteral("Some items or files failed.\nThe report of the run is in ") + kLog,
                   false},
        NoticeCase{"cleaner_item_failed",
                   {RunJob::Kind::DeleteTempFiles, QString()},
                   RunStatus::ItemFailed,
                   kLog,
                   QStringLiteral("Deleting temporary files did not go through"),
                   QStringLiteral("Some items or files failed.\nThe report of the run is in ") + kLog,
                   false},
        NoticeCase{"no_log_kept",
                   {RunJob::Kind::List, QStringLiteral("/home/me/Nightly.hxl")},
                   RunStatus::ItemFailed,
                   QString(),
                   QStringLiteral("The backup of /home/me/Nightly.hxl did not go through"),
                   QStringLiteral("Some items or files failed.\nNo report of the run could be kept."),
                   false},
        // A "%1" in a path is the path's own text, not a place for the log.
        NoticeCase{"percent_in_the_path",
                   {RunJob::Kind::OnePath, QStringLiteral("/home/me/100%1 done.txt")},
                   RunStatus::ItemFailed,
                   kLog,
                   QStringLiteral("The backup of /home/me/100%1 done.txt did not go through"),
                   QStringLiteral("Some items or files failed.\nThe report of the run is in ") + kLog,
                   false}),
    test::CaseName());

struct AnnounceCase {
    std::string name;
    RunStatus status;
    bool desktopSession; // a notifier is given
    // Has no effect when desktopSession is false, because a null pointer is passed then and no
    // notifier is asked.
    bool desktopShows;   // it shows the notice
    int notified;        // notices handed to the desktop
    bool messaged;       // the notice went into a message box (standard error without a display)
};

class AnnounceTest : public ::testing::TestWithParam<AnnounceCase> {};

TEST_P(AnnounceTest, FailuresReachTheDesktopOrAMessage)
{
    const AnnounceCase& c = GetParam();
    RecordingNotifier desktop;
    desktop.shows = c.desktopShows;
    test::RecordingDialogs dialogs;
    const RunJob job{RunJob::Kind::List, QStringLiteral("/home/me/Nightly.hxl")};
    announceRunEnd(job, c.status, kLog, c.desktopSession ? &desktop : nullptr, dialogs);

    // Both counts must hold before element 0 is read below. They also show that a notice is not
    // delivered twice the same way.
    ASSERT_EQ(desktop.notices.size(), c.notified);
    ASSERT_EQ(dialogs.messages.size(), c.messaged ? 1 : 0);
    // Empty for the Ok rows, so it is dereferenced only inside the two branches, which those rows
    // do not enter.
    const std::optional<RunNotice> expected = runNotice(job, c.status, kLog);
    if (c.notified > 0) {
        EXPECT_EQ(desktop.notices[0].title, expected->title);
        EXPECT_EQ(desktop.notices[0].text, expected->text);
    }
    if (c.messaged) {
        EXPECT_EQ(dialogs.messages[0].text, expected->title + QStringLiteral("\n") + expected->text);
        EXPECT_EQ(dialogs.messages[0].buttons, MsgButtons::Ok);
    }
}

// The message box is the fallback: it appears when no notifier is given or when notify() returned
// false, and stays away once the desktop has shown the notice. In the last row both ways are used,
// because the refusal is known only after the desktop was asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnnounceTest,
    ::testing::Values(AnnounceCase{"ok_desktop", RunStatus::Ok, true, true, 0, false},
                      AnnounceCase{"ok_no_desktop", RunStatus::Ok, false, false, 0, false},
                      AnnounceCase{"item_failed_desktop", RunStatus::ItemFailed, true, true, 1, false},
                      AnnounceCase{"unusable_desktop", RunStatus::Unusable, true, true, 1, false},
                      AnnounceCase{"item_failed_no_desktop", RunStatus::ItemFailed, false, false, 0, true},
                      AnnounceCase{"unusable_no_desktop", RunStatus::Unusable, false, false, 0, true},
                      AnnounceCase{"desktop_shows_nothing", RunStatus::ItemFailed, true, false, 1, true}),
    test::CaseName());

TEST(RunNotice, NoneForARunThatWentThrough)
{
    // An empty optional is how a caller learns that there is nothing to announce.
    EXPECT_FALSE(runNotice({RunJob::Kind::DefaultList, QString()}, RunStatus::Ok, kLog).has_value());
}

} // namespace
} // namespace harbex
