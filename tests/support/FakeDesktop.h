#pragma once

// For the tests of schedules and of the alert of an old backup: a service
// manager that records what it is asked, a desktop that keeps its notices,
// and a clock the test moves on by hand. The window calls the first two
// from its jobs' threads: each keeps its records under a lock.

#include "core/runtime/RunNotice.h"
#include "core/system/Schedule.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <cerrno>
#include <mutex>

namespace harbex::test {

class FakeServiceManager : public ServiceManager {
public:
    bool there = true;
    QString failing; // a call that fails ("enable --now harbex-backup.timer")

    bool available() override { return there; }
    FsError systemctl(const QStringList& arguments) override
    {
        const QString call = arguments.join(QLatin1Char(' '));
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_calls.append(call);
        }
        if (!failing.isEmpty() && call == failing)
            return FsError::make(ECHILD, QStringLiteral("systemctl --user %1: refused").arg(call));
        return {};
    }
    QStringList calls() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_calls;
    }
    void clearCalls()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_calls.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// Keeps every notice; shows them, or not, as told.
class RecordingNotifier : public DesktopNotifier {
public:
    bool shows = true;

    bool notify(const RunNotice& notice) override
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_notices.append(notice);
        return shows;
    }
    QList<RunNotice> notices() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_notices;
    }
    QString lastText() const
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_notices.isEmpty() ? QString() : m_notices.last().text;
    }

private:
    mutable std::mutex m_mutex;
    QList<RunNotice> m_notices;
};

// A clock the test moves on by hand (UTC).
struct SteppedClock {
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());
    void days(double d) { now = now.addSecs(qint64(d * 24 * 3600)); }
};

} // namespace harbex::test
