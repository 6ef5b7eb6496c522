// The copy of a file and of a link from one open folder to another: what it
// keeps, what it refuses, and what it leaves behind when it fails. Every case
// runs through folders held open and through handles of paths alone (the
// calls then go by paths), which must behave alike.

#include "TableCases.h"
#include "TestDir.h"

#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::TestDir;

constexpr qint64 kMiB = 1024 * 1024;

struct stat lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(pathToBytes(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// Writes bytes at an offset of a file, making it as large as size (the rest
// holes).
void writeAt(const QString& path, qint64 offset, const QByteArray& bytes, qint64 size)
{
    const int fd = ::open(pathToBytes(path).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)), bytes.size());
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

void setTimes(const QString& path, qint64 sec, long nsec)
{
    const struct timespec times[2] = {{1'600'000'000, 5}, {time_t(sec), nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, pathToBytes(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::lsetxattr(pathToBytes(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// The source "from/f" as a case makes it, beside what the target "to/f"
// holds before the copy.
struct CopyCase {
    std::string name;
    std::function<void(TestDir&)> make;
    int error = 0; // 0: copied
    FsError::Side side = FsError::Side::Unknown;
    bool stop = false; // onChunk asks to stop at the first chance
};

void sparse(TestDir& d)
{
    // Data at the start and in the middle, a hole at the end.
    d.folder("from");
    writeAt(d.path("from/f"), 0, QByteArray(4096, 'a'), 24 * kMiB);
    writeAt(d.path("from/f"), 10 * kMiB, QByteArray(9000, 'b'), 24 * kMiB);
    setTimes(d.path("from/f"), 1'700'000'000, 123'456'789);
}

const CopyCase kCases[] = {
    {"SmallFile",
     [](TestDir& d) {
         d.file("from/f", "some bytes");
         ASSERT_EQ(::chmod(pathToBytes(d.path("from/f")).constData(), 0640), 0);
         setTimes(d.path("from/f"), 1'700'000'000, 987'654'321);
     }},
    {"EmptyFile", [](TestDir& d) { d.file("from/f"); }},
    {"SparseFileKeepsItsHoles", sparse},
    {"OddModeAndAttributes",
     [](TestDir& d) {
         d.file("from/f", QByteArray(70'000, 'x'));
         // Read-only: its attributes must be set before its permission bits.
         ASSERT_EQ(::chmod(pathToBytes(d.path("from/f")).constData(), 0444), 0);
         ASSERT_TRUE(setAttribute(d.path("from/f"), "user.tag", "red"));
         ASSERT_TRUE(setAttribute(d.path("from/f"), "user.empty", ""));
         setTimes(d.path("from/f"), 1'500'000'000, 1);
     }},
    {"LargeFile",
     [](TestDir& d) {
         QByteArray bytes(20 * kMiB, Qt::Uninitialized);
         for (qsizetype i = 0; i < bytes.size(); ++i)
             bytes[i] = char(i * 7 + i / 4099);
         d.file("from/f", bytes);
     }},
    {"TargetTakenIsRefusedAndKept",
     [](TestDir& d) {
         d.file("from/f", "new");
         d.file("to/f", "stored before");
     },
     EEXIST, FsError::Side::Target},
    {"TargetLinkIsRefusedAndNotFollowed",
     [](TestDir& d) {
         d.file("from/f", "new");
         d.file("elsewhere", "not to be written");
         d.link("to/f", d.path("elsewhere"));
     },
     EEXIST, FsError::Side::Target},
    {"SourceLinkIsNotFollowed",
     [](TestDir& d) {
         d.file("elsewhere", "behind a link");
         d.folder("to");
         d.link("from/f", d.path("elsewhere"));
     },
     ELOOP, FsError::Side::Source},
    {"SourcePipeIsRefusedWithoutWaiting",
     [](TestDir& d) {
         d.folder("to");
         d.folder("from");
         ASSERT_EQ(::mkfifo(pathToBytes(d.path("from/f")).constData(), 0600), 0);
     },
     kNotRegularFile, FsError::Side::Source},
    {"SourceGone",
     [](TestDir& d) {
         d.folder("from");
         d.folder("to");
     },
     ENOENT, FsError::Side::Source},
    {"StoppedCopyLeavesNoTarget", sparse, ECANCELED, FsError::Side::Unknown, true},
};

struct Handles {
    std::string name;
    bool open = true; // folders held open, or handles of their paths
};

class CopyAtFolders : public ::testing::TestWithParam<std::tuple<CopyCase, Handles>> {
protected:
    std::unique_ptr<FolderHandle> folder(const QString& path) const
    {
        return std::get<1>(GetParam()).open ? fs.openFolder(path) : std::make_unique<FolderHandle>(path);
    }
    PosixFileSystem fs;
};

TEST_P(CopyAtFolders, KeepsWhatTheFileHoldsOrRefusesAndLeavesTheTargetAsItWas)
{
    const CopyCase& c = std::get<0>(GetParam());
    TestDir d;
    c.make(d);
    d.folder("from");
    d.folder("to");
    const QString source = d.path("from/f");
    const QString target = d.path("to/f");
    const struct stat sourceBefore = lstatOf(source);
    const struct stat targetBefore = lstatOf(target);
    const QByteArray targetBytes = d.exists(target) ? d.read(target) : QByteArray();
    const QByteArray elsewhere = d.exists("elsewhere") ? d.read("elsewhere") : QByteArray();

    const auto from = folder(d.path("from"));
    const auto to = folder(d.path("to"));
    EntryInfo state;
    const FsError e = fs.copyFileAt(
        *from, QStringLiteral("f"), *to, QStringLiteral("f"), [&] { return !c.stop; }, &state);

    EXPECT_EQ(e.code, c.error) << e.text.toStdString();
    if (c.error) {
        if (c.side != FsError::Side::Unknown) {
            EXPECT_EQ(e.side, c.side);
        }
        const struct stat targetAfter = lstatOf(target);
        EXPECT_EQ(targetAfter.st_mode, targetBefore.st_mode);
        EXPECT_EQ(targetAfter.st_ino, targetBefore.st_ino);
        if (S_ISREG(targetAfter.st_mode)) {
            EXPECT_EQ(d.read(target), targetBytes);
        }
        if (d.exists("elsewhere")) {
            EXPECT_EQ(d.read("elsewhere"), elsewhere);
        }
        return;
    }
    // The state is the source's as it was read.
    EXPECT_EQ(state.inode, quint64(sourceBefore.st_ino));
    EXPECT_EQ(state.size, qint64(sourceBefore.st_size));
    EXPECT_EQ(state.mtimeNsec, qint32(sourceBefore.st_mtim.tv_nsec));

    const struct stat copied = lstatOf(target);
    ASSERT_TRUE(S_ISREG(copied.st_mode));
    EXPECT_EQ(d.read(target), d.read(source));
    EXPECT_EQ(copied.st_mode & 07777, sourceBefore.st_mode & 07777);
    EXPECT_EQ(copied.st_mtim.tv_sec, sourceBefore.st_mtim.tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, sourceBefore.st_mtim.tv_nsec);
    EXPECT_EQ(copied.st_uid, sourceBefore.st_uid);
    EXPECT_EQ(copied.st_gid, sourceBefore.st_gid);
    // Holes stay holes: no more blocks than the source has, give or take
    // the file system's own bookkeeping.
    EXPECT_LE(copied.st_blocks, sourceBefore.st_blocks + 16);
    EXPECT_EQ(fs.extendedAttributes(target).value, fs.extendedAttributes(source).value);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyAtFolders,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Handles{"Open", true}, Handles{"Paths", false})),
                         [](const auto& p) { return std::get<0>(p.param).name + "_" + std::get<1>(p.param).name; });

// A link is copied as the link: its text, its time and its attributes where
// the file system keeps them on links; an entry at the target that is no
// folder gives way to it, a folder does not.
TEST(CopyLinkAtFolders, CopiesTheLinkItselfAndNeverIntoAFolder)
{
    PosixFileSystem fs;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open folders" : "paths");
        TestDir d;
        d.file("target-file", "pointed at");
        d.link("from/l", QStringLiteral("../target-file"));
        d.link("from/dangling", QStringLiteral("no/such/thing"));
        d.folder("to/taken");
        d.file("to/dangling", "an old entry");
        setTimes(d.path("from/l"), 1'400'000'000, 42);
        const auto from = open ? fs.openFolder(d.path("from")) : std::make_unique<FolderHandle>(d.path("from"));
        const auto to = open ? fs.openFolder(d.path("to")) : std::make_unique<FolderHandle>(d.path("to"));

        ASSERT_FALSE(fs.copyLinkAt(*from, QStringLiteral("l"), *to, QStringLiteral("l")));
        EXPECT_EQ(fs.readLink(d.path("to/l")).value, QByteArray("../target-file"));
        const struct stat copied = lstatOf(d.path("to/l"));
        EXPECT_TRUE(S_ISLNK(copied.st_mode));
        EXPECT_EQ(copied.st_mtim.tv_sec, 1'400'000'000);
        EXPECT_EQ(copied.st_mtim.tv_nsec, 42);
        EXPECT_EQ(d.read("target-file"), "pointed at");

        ASSERT_FALSE(fs.copyLinkAt(*from, QStringLiteral("dangling"), *to, QStringLiteral("dangling")));
        EXPECT_EQ(fs.readLink(d.path("to/dangling")).value, QByteArray("no/such/thing"));

        const FsError intoFolder = fs.copyLinkAt(*from, QStringLiteral("l"), *to, QStringLiteral("taken"));
        EXPECT_EQ(intoFolder.code, EEXIST);
        EXPECT_EQ(intoFolder.side, FsError::Side::Target);
        EXPECT_TRUE(S_ISDIR(lstatOf(d.path("to/taken")).st_mode));

        const FsError noLink = fs.copyLinkAt(*from, QStringLiteral("missing"), *to, QStringLiteral("missing"));
        EXPECT_EQ(noLink.code, ENOENT);
        EXPECT_EQ(noLink.side, FsError::Side::Source);
    }
}

// A folder made in an open folder, and opened there: what is stored into
// the handle lands in it; a name taken is refused.
TEST(FolderAtFolders, IsMadeAndOpenedInItsParent)
{
    PosixFileSystem fs;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open folders" : "paths");
        TestDir d;
        d.file("from/f", "into the new folder");
        d.file("to/taken", "a file");
        const auto from = open ? fs.openFolder(d.path("from")) : std::make_unique<FolderHandle>(d.path("from"));
        const auto to = open ? fs.openFolder(d.path("to")) : std::make_unique<FolderHandle>(d.path("to"));

        ASSERT_FALSE(fs.makeFolderAt(*to, QStringLiteral("new")));
        EXPECT_TRUE(S_ISDIR(lstatOf(d.path("to/new")).st_mode));
        EXPECT_EQ(fs.makeFolderAt(*to, QStringLiteral("new")).code, EEXIST);
        EXPECT_EQ(fs.makeFolderAt(*to, QStringLiteral("taken")).code, EEXIST);
        EXPECT_EQ(d.read("to/taken"), "a file");

        const auto made = fs.openFolderAt(*to, QStringLiteral("new"));
        EXPECT_EQ(made->path(), d.path("to/new"));
        ASSERT_FALSE(fs.copyFileAt(*from, QStringLiteral("f"), *made, QStringLiteral("f"), {}, nullptr));
        EXPECT_EQ(d.read("to/new/f"), "into the new folder");
    }
}

} // namespace
} // namespace harbex
