/*
 * Gathers the mounted volumes, picks those that can take backups, and handles the "Backup" folder
 * on a chosen one. The choice runs over plain MountedVolume records from a VolumeSource, so it
 * does not depend on the real system. driveOf() goes the other way, from a path back to an entry
 * of a drive list passed in. Nothing is kept between calls.
 */
#include "core/system/Volumes.h"

#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"

#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <unistd.h>

namespace harbex {

QList<MountedVolume> QtVolumeSource::mountedVolumes() const
{
    QList<MountedVolume> out;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        MountedVolume v;
        v.root = storage.rootPath();
        v.fsType = QString::fromUtf8(storage.fileSystemType());
        v.valid = storage.isValid();
        v.ready = storage.isReady();
        v.readOnly = storage.isReadOnly();
        // Creating an entry in a folder takes both write and search permission, hence both flags.
        v.writable = !v.root.isEmpty() && ::access(pathToBytes(v.root).constData(), W_OK | X_OK) == 0;
        v.bytesAvailable = storage.bytesAvailable();
        out.append(v);
    }
    return out;
}

bool isPseudoFileSystem(const QString& fsType)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("autofs"),      QStringLiteral("binfmt_misc"),
        QStringLiteral("bpf"),         QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),     QStringLiteral("devpts"),
        QStringLiteral("devtmpfs"),    QStringLiteral("efivarfs"),
        QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),      QStringLiteral("nsfs"),
        QStringLiteral("proc"),        QStringLiteral("pstore"),
        QStringLiteral("ramfs"),       QStringLiteral("rpc_pipefs"),
        QStringLiteral("securityfs"),  QStringLiteral("selinuxfs"),
        QStringLiteral("squashfs"),    QStringLiteral("sysfs"),
        QStringLiteral("tmpfs"),       QStringLiteral("tracefs"),
        QStringLiteral("nfsd"),        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.xdg-document-portal"),
    };
    // The type must match exactly. An unknown (empty) type counts as pseudo, so such a volume is
    // not offered.
    return fsType.isEmpty() || pseudo.contains(fsType);
}

QStringList destinationDrives(const QString& home, const VolumeSource& volumes)
{
    QStringList out;
    // Home takes the same form as the roots below, so a home that is itself a mount point is not
    // listed twice.
    out.append(path::withoutTrailingSeparator(home));
    QStringList found;
    for (const MountedVolume& v : volumes.mountedVolumes()) {
        if (!v.valid || !v.ready || v.readOnly || !v.writable || isPseudoFileSystem(v.fsType))
            continue;
        if (v.bytesAvailable <= kDriveMinFreeBytes)
            continue;
        const QString root = path::withoutTrailingSeparator(v.root);
        if (root.isEmpty() || out.contains(root) || found.contains(root))
            continue;
        found.append(root);
    }
    // Only the volumes are sorted, which keeps home in first place.
    std::sort(found.begin(), found.end());
    out += found;
    return out;
}

QString driveOf(const QString& path, const QStringList& drives)
{
    QString best;
    for (const QString& drive : drives) {
        // For /media/usb/a, "/media/usb" (10 characters) wins over "/" (1), in whichever order
        // they come.
        if (path::isSameOrInside(path, drive) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

QString backupFolderOf(const QString& drive)
{
    return joinPath(drive, QStringLiteral("Backup"));
}

FsError removeEmptyBackupFolder(FileSystem& fs, const QString& drive)
{
    const QString folder = backupFolderOf(drive);
    if (!fs.linkInfo(folder).isFolder())
        return {};
    const FsResult<QList<DirEntry>> inside = fs.list(folder);
    // A folder that cannot be listed is not known to be empty, so it is not removed.
    if (!inside.ok())
        return inside.error;
    if (!inside.value.isEmpty())
        return {};
    return fs.removeEmptyFolder(folder);
}

} // namespace harbex
