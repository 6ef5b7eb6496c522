#include "core/cleaner/CleanerJob.h"

#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/util/Failure.h"
#include "core/util/ShownText.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace harbex {

namespace {

// The steps of the error box's procedures: the cleaning run reads what the
// processes hold open first; a folder is listed before its files go.
constexpr int kReadSystemLine = 10;
constexpr int kListFolderLine = 20;

// The title of the line that follows a file's "Deleting" line when the file
// stays: three blanks, so the reason stands under the path.
const QString kKeptTitle = QStringLiteral("   ");

// The cleaner's report as the progress report shows it: one "Deleting" step
// per file announced, the reason for a file that stays as the step after it,
// and a line for every folder kept, passed over or not cleaned. A folder that
// cannot be listed also gets the common error box.
class ProgressCleanerReport : public CleanerReport {
    Q_DECLARE_TR_FUNCTIONS(CleanerJob)

public:
    ProgressCleanerReport(Context& ctx, ProgressReport& progress) : m_ctx(ctx), m_progress(progress) {}

    void deleting(const QString& path) override { m_progress.show({tr("Deleting"), shownPath(path), QString(), true}); }
    void kept(const QString& path, const QString& reason) override
    {
        Q_UNUSED(path); // the line above names it
        m_progress.show({kKeptTitle, reason, QString(), true});
    }
    void folderKept(const QString& path, const QString& reason) override
    {
        m_progress.show({tr("Keeping"), shownPath(path), reason, true});
    }
    void passedOver(const QString& folder, const QString& why) override
    {
        m_progress.show({tr("Passed over"), shownPath(folder), why, true});
    }
    void folderFailed(const QString& folder, const FsError& error) override
    {
        m_progress.show({tr("Not cleaned"), shownPath(folder), error.text, true});
        showFailure(*m_ctx.dialogs, Failure::at(ErrorSite::CleanFolder, kListFolderLine, error));
    }

private:
    Context& m_ctx;
    ProgressReport& m_progress;
};

} // namespace

RunStatus cleanTemporaryFiles(Context& ctx, ProgressReport& progress)
{
    const QList<CleanerFolder> folders = cleanerFolders(QProcessEnvironment::systemEnvironment(), *ctx.fs);
    return cleanTemporaryFiles(ctx, progress, folders, CleanerFacts::ofThisSystem());
}

RunStatus cleanTemporaryFiles(Context& ctx, ProgressReport& progress, const QList<CleanerFolder>& folders,
                              FsResult<CleanerFacts> facts)
{
    if (!facts.ok()) {
        // Without knowing what is held open nothing may go: the run stops
        // before it touches anything.
        progress.show({QCoreApplication::translate("CleanerJob", "Not cleaned"),
                       QCoreApplication::translate("CleanerJob", "what the running programs hold open is unknown"),
                       facts.error.text, true});
        showFailure(*ctx.dialogs, Failure::at(ErrorSite::CleanTemp, kReadSystemLine, facts.error));
        progress.finish(false);
        return RunStatus::ItemFailed;
    }
    ProgressCleanerReport report(ctx, progress);
    TempCleaner cleaner(*ctx.fs, report, std::move(facts.value));
    const CleanerOutcome outcome = cleaner.run(folders);
    // The run went to its end: a folder that could not be listed had its
    // error box, and the others were cleaned all the same.
    progress.finish(true);
    return outcome.ok() ? RunStatus::Ok : RunStatus::ItemFailed;
}

} // namespace harbex
