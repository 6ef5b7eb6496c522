// The main window's status line (how the last run ended, how old the last
// good copy is, the way to the run log), the run log of the runs started from
// the window, and what the window hands to the desktop to open.

#include "gui/MainWindowStatus.h"
#include "core/BuildInfo.h"
#include "core/restore/RestoreCopy.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/runtime/RunLog.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/PathNames.h"
#include "gui/DesktopLauncher.h"
#include "gui/TextDirection.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <cerrno>

namespace harbex {

std::shared_ptr<MainWindow::LoggedRun> MainWindow::startLoggedRun(const QString& what)
{
    auto run = std::make_shared<LoggedRun>();
    run->ctx = m_ctx;
    run->end.next = m_progress;
    FsError failure;
    run->log = RunLog::start(*m_ctx.fs, m_ctx.folders, &failure);
    if (!run->log) {
        run->unlogged =
            tr("The report of this run cannot be kept in %1: %2").arg(runLogPath(m_ctx.folders), failure.text);
        return run;
    }
    run->log->writeLine(tr("Harbex %1, started %2 from the window: %3")
                            .arg(QString::fromUtf8(BuildInfo::fullVersion),
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), what));
    run->loggedReport = std::make_unique<LoggedReport>(*m_progress, *run->log);
    run->loggedDialogs = std::make_unique<LoggedDialogs>(*m_ctx.dialogs, *run->log);
    run->end.next = run->loggedReport.get();
    run->ctx.dialogs = run->loggedDialogs.get();
    return run;
}

void MainWindow::sayUnlogged(LoggedRun& run)
{
    if (!run.unlogged.isEmpty())
        run.report().appendLine(run.unlogged);
}

void MainWindow::endLoggedRun(LoggedRun& run, RunStatus status)
{
    if (run.log)
        run.log->writeLine(tr("Ended with exit status %1").arg(int(status)));
}

// --- The status line -----------------------------------------------------------

void MainWindow::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    m_lastRunLabel = new QLabel(bar);
    m_lastRunLabel->setObjectName(QStringLiteral("lastRunLabel"));
    m_lastRunLabel->setTextFormat(Qt::PlainText);
    m_lastRunLabel->setVisible(false); // until a run from the window ended
    m_restoreLabel = new QLabel(bar);
    m_restoreLabel->setObjectName(QStringLiteral("restoreOutcomeLabel"));
    m_restoreLabel->setTextFormat(Qt::PlainText);
    m_restoreLabel->setVisible(false); // until a restore ended
    m_lastBackupLabel = new QLabel(bar);
    m_lastBackupLabel->setObjectName(QStringLiteral("lastBackupLabel"));
    m_lastBackupLabel->setTextFormat(Qt::PlainText);
    m_runLogButton = new QPushButton(tr("Open the run log"), bar);
    m_runLogButton->setObjectName(QStringLiteral("openRunLogButton"));
    m_runLogButton->setFlat(true);
    m_runLogButton->setAutoDefault(false);
    connect(m_runLogButton, &QPushButton::clicked, this, &MainWindow::openRunLog);
    bar->addWidget(m_lastRunLabel, 1);
    bar->addWidget(m_restoreLabel, 1);
    bar->addWidget(m_lastBackupLabel, 1);
    bar->addPermanentWidget(m_runLogButton);
    // "Last backup: …" follows the records whenever they may have changed.
    connect(this, &MainWindow::runRecorded, this, &MainWindow::showLastBackup);
    connect(this, &MainWindow::backupAgeChecked, this, &MainWindow::showLastBackup);
}

void MainWindow::showLastBackup()
{
    m_lastBackupLabel->setText(m_list ? lastBackupText() : QString());
}

void MainWindow::showRunOutcome(const EndKept& end, const QDateTime& at)
{
    // A job that never reached its end (its list could not be read, say)
    // says so in its own boxes; the line tells of runs that ended.
    if (!end.ended)
        return;
    QString when = formatGeneralDate(at.toLocalTime());
    QString outcome = end.failed ? end.closingLine : tr("Done", "the last run went through");
    // In the right-to-left edition the date reads left to right, and the
    // closing line in the direction of its own first letter.
    if (m_language == Language::Arabic) {
        when = leftToRightIsolate(when);
        outcome = firstStrongIsolate(outcome);
    }
    m_lastRunLabel->setText(tr("Last run: %1, %2").arg(when, outcome));
    m_lastRunLabel->setVisible(true);
}

void MainWindow::showRestoreOutcome(const restore::RestoreResult& result)
{
    using Status = restore::RestoreResult::Status;
    QString text;
    switch (result.status) {
    case Status::Restored:
        text = result.safetyCopy.isEmpty()
            ? tr("Restored %1.").arg(shownPath(result.target))
            : tr("Restored %1; what was there before is kept in the store as %2.")
                  .arg(shownPath(result.target), shownPath(path::fileName(result.safetyCopy)));
        break;
    case Status::Failed:
        text = tr("The restore of %1 did not go through; the report says what failed.").arg(shownPath(result.target));
        break;
    case Status::Cancelled:
        text = tr("The restore was stopped before its end.");
        break;
    default:
        return; // nothing was restored, and the user knows why
    }
    m_restoreLabel->setText(text);
    m_restoreLabel->setVisible(true);
}

void MainWindow::openRunLog()
{
    const QString log = runLogPath(m_ctx.folders);
    if (!m_ctx.fs->info(log).isFile()) {
        showMessage(*m_ctx.dialogs, tr("No run has been logged yet: %1 is not there.").arg(shownPath(log)));
        return;
    }
    openWithDesktop(log);
}

// --- The desktop opens it ------------------------------------------------------

QString MainWindow::shownPath(const QString& path) const
{
    return m_language == Language::Arabic ? leftToRightIsolate(path) : path;
}

bool MainWindow::openWithDesktop(const QString& path)
{
    return openOrSayWhy(m_ctx.launcher, *m_ctx.dialogs, path);
}

} // namespace harbex
