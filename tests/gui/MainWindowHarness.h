#pragma once

// For the main window's tests: the window set of one run in one edition, a
// file system whose every volume counts as a fixed disk (so the logon start
// may be switched), made-up mounted volumes for the drive box (home and one
// "USB stick" folder), a service manager, a desktop and a clock of the
// test's own, and the open list loaded as the program loads it.

#include "FakeDesktop.h"
#include "TestContext.h"
#include "TestDir.h"
#include "WindowHarness.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/ErrorBox.h"
#include "core/system/Autostart.h"
#include "core/system/Volumes.h"
#include "core/util/PathBytes.h"
#include "gui/BackupListModel.h"
#include "gui/BackupListView.h"
#include "gui/DestinationStrip.h"
#include "gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace harbex::test {

class FixedDiskFs : public FailingFileSystem {
public:
    FsResult<VolumeInfo> volume(const QString& path) const override
    {
        FsResult<VolumeInfo> r = FailingFileSystem::volume(path);
        r.value.ready = true;
        r.value.fixed = true;
        return r;
    }
};

class MadeUpVolumes : public VolumeSource {
public:
    QList<MountedVolume> volumes;
    QList<MountedVolume> mountedVolumes() const override { return volumes; }
};

// The services the window is given, made before the window set and gone
// only after it: the window's jobs and background pieces end before the
// services they call go.
struct MainWindowServices {
    FixedDiskFs fs;
    MadeUpVolumes volumes;
    FakeServiceManager manager;
    RecordingNotifier desktop;
    SteppedClock clock;
};

struct MainWindowHarness : MainWindowServices, WindowHarness {
    explicit MainWindowHarness(Language language = Language::English, bool unattended = false)
        : WindowHarness(language, unattended)
    {
        t.ctx.fs = &fs;
        EXPECT_TRUE(t.ctx.folders.ensureDataDir());
        MountedVolume usb;
        usb.root = stick.path();
        usb.fsType = QStringLiteral("vfat");
        usb.valid = usb.ready = usb.writable = true;
        usb.bytesAvailable = qint64(8) << 30;
        volumes.volumes = {usb};
        main().setVolumeSource(&volumes);
        main().setDesktopServices({[this] { return clock.now; }, &manager, &desktop});
    }

    MainWindow& main() { return *windows.mainWindow(); }
    QAction* action(const char* name) const
    {
        return windows.mainWindow()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Runs the command of the action to its end: a long one runs as a job.
    void trigger(const char* name)
    {
        QAction* a = action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        waitForJob();
    }
    BackupListView& listView() { return *main().backupList(); }
    DestinationStrip& strip() { return *main().strip(); }

    // The window's load, then the list file's, as the program does them.
    void open(const QByteArray& listBytes = QByteArray())
    {
        if (!listBytes.isNull())
            files.file(t.list.path, listBytes);
        main().open(t.list);
        const qsizetype before = t.dialogs.messages.size();
        main().loadList(t.list.path);
        for (qsizetype i = before; i < t.dialogs.messages.size(); ++i)
            ADD_FAILURE() << t.dialogs.messages.at(i).text.toStdString();
    }
    // A list file naming the items, with the given destination.
    QByteArray listOf(const QString& destination, const QStringList& items, int copies = 3) const
    {
        QByteArray bytes =
            "BackupTo: " + pathToBytes(destination) + "\r\nBackages: " + QByteArray::number(copies) + "\r\n";
        for (const QString& item : items)
            bytes += pathToBytes(item) + "\r\n";
        return bytes;
    }
    void showActive()
    {
        main().showLoaded();
        QApplication::setActiveWindow(&main());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    bool autostartOn() const
    {
        return !readAutostartCommand(fs, t.ctx.folders, QStringLiteral("harbex")).value.isEmpty();
    }
    void chooseFiles(const QStringList& paths)
    {
        FileDialogResult r;
        r.accepted = true;
        r.paths = paths;
        r.folder = files.path();
        t.dialogs.fileAnswers.push_back(r);
    }

    // Made once the test's HOME is there, so that they lie inside it.
    TestDir stick; // stands for a mounted USB stick
    TestDir files; // the user's files
};

} // namespace harbex::test
