/*
 * Checks which folders are offered as places for a backup, which of them a given path belongs to,
 * and how the Backup folder inside one is named and cleaned up. The choice of drives runs on a
 * list of volumes made up by the test, so it does not depend on what is mounted. The matching and
 * naming tests work on path texts alone. The removal tests work on folders made through TestDir
 * and look afterwards at what is left there.
 */
#include "TableCases.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/system/Volumes.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

// Volumes as a test makes them up.
class TableVolumes : public VolumeSource {
public:
    QList<MountedVolume> volumes;
    QList<MountedVolume> mountedVolumes() const override { return volumes; }
};

// 64 bits are needed because the default of 5 * kGiB is 5368709120, more than a 32-bit int holds.
constexpr qint64 kGiB = qint64(1) << 30;

// Gives a volume that passes the checks of destinationDrives, so a test can spoil one field and
// know which check turns the volume down.
MountedVolume usable(const char* root, const char* type = "ext4", qint64 free = 5 * kGiB)
{
    MountedVolume v;
    v.root = QString::fromUtf8(root);
    v.fsType = QString::fromUtf8(type);
    v.valid = true;
    v.ready = true;
    v.writable = true;
    v.bytesAvailable = free;
    return v;
}

// The volumes go in unsorted, with /media/usb before /media/big, and come out by path after home.
// Pseudo file systems are left out by their type, although their other fields are those of a
// usable volume.
TEST(DestinationDrives, HomeFirstThenTheUsableVolumesByMountPath)
{
    TableVolumes t;
    MountedVolume notReady = usable("/media/cdrom");
    notReady.ready = false;
    MountedVolume readOnly = usable("/media/ro");
    readOnly.readOnly = true;
    MountedVolume notMine = usable("/");
    notMine.writable = false;
    MountedVolume invalid = usable("/media/gone");
    invalid.valid = false;
    t.volumes = {usable("/media/usb"),
                 usable("/mnt/data", "xfs"),
                 usable("/media/small", "vfat", kGiB), // exactly 2^30 free is not more than 2^30
                 usable("/media/big", "vfat", kGiB + 1),
                 usable("/run/user/1000", "tmpfs"),
                 usable("/proc", "proc"),
                 usable("/sys/fs/cgroup", "cgroup2"),
                 usable("/run/user/1000/doc", "fuse.portal"),
                 usable("/media/usb/"), // the same mount point twice
                 usable("/home/me"),    // home itself is offered once, first
                 notReady,
                 readOnly,
                 notMine,
                 invalid};
    // Home is given with a trailing "/" and expected without it. The two spellings have to count
    // as one folder, or the volume at /home/me would be offered a second time.
    EXPECT_EQ(destinationDrives(QStringLiteral("/home/me/"), t),
              QStringList({"/home/me", "/media/big", "/media/usb", "/mnt/data"}));
}

TEST(DestinationDrives, HomeIsOfferedWithoutAnyVolume)
{
    TableVolumes t;
    EXPECT_EQ(destinationDrives(QStringLiteral("/home/me"), t), QStringList({"/home/me"}));
}

// An empty drive means that none of the offered drives holds the path.
struct DriveOfCase {
    const char* name;
    const char* path;
    const char* drive;
};

class DriveOf : public ::testing::TestWithParam<DriveOfCase> {};

// The drives overlap on purpose: /media/usb/inner/Backup lies below both /media/usb and
// /media/usb/inner, and the longer one has to win.
TEST_P(DriveOf, IsTheLongestOfferedDriveThatHoldsThePath)
{
    const QStringList drives = {"/home/me", "/media/usb", "/media/usb/inner"};
    EXPECT_EQ(driveOf(QString::fromUtf8(GetParam().path), drives), QString::fromUtf8(GetParam().drive));
}

// "/media/usb2/Backup" begins with the text "/media/usb", but the next character is "2" and not a
// separator, so it lies on no offered drive.
INSTANTIATE_TEST_SUITE_P(Cases, DriveOf,
                         ::testing::Values(DriveOfCase{"HomeBackup", "/home/me/Backup", "/home/me"},
                                           DriveOfCase{"DeeperFolder", "/media/usb/Copies/2024", "/media/usb"},
                                           DriveOfCase{"NestedVolume", "/media/usb/inner/Backup", "/media/usb/inner"},
                                           DriveOfCase{"TheDriveItself", "/media/usb", "/media/usb"},
                                           DriveOfCase{"ComponentWise", "/media/usb2/Backup", ""},
                                           DriveOfCase{"CaseCounts", "/Home/me/Backup", ""},
                                           DriveOfCase{"NotOffered", "/srv/Backup", ""}),
                         test::CaseName());

TEST(BackupFolder, IsTheDrivesBackupFolderWithoutADoubleSeparator)
{
    EXPECT_EQ(backupFolderOf(QStringLiteral("/media/usb")), QStringLiteral("/media/usb/Backup"));
    // The root already ends in the separator; simply adding "/Backup" would give "//Backup".
    EXPECT_EQ(backupFolderOf(QStringLiteral("/")), QStringLiteral("/Backup"));
}

TEST(RemoveEmptyBackupFolder, RemovesOnlyAFolderThatHoldsNothing)
{
    test::TestContext t;
    test::TestDir d;
    d.folder("empty/Backup");
    d.file("file/Backup/empty.txt"); // an empty file is something
    d.folder("folder/Backup/sub");
    d.file("notafolder/Backup", "x");
    d.folder("none");
    // The result is false for each of the five, whether the folder goes, stays or was never there.
    // What happened shows only in the checks of the disk below.
    for (const char* drive : {"empty", "file", "folder", "notafolder", "none"})
        EXPECT_FALSE(removeEmptyBackupFolder(t.fs, d.path(QString::fromUtf8(drive)))) << drive;
    EXPECT_FALSE(d.exists("empty/Backup"));
    EXPECT_TRUE(d.exists("file/Backup/empty.txt"));
    EXPECT_TRUE(d.exists("folder/Backup/sub"));
    EXPECT_EQ(d.read("notafolder/Backup"), QByteArray("x"));
}

// The link leads to an empty folder, so a check that followed it would find nothing inside and
// take the link for a removable Backup folder.
TEST(RemoveEmptyBackupFolder, ALinkNamedBackupIsLeftAlone)
{
    test::TestContext t;
    test::TestDir d;
    d.folder("elsewhere");
    d.link("drive/Backup", d.path("elsewhere"));
    EXPECT_FALSE(removeEmptyBackupFolder(t.fs, d.path("drive")));
    EXPECT_TRUE(d.exists("drive/Backup"));
    EXPECT_TRUE(d.exists("elsewhere"));
}

} // namespace
} // namespace harbex
