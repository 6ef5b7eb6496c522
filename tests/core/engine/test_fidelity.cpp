// A stored copy, and a restore of it, keep what cp -a and rsync -aHAXS keep:
// permissions (set-id bits too), times to the nanosecond, owners and groups
// (as root), extended attributes of every namespace the process may write,
// access control lists (default ones of folders too), the holes of a sparse
// file and the hard links between files of the tree. rsync itself is the
// judge: a dry run from the source to the copy finds nothing to change.

#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/engine/TreeCopy.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

constexpr qint64 kSparseSize = qint64(1) << 30;

QDateTime day(int d)
{
    return makeDate(2024, 3, d, 12, 0, 0);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(pathToBytes(path).constData(), &st);
    return st;
}

bool sameFile(const QString& a, const QString& b)
{
    const struct stat x = statOf(a);
    const struct stat y = statOf(b);
    return x.st_ino != 0 && x.st_ino == y.st_ino && x.st_dev == y.st_dev;
}

void setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    ASSERT_EQ(::lsetxattr(pathToBytes(path).constData(), name, value.constData(), size_t(value.size()), 0), 0)
        << name << " on " << path.toStdString() << ": " << std::strerror(errno);
}

// Runs a tool that must be installed; its absence fails the test, naming the
// package that brings it.
int runTool(const QString& tool, const char* package, const QStringList& args, QByteArray* out = nullptr)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing: install the Debian package " << package;
        return -1;
    }
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(120000);
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode();
}

// What rsync would change to make the second tree the first: nothing, when
// the second holds everything the first does.
QByteArray rsyncChanges(const QString& from, const QString& to)
{
    QByteArray out;
    const int status =
        runTool(QStringLiteral("rsync"), "rsync",
                {QStringLiteral("-aHAXS"), QStringLiteral("--dry-run"), QStringLiteral("--itemize-changes"),
                 QStringLiteral("--delete"), from + QStringLiteral("/"), to + QStringLiteral("/")},
                &out);
    EXPECT_EQ(status, 0) << out.constData();
    return out;
}

class Fidelity : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    RunResult result;
    bool root = ::geteuid() == 0;

    QString store() const { return t.list.destination; }
    QString copy(int n) const { return store() + QStringLiteral("/Docs«00%1»").arg(n, 2, 10, QLatin1Char('0')); }

    void runDocs()
    {
        src.file("list.hxl",
                 "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\n" + pathToBytes(src.path("Docs")) + "/\r\n");
        result = BackupRun(t.ctx, t.progress, t.cancel).run({src.path("list.hxl"), store(), 3});
    }

    // A sparse file of 1 GiB with data at its start, in its middle and at
    // its end.
    void writeSparse(const QString& path)
    {
        const int fd = ::open(pathToBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'd');
        for (const qint64 at : {qint64(0), kSparseSize / 2, kSparseSize - 4096})
            ASSERT_EQ(::pwrite(fd, block.constData(), size_t(block.size()), off_t(at)), 4096);
        ::close(fd);
    }

    void writeTree()
    {
        src.file("Docs/plain.txt", "plain", day(1));
        src.file("Docs/tagged.txt", "tagged", day(1));
        setAttribute(src.path("Docs/tagged.txt"), "user.tag", "blue");
        setAttribute(src.path("Docs/tagged.txt"), "user.note", QByteArray(3000, 'n'));
        src.file("Docs/listed.txt", "with an access control list", day(1));
        ASSERT_EQ(runTool(QStringLiteral("setfacl"), "acl",
                          {QStringLiteral("-m"), QStringLiteral("u:65534:r"), src.path("Docs/listed.txt")}),
                  0);
        src.folder("Docs/shared-folder", day(1));
        ASSERT_EQ(runTool(QStringLiteral("setfacl"), "acl",
                          {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:65534:rx"),
                           src.path("Docs/shared-folder")}),
                  0);
        src.file("Docs/shared-folder/inherited.txt", "inherits the default list", day(1));
        src.file("Docs/mode.txt", "mode", day(1));
        ::chmod(pathToBytes(src.path("Docs/mode.txt")).constData(), 0604);
        writeSparse(src.path("Docs/sparse.img"));
        src.touch("Docs/sparse.img", day(1));
        src.file("Docs/hard1.txt", "one file, two names", day(1));
        ASSERT_EQ(::link(pathToBytes(src.path("Docs/hard1.txt")).constData(),
                         pathToBytes(src.path("Docs/sub/hard2.txt")).constData()),
                  0)
            << "sub/ missing";
        src.link("Docs/link", QStringLiteral("plain.txt"));
        if (root) {
            src.file("Docs/owned.txt", "another user's", day(1));
            ::lchown(pathToBytes(src.path("Docs/owned.txt")).constData(), 4321, 4322);
            src.file("Docs/tool", "set-user-id", day(1));
            ::lchown(pathToBytes(src.path("Docs/tool")).constData(), 4321, 4321);
            ::chmod(pathToBytes(src.path("Docs/tool")).constData(), 04755);
            setAttribute(src.path("Docs/tool"), "trusted.mark", "root only");
            ::lchown(pathToBytes(src.path("Docs/link")).constData(), 4321, 4321);
            ::lchown(pathToBytes(src.path("Docs/sub")).constData(), 4321, 4321);
        }
        ::chmod(pathToBytes(src.path("Docs/sub")).constData(), 0750);
        for (const char* folder : {"Docs/sub", "Docs/shared-folder", "Docs"})
            src.touch(QString::fromUtf8(folder), day(1));
    }

    void SetUp() override
    {
        src.folder("Docs/sub");
        writeTree();
    }
};

