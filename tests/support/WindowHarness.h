#pragma once

// For window tests: the window set of one run in one edition, the progress
// view over it with a pause clock the test steps, and a recorder in place of
// the program's end.

#include "TestContext.h"

#include "gui/ProgressView.h"
#include "gui/WindowSet.h"

#include <QCoreApplication>

#include <memory>

namespace harbex::test {

// A pause clock that moves only while a pause hands the events their turn:
// each turn handles what is pending and moves the clock on by what was asked.
class SteppedPauseClock : public PauseClock {
public:
    qint64 now = 0;
    qint64 startedAt = 0;
    QList<qint64> waits; // every stretch a pause asked for
    void start() override { startedAt = now; }
    qint64 elapsedMs() const override { return now - startedAt; }
    void handleEventsFor(qint64 ms) override
    {
        waits.append(ms);
        QCoreApplication::processEvents();
        now += ms;
    }
};

struct WindowHarness {
    explicit WindowHarness(Language language = Language::English, bool unattended = false)
    {
        t.ctx.unattended = unattended;
        windows.create(t.ctx, language);
        windows.closeAll = [this] { ++closeAllCalls; };
        auto stepped = std::make_unique<SteppedPauseClock>();
        clock = stepped.get();
        report = std::make_unique<ProgressView>(t.ctx, windows, std::move(stepped));
        windows.setProgressReport(report.get());
    }

    TestContext t;
    WindowSet windows{t.cancel};
    SteppedPauseClock* clock = nullptr;
    std::unique_ptr<ProgressView> report;
    int closeAllCalls = 0;
};

} // namespace harbex::test
