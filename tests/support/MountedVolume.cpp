/*
 * Mounts a tmpfs or exFAT volume in a temporary folder for as long as the object lives. The
 * constructor makes the mount point and then runs the system's tools in turn through one helper,
 * which returns exit status and printed text. When a tool refuses, its text is kept as the reason.
 * The destructor undoes whichever of the mount and the loop device was set up.
 */
#include "MountedVolume.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace harbex::test {

namespace {

// The status stays -1 when no tool was found, and is -1 too when the tool crashed.
struct ToolRun {
    bool found = false;
    int status = -1;
    QString output;
};

// Runs a tool; a tool that is not installed fails the test, naming its
// package.
ToolRun runTool(const QString& tool, const char* package, const QStringList& args)
{
    ToolRun r;
    // Only these four folders are searched, not PATH, which often lacks the sbin folders.
    const QString program = QStandardPaths::findExecutable(
        tool,
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (program.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing: install the Debian package " << package;
        return r;
    }
    r.found = true;
    QProcess p;
    // Error text joins the output so that a refusal can quote it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return r;
}

} // namespace

MountedVolume::MountedVolume(Kind kind)
{
    m_mountPoint = m_dir.path() + QStringLiteral("/volume");
    QDir().mkpath(m_mountPoint);
    if (kind == Kind::Exfat) {
        m_mounted = mountExfat();
        return;
    }
    const ToolRun r = runTool(QStringLiteral("mount"), "mount",
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=256m"), QStringLiteral("tmpfs"), m_mountPoint});
    m_mounted = r.found && r.status == 0;
    if (!m_mounted)
        m_refusal = QStringLiteral("mount -t tmpfs was refused: ") + r.output;
}

bool MountedVolume::mountExfat()
{
    const QString image = m_dir.path() + QStringLiteral("/exfat.img");
    QFile file(image);
    // 64 << 20 gives an image of 67,108,864 bytes (64 MiB).
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(64) << 20)) {
        ADD_FAILURE() << "cannot make the image " << image.toStdString();
        return false;
    }
    file.close();
    const ToolRun made = runTool(QStringLiteral("mkfs.exfat"), "exfatprogs", {image});
    if (!made.found)
        return false;
    EXPECT_EQ(made.status, 0) << made.output.toStdString();
    const ToolRun loop =
        runTool(QStringLiteral("losetup"), "mount", {QStringLiteral("-f"), QStringLiteral("--show"), image});
    if (!loop.found)
        return false;
    if (loop.status != 0) {
        m_refusal = QStringLiteral("losetup was refused: ") + loop.output;
        return false;
    }
    // Kept before the mount is tried, so that the destructor detaches the device even when
    // mounting fails.
    m_loop = loop.output;
    const ToolRun mounted = runTool(QStringLiteral("mount.exfat-fuse"), "exfat-fuse", {m_loop, m_mountPoint});
    if (mounted.found && mounted.status == 0)
        return true;
    if (mounted.found)
        m_refusal = QStringLiteral("mount.exfat-fuse was refused: ") + mounted.output;
    return false;
}

// Unmounts first, because a mounted file system keeps its loop device in use. Both steps come
// before m_dir is destroyed and removes the folder with the image and the mount point.
MountedVolume::~MountedVolume()
{
    if (m_mounted) {
        QProcess::execute(QStringLiteral("umount"), {m_mountPoint});
    }
    if (!m_loop.isEmpty())
        QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
}

} // namespace harbex::test
