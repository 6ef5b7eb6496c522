// Notices sent to a notification service of the test's own, on a private
// session bus (a dbus-daemon started for the test), as a desktop's
// notification service would receive them.

#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "gui/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace harbex {
namespace {

// Checks the desktop notices end to end over a real message bus. SetUp starts the daemon and takes
// its address; offerService puts a recording object on the bus under the notification service's
// name; client opens the second connection, over which DesktopNotifications sends. A notice goes
// from the test's thread to the service thread, is recorded there, and its reply ends the wait in
// notify, so a test sets the capabilities before offerService and reads the calls after notify.
// Without offerService the bus has no such service.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The fields stand in the order of Notify's parameters, since Notify fills them by position. Four
// are plain strings, so a swapped pair would still compile and mix up, say, summary and body.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

// The notification service of a desktop, as the desktop notification standard
// gives its two calls that Harbex makes.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities{QStringLiteral("body")};
    QList<NotifyCall> calls;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Qt derives the call's D-Bus signature from these parameter types, here susssasa{sv}i; with
    // another type the standard call would find no matching slot.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        // The id is the count after the append: 1 for the first notice, and so not 0.
        return uint(calls.size());
    }
};

class DesktopNotificationsTest : public ::testing::Test {
protected:
    test::TestDir dir;
    QProcess daemon;
    QString address;
    // The service answers on a thread of its own, as a desktop's service
    // answers from a process of its own: a notice waits for its answer
    // without handling events on the caller's thread.
    QThread serviceThread;
    // Owned by the test and deleted in TearDown. It lives on the heap because it moves to the
    // service thread, where it must also be deleted.
    FakeNotifications* served = new FakeNotifications;
    FakeNotifications& service = *served;

    void SetUp() override
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(program.isEmpty()) << "dbus-daemon is missing: install the Debian package dbus-daemon";
        // A bus of the test's own that starts no services.
        const QString config = dir.file(
            "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:path="
                + dir.path("bus").toUtf8()
                + "</listen>\n"
                  "  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n"
                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow eavesdrop=\"true\"/>\n"
                  "    <allow own=\"*\"/>\n"
                  "  </policy>\n"
                  "</busconfig>\n");
        // --nofork keeps the daemon as this process's child, so that TearDown's kill reaches it;
        // --print-address=1 sends the address to standard output, which is read below.
        daemon.start(program,
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        // Waits for a whole line. A wait that times out or a daemon that has ended leaves the
        // loop, and the empty address then fails the check with the daemon's own error text.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
        }
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty()) << daemon.readAllStandardError().constData();
    }
    void TearDown() override
    {
        // A QObject must be deleted on its own thread, and the blocking call returns once that is
        // done. If the thread never started, as in the tests without a service, such a call would
        // wait forever, hence the plain delete.
        if (serviceThread.isRunning())
            QMetaObject::invokeMethod(served, [this] { delete served; }, Qt::BlockingQueuedConnection);
        else
            delete served;
        serviceThread.quit();
        serviceThread.wait();
        // The connection names are shared by all tests of the process: connectToBus returns an
        // open connection of the same name, which would tie the next test to this test's dead bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("harbex-test-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("harbex-test-client"));
        daemon.kill();
        daemon.waitForFinished();
    }

    void offerService()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("harbex-test-service"));
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        served->moveToThread(&serviceThread);
        serviceThread.start();
        // The object is registered before the name, so a caller that finds the service also finds
        // its object.
        ASSERT_TRUE(bus.registerObject(kPath, served, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(kService));
    }
    QDBusConnection client() { return QDBusConnection::connectToBus(address, QStringLiteral("harbex-test-client")); }
};

struct StatusCase {
    std::string name;
    RunStatus status;
    uchar urgency;
};

class NotificationStatusTest : public DesktopNotificationsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(NotificationStatusTest, TheServiceGetsTheNotice)
{
    offerService();
    DesktopNotifications desktop(client());
    // The result is dereferenced unchecked, so a case needs a status that yields a notice.
    const RunNotice notice = *runNotice({RunJob::Kind::List, QStringLiteral("/home/me/Nightly.hxl")}, GetParam().status,
                                        QStringLiteral("/home/me/.local/share/Harbex/logs/harbex.log"));
    EXPECT_TRUE(desktop.notify(notice));

    ASSERT_EQ(service.calls.size(), 1);
    const NotifyCall& call = service.calls[0];
    EXPECT_EQ(call.appName, QStringLiteral("Harbex"));
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.appIcon, QStringLiteral("harbex"));
    EXPECT_EQ(call.summary, QStringLiteral("The backup of /home/me/Nightly.hxl did not go through"));
    EXPECT_EQ(call.body, notice.text);
    EXPECT_TRUE(call.body.contains(QStringLiteral("/home/me/.local/share/Harbex/logs/harbex.log")));
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_EQ(call.hints.value(QStringLiteral("urgency")).toInt(), int(GetParam().urgency));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.example.harbex"));
    EXPECT_EQ(call.expireTimeout, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotificationStatusTest,
                         ::testing::Values(StatusCase{"some_items_failed", RunStatus::ItemFailed, 1},
                                           StatusCase{"list_unusable", RunStatus::Unusable, 2}),
                         test::CaseName());

// A service that reads the body as markup gets the path's "<" and "&" as
// text.
TEST_F(DesktopNotificationsTest, MarkupInThePathIsEscapedForAServiceThatReadsMarkup)
{
    service.capabilities.append(QStringLiteral("body-markup"));
    offerService();
    DesktopNotifications desktop(client());
    const RunNotice notice = *runNotice({RunJob::Kind::OnePath, QStringLiteral("/home/me/<b>Tom & Jerry</b>")},
                                        RunStatus::ItemFailed, QStringLiteral("/home/me/logs/harbex.log"));
    ASSERT_TRUE(desktop.notify(notice));
    ASSERT_EQ(service.calls.size(), 1);
    EXPECT_EQ(service.calls[0].summary, notice.title); // the summary is plain text
    EXPECT_TRUE(service.calls[0].body.startsWith(QStringLiteral("Some items or files failed.")));
    // The escaped body still holds "&", as the start of its entities, so only "<" can be looked
    // for.
    EXPECT_FALSE(service.calls[0].body.contains(QLatin1Char('<')));
    EXPECT_EQ(service.calls[0].body, notice.text.toHtmlEscaped());
}

// Without a notification service nothing shows the notice: the caller shows
// it instead.
TEST_F(DesktopNotificationsTest, NoServiceShowsNothing)
{
    DesktopNotifications desktop(client());
    const RunNotice notice =
        *runNotice({RunJob::Kind::DefaultList, QString()}, RunStatus::ItemFailed, QStringLiteral("/x/harbex.log"));
    EXPECT_FALSE(desktop.notify(notice));
}

TEST_F(DesktopNotificationsTest, NoBusShowsNothing)
{
    // No connection was opened under this name, so the object is a disconnected one; the running
    // daemon plays no part.
    DesktopNotifications desktop(QDBusConnection(QStringLiteral("harbex-test-no-bus")));
    const RunNotice notice =
        *runNotice({RunJob::Kind::DefaultList, QString()}, RunStatus::Unusable, QStringLiteral("/x/harbex.log"));
    EXPECT_FALSE(desktop.notify(notice));
}

} // namespace
} // namespace harbex

#include "test_desktop_notifications.moc"
