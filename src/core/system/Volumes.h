#pragma once

#include "core/util/FsError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace harbex {

class FileSystem;

// The places the main window offers as destination drives. A drive is a
// place that can hold a "Backup" folder: the user's home folder always
// (never tested), then every mounted volume that is ready, writable by the
// user, has more than 2^30 bytes free and is no pseudo or system file system,
// sorted by mount path.

// One mounted volume as the system describes it.
struct MountedVolume {
    QString root;   // mount point
    QString fsType; // file-system type ("ext4", "vfat", "tmpfs", ...)
    bool valid = false;
    bool ready = false;
    bool readOnly = false;
    bool writable = false;     // the user may create entries at its root
    qint64 bytesAvailable = 0; // free to the user
};

// Where the mounted volumes come from: the system (QtVolumeSource), or a
// table a test makes up.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    virtual QList<MountedVolume> mountedVolumes() const = 0;
};

// The system's mounted volumes, through QStorageInfo.
class QtVolumeSource : public VolumeSource {
public:
    QList<MountedVolume> mountedVolumes() const override;
};

// A volume needs more than this many free bytes to be offered.
inline constexpr qint64 kDriveMinFreeBytes = qint64(1) << 30;

// File systems that hold no user data: kernel interfaces, memory, automount
// points, desktop portals.
bool isPseudoFileSystem(const QString& fsType);

// The drives to offer: home first, then the usable volumes by mount path,
// each once.
QStringList destinationDrives(const QString& home, const VolumeSource& volumes);

// The offered drive that holds the path: the longest drive that is the path
// itself or one of its parent folders, component by component; "" when no
// offered drive holds it.
QString driveOf(const QString& path, const QStringList& drives);

// The destination a drive gives: its "Backup" folder.
QString backupFolderOf(const QString& drive);

// A drive's "Backup" folder left empty (for instance by a look at the drive
// that found nothing to restore) is removed; a folder that holds anything at
// all, even an empty file, stays. Nothing there: nothing happens.
FsError removeEmptyBackupFolder(FileSystem& fs, const QString& drive);

} // namespace harbex
