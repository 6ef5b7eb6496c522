#pragma once

// A file system of another kind mounted for a test (tmpfs, or exFAT through
// FUSE on a loop device over an image file), unmounted again at the end.
// Mounting needs root and a kernel that lets this process mount; where the
// mount itself is refused, refusal() says why and the test skips. A tool
// that is missing fails the test, naming its Debian package.

#include <QString>
#include <QTemporaryDir>

namespace harbex::test {

class MountedVolume {
public:
    enum class Kind { Tmpfs, Exfat };
    explicit MountedVolume(Kind kind);
    ~MountedVolume();
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;

    bool mounted() const { return m_mounted; }
    QString refusal() const { return m_refusal; }
    QString path() const { return m_mountPoint; }

private:
    bool mountExfat();

    QTemporaryDir m_dir;
    QString m_mountPoint;
    QString m_loop; // the loop device of an exFAT image
    bool m_mounted = false;
    QString m_refusal;
};

} // namespace harbex::test
