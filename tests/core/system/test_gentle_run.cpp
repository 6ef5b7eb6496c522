#include "TestContext.h"
#include "core/system/GentleRun.h"

#include <gtest/gtest.h>

#include <deque>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace harbex {
namespace {

// Answers from a queue of readings, the last one for ever after.
class QueuedPower : public PowerSource {
public:
    std::deque<std::optional<bool>> readings;
    int asked = 0;
    std::optional<bool> onBattery() override
    {
        ++asked;
        const std::optional<bool> r = readings.front();
        if (readings.size() > 1)
            readings.pop_front();
        return r;
    }
};

struct WaitFixture : ::testing::Test {
    QueuedPower power;
    CancelRequest cancel;
    test::RecordingProgress progress;
    qint64 sleptMs = 0;
    std::function<void()> onSleep;
    BatteryWait wait{power, cancel, progress, [this](int ms) {
                         sleptMs += ms;
                         if (onSleep)
                             onSleep();
                     }};
};

TEST_F(WaitFixture, OnMainsOrWithoutAPowerServiceTheRunGoesAheadAtOnce)
{
    for (std::optional<bool> reading : {std::optional<bool>(false), std::optional<bool>()}) {
        power.readings = {reading};
        EXPECT_TRUE(wait.untilOnMains());
    }
    EXPECT_EQ(sleptMs, 0);
    EXPECT_TRUE(progress.lines.isEmpty());
}

TEST_F(WaitFixture, OnBatteryTheRunWaitsUntilMainsPowerComesBack)
{
    power.readings = {true, true, false};
    EXPECT_TRUE(wait.untilOnMains(60000, 250));
    EXPECT_EQ(sleptMs, 2 * 60000);
    EXPECT_EQ(power.asked, 3);
    ASSERT_EQ(progress.lines.size(), 2); // told once that it waits, once that it goes on
    EXPECT_TRUE(progress.lines[0].contains(QStringLiteral("battery")));
}

TEST_F(WaitFixture, AStopWhileItWaitsEndsTheWait)
{
    power.readings = {true};
    int sleeps = 0;
    onSleep = [&] {
        if (++sleeps == 7)
            cancel.request(CancelRequest::Cause::ProgramExit);
    };
    EXPECT_FALSE(wait.untilOnMains(60000, 250));
    EXPECT_EQ(sleptMs, 7 * 250); // the request is read between two short sleeps
}

TEST(GentlePriority, ThreadsGetTheIdleIoClassAndNiceTen)
{
    // Both belong to the calling thread: a thread of its own keeps the test
    // process as it is.
    int ioClass = -1;
    int nice = -100;
    std::thread([&] {
        ASSERT_FALSE(priority::useIdleIo());
        ASSERT_FALSE(priority::useLowCpu());
        // A thread started afterwards inherits both.
        std::thread([&] {
            ioClass = int(::syscall(SYS_ioprio_get, 1, 0)) >> 13;
            nice = ::getpriority(PRIO_PROCESS, 0);
        }).join();
    }).join();
    EXPECT_EQ(ioClass, 3); // IOPRIO_CLASS_IDLE
    EXPECT_GE(nice, 10);   // 10, or lower still when the tests run so
}

} // namespace
} // namespace harbex