TEST_F(Fidelity, StoredCopyAndItsRestoreHoldWhatRsyncHolds)
{
    runDocs();
    ASSERT_EQ(result.status, RunStatus::Ok) << t.progress.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rsyncChanges(src.path("Docs"), copy(1)), QByteArray());
    EXPECT_TRUE(sameFile(copy(1) + "/hard1.txt", copy(1) + "/sub/hard2.txt"));
    const struct stat sparse = statOf(copy(1) + "/sparse.img");
    EXPECT_EQ(qint64(sparse.st_size), kSparseSize);
    EXPECT_LE(qint64(sparse.st_blocks) * 512, qint64(statOf(src.path("Docs/sparse.img")).st_blocks) * 512 + (1 << 20));

    TestDir restored;
    TreeCopy copier(t.fs, t.progress, nullptr, {});
    ASSERT_TRUE(copier.extractCopy(copy(1), restored.path(), true));
    EXPECT_EQ(rsyncChanges(src.path("Docs"), restored.path("Docs")), QByteArray());
    EXPECT_TRUE(sameFile(restored.path("Docs/hard1.txt"), restored.path("Docs/sub/hard2.txt")));
    EXPECT_FALSE(sameFile(restored.path("Docs/hard1.txt"), copy(1) + "/hard1.txt")); // never shared with the store
    EXPECT_LE(qint64(statOf(restored.path("Docs/sparse.img")).st_blocks) * 512, qint64(4) << 20);
}

// The next generation shares every unchanged file, those of other owners and
// with extended attributes among them: a run as root is no full copy.
TEST_F(Fidelity, NextGenerationSharesUnchangedFilesWhateverTheirOwnerOrAttributes)
{
    runDocs();
    src.file("Docs/plain.txt", "changed", day(2));
    runDocs();
    ASSERT_EQ(result.status, RunStatus::Ok);
    for (const char* name : {"tagged.txt", "listed.txt", "sparse.img", "hard1.txt", "sub/hard2.txt", "mode.txt"})
        EXPECT_TRUE(sameFile(copy(1) + "/" + name, copy(2) + "/" + name)) << name;
    if (root) {
        EXPECT_TRUE(sameFile(copy(1) + "/owned.txt", copy(2) + "/owned.txt"));
        EXPECT_TRUE(sameFile(copy(1) + "/tool", copy(2) + "/tool"));
    }
    EXPECT_FALSE(sameFile(copy(1) + "/plain.txt", copy(2) + "/plain.txt"));
    EXPECT_EQ(rsyncChanges(src.path("Docs"), copy(1)), QByteArray());
}

} // namespace
} // namespace harbex
