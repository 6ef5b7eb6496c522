#pragma once

#include "core/runtime/Interaction.h"
#include "core/util/FsError.h"

#include <QString>

#include <memory>

namespace harbex {

struct AppFolders;
class FileSystem;

// The report of each run without a window, kept in the data folder so that
// it can be read after the run: logs/harbex.log is the newest run's,
// harbex.log.1 to harbex.log.4 those of the runs before it.
inline constexpr int kOlderRunLogs = 4;

QString runLogFolder(const AppFolders& folders);
// harbex.log for age 0, harbex.log.<age> for the older ones.
QString runLogPath(const AppFolders& folders, int age = 0);

// Makes room for a new run's log: every log moves one age up and the oldest
// goes. Missing logs are passed over; the first failure ends the rotation and
// is returned (harbex.log then still holds the run before).
FsError rotateRunLogs(FileSystem& fs, const AppFolders& folders);

// How many per-file lines (the steps of the busy dialog: a file backed up,
// restored or deleted) one run's log keeps; the rest are only counted, so a
// run over a million files writes a log of a sane size. Every other line
// (items, failures, message boxes, the closing line) is always kept.
inline constexpr int kRunLogStepLines = 10000;

// The log of one run. Each line goes to the file at once, so a run stopped
// hard leaves every line it wrote; a line that cannot be written (a full
// disk) is passed over, the run goes on.
class RunLog {
public:
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Rotates the logs and starts harbex.log afresh, readable by the user
    // only. Null, with the error, when the folder or the file cannot be made
    // or the older logs cannot be moved (the older logs are never cut short).
    static std::unique_ptr<RunLog> start(FileSystem& fs, const AppFolders& folders, FsError* error);

    const QString& path() const { return m_path; }
    // Writes the text (its bytes as they are) and a line end; CR LF line
    // ends inside it become LF.
    void writeLine(const QString& text);
    // The same for a per-file line: beyond the first kRunLogStepLines of the
    // run it is only counted.
    void writeStepLine(const QString& text);
    // Writes how many per-file lines were left out since it last said so, if
    // any (the log's end does this too).
    void writeLeftOutCount();

private:
    RunLog(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    QString m_path;
    int m_stepLines = 0;
    qint64 m_leftOut = 0;
};

// The report line of a step as every report logs it: "title: message - detail".
QString reportLineOf(const ProgressStep& step);

// A progress report that writes every line into the run log (the per-file
// steps up to the log's cap, and the count of those left out before the
// closing line), then hands it on, whole, to the report it stands for.
class LoggedReport : public ProgressReport {
public:
    LoggedReport(ProgressReport& report, RunLog& log) : m_report(report), m_log(log) {}
    void show(const ProgressStep& step) override;
    void appendLine(const QString& line) override;
    void finish(bool pause) override;
    void finishWithFailures(bool pause, const QString& closingLine) override;
    void count(const ProgressCount& count) override { m_report.count(count); }

private:
    ProgressReport& m_report;
    RunLog& m_log;
};

// Message boxes whose text also goes into the run log: the failures that a
// run shows in a box belong to its report too.
class LoggedDialogs : public UserDialogs {
public:
    LoggedDialogs(UserDialogs& dialogs, RunLog& log) : m_dialogs(dialogs), m_log(log) {}
    MsgAnswer message(const MessageBoxRequest& request) override;
    FileDialogResult fileDialog(const FileDialogRequest& request) override { return m_dialogs.fileDialog(request); }

private:
    UserDialogs& m_dialogs;
    RunLog& m_log;
};

} // namespace harbex
