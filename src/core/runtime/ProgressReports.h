#pragma once

#include "core/runtime/Interaction.h"

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace harbex {

// The report of a run without a display: every line goes to standard
// output as its bytes, from whichever thread sends it, and the closing line
// is flushed at once.
class PrintedReport : public ProgressReport {
public:
    void show(const ProgressStep& step) override;
    void appendLine(const QString& line) override;
    void finish(bool pause) override;
    void finishWithFailures(bool pause, const QString& closingLine) override;

private:
    void print(const QString& line, bool flush);
    std::mutex m_mutex;
};

// The report of the windows: a job calls it from its own thread, and what it
// says arrives as signals on the thread this object lives in (the interface
// thread), in the order it was said, where the busy dialog and the tray icon
// take it. Calls made on that thread itself are delivered at once.
//
// A job that reports faster than the windows can take it does not flood the
// event loop: what it says is collected and handed over in batches, one
// queued delivery at a time, each of a bounded size; of the steps that
// follow one another within a batch only the last is shown on the labels
// (each still gets its report line), and of the counts only the last.
class QueuedReport : public QObject, public ProgressReport {
    Q_OBJECT

public:
    explicit QueuedReport(QObject* parent = nullptr);

    void show(const ProgressStep& step) override;
    void appendLine(const QString& line) override;
    void count(const ProgressCount& count) override;
    void finish(bool pause) override;
    void finishWithFailures(bool pause, const QString& closingLine) override;

    // Runs next (on this object's thread) once everything said so far has
    // reached the windows: at once when nothing waits.
    void whenDelivered(std::function<void()> next);

signals:
    // The step's three lines are the current ones (its report line comes as
    // lineAppended just before).
    void stepShown(const harbex::ProgressStep& step);
    void lineAppended(const QString& line);
    void counted(const harbex::ProgressCount& count);
    // The job's report ends with this closing line ("Done" when everything
    // went through); pause: after a reading pause; failed: the closing line
    // says what did not go through.
    void finished(const QString& closingLine, bool pause, bool failed);

private:
    struct Said {
        enum class Kind { Step, Line, Count, End };
        Kind kind = Kind::Line;
        ProgressStep step;
        QString text;
        ProgressCount count;
        bool pause = false;
        bool failed = false;
    };

    void say(Said said);
    // On this object's thread: hands over what was said, at most a batch.
    void deliver();
    void emitAll(std::vector<Said>& batch);

    std::mutex m_mutex;
    std::deque<Said> m_said;
    bool m_scheduled = false;
    std::vector<std::function<void()>> m_whenDelivered;
};

} // namespace harbex
