// A round trip through the real program: a tree backed up twice with "/B"
// (changed in between), then its older copy restored to a new folder; the
// restored tree is the tree as it was at that backup, to the byte, the mode,
// the time and the link.

#include "ProgramRun.h"
#include "TestContext.h"
#include "TestDir.h"

#include "core/restore/RestoreCopy.h"
#include "core/restore/StoredItems.h"
#include "core/util/DateValues.h"
#include "core/util/FileTree.h"
#include "core/util/PathBytes.h"
#include "core/util/PosixFileSystem.h"

#include <QDir>
#include <QMap>
#include <QProcess>

#include <ostream>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harbex {
namespace {

using test::headlessEnvironment;
using test::ProcessRun;
using test::runProgram;
using test::TempHome;
using test::TestDir;

// Everything a restore must give back of one entry.
struct EntryState {
    char kind = '?';    // f file, d folder, l link
    QByteArray content; // a file's bytes, a link's target
    quint32 mode = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;

    bool operator==(const EntryState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const EntryState& e)
{
    return os << e.kind << " mode " << std::oct << e.mode << std::dec << " time " << e.mtimeSec << "." << e.mtimeNsec
              << " [" << e.content.left(40).toStdString() << "]";
}

// The tree below a folder, by the raw bytes of each relative path.
QMap<QByteArray, EntryState> snapshot(const QByteArray& root, const QByteArray& rel = {})
{
    QMap<QByteArray, EntryState> out;
    const QByteArray folder = rel.isEmpty() ? root : root + '/' + rel;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return out;
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = rel.isEmpty() ? name : rel + '/' + name;
        const QByteArray full = root + '/' + path;
        struct stat st {};
        if (::lstat(full.constData(), &st) != 0)
            continue;
        EntryState e;
        e.mode = st.st_mode & 07777;
        e.mtimeSec = st.st_mtim.tv_sec;
        e.mtimeNsec = st.st_mtim.tv_nsec;
        if (S_ISLNK(st.st_mode)) {
            e.kind = 'l';
            e.mode = 0; // a link's own mode means nothing
            char target[4096];
            const ssize_t n = ::readlink(full.constData(), target, sizeof target);
            e.content = QByteArray(target, int(qMax<ssize_t>(n, 0)));
        } else if (S_ISDIR(st.st_mode)) {
            e.kind = 'd';
            out.insert(snapshot(root, path));
        } else {
            e.kind = 'f';
            const int fd = ::open(full.constData(), O_RDONLY);
            char buffer[65536];
            ssize_t n = 0;
            while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                e.content.append(buffer, n);
            if (fd >= 0)
                ::close(fd);
        }
        out.insert(path, e);
    }
    ::closedir(dir);
    return out;
}

class RestoreRoundTrip : public ::testing::Test {
protected:
    TempHome home;
    TestDir src;

    QString store() const { return home.path() + QStringLiteral("/Backup"); }

    // Names that are not UTF-8 are more than the temporary folders' own
    // clean-up can remove.
    void TearDown() override
    {
        PosixFileSystem fs;
        path::removeTree(fs, src.path());
        path::removeTree(fs, home.path());
    }

    int harbex(const QStringList& arguments)
    {
        const ProcessRun r = runProgram(QStringLiteral(HARBEX_EXECUTABLE), arguments, headlessEnvironment(home));
        if (r.status != 0)
            ADD_FAILURE() << r.err.toStdString() << r.out.toStdString();
        return r.status;
    }

    // Restores the copy of the key of the item "Tree" to the path chosen
    // in the file dialog.
    restore::RestoreResult restoreTo(const QString& key, const QString& chosen)
    {
        test::TestContext t;
        t.ctx.folders = home.folders();
        const QList<restore::StoredItem> items = restore::listStoredItems(t.fs, store()).value;
        const restore::StoredItem* tree = nullptr;
        for (const restore::StoredItem& i : items) {
            if (i.itemName == QLatin1String("Tree"))
                tree = &i;
        }
        EXPECT_NE(tree, nullptr);
        if (!tree)
            return {};
        const QList<restore::StoredCopy> copies = restore::listCopies(t.fs, store(), *tree).value;
        const restore::StoredCopy* copy = nullptr;
        for (const restore::StoredCopy& c : copies) {
            if (c.key == key)
                copy = &c;
        }
        EXPECT_NE(copy, nullptr);
        FileDialogResult answer;
        answer.accepted = true;
        answer.paths = {chosen};
        t.dialogs.fileAnswers.push_back(answer);
        const restore::RestoreResult r =
            restore::RestoreJob(t.ctx, t.progress, t.cancel).run({store(), tree, copy, copies, true});
        EXPECT_TRUE(t.dialogs.messages.isEmpty()) << t.dialogs.texts().join("\n").toStdString();
        return r;
    }
};

TEST_F(RestoreRoundTrip, TheSecondCopyRestoresTheTreeAsItWasThen)
{
    const QString tree = src.folder("Tree");
    const QString nonUtf8 = pathFromBytes("Tree/caf\xe9 \xff.txt");
    src.file("Tree/a.txt", "alpha", makeDate(2023, 1, 2, 3, 4, 5));
    src.file("Tree/sub/b.txt", "beta", makeDate(2023, 2, 3, 4, 5, 6));
    src.file("Tree/sub/deeper/run.sh", "#!/bin/sh\necho hi\n", makeDate(2023, 3, 4, 5, 6, 7));
    src.file(nonUtf8, "bytes", makeDate(2023, 4, 5, 6, 7, 8));
    src.link("Tree/sub/to-a", "../a.txt");
    src.link("Tree/dangling", "nowhere/at/all");
    src.touch("Tree/sub/to-a", makeDate(2023, 4, 6, 0, 0, 0));
    src.touch("Tree/dangling", makeDate(2023, 4, 7, 0, 0, 0));
    ::chmod(pathToBytes(src.path("Tree/sub/b.txt")).constData(), 0600);
    ::chmod(pathToBytes(src.path("Tree/sub/deeper/run.sh")).constData(), 0750);
    src.folder("Tree/empty", makeDate(2022, 12, 1, 0, 0, 0));
    src.touch("Tree/sub/deeper", makeDate(2023, 5, 1, 0, 0, 0));
    src.touch("Tree/sub", makeDate(2023, 5, 2, 0, 0, 0));
    src.touch("Tree", makeDate(2023, 5, 3, 0, 0, 0));
    const QByteArray root = pathToBytes(tree);
    const QMap<QByteArray, EntryState> first = snapshot(root);
    ASSERT_EQ(first.size(), 9);

    QDir().mkpath(store());
    src.file("trip.hxl", "BackupTo: " + pathToBytes(store()) + "\r\nBackages: 3\r\n" + root + "/\r\n");
    ASSERT_EQ(harbex({QStringLiteral("/B"), src.path("trip.hxl")}), 0);

    // Changed, deleted and added files, a link pointing elsewhere.
    src.file("Tree/a.txt", "alpha, changed", makeDate(2024, 1, 1, 0, 0, 0));
    ASSERT_EQ(::unlink(pathToBytes(src.path("Tree/sub/b.txt")).constData()), 0);
    ASSERT_EQ(::unlink(pathToBytes(src.path(nonUtf8)).constData()), 0);
    ASSERT_EQ(::unlink(pathToBytes(src.path("Tree/sub/to-a")).constData()), 0);
    src.link("Tree/sub/to-a", "deeper/run.sh");
    src.touch("Tree/sub/to-a", makeDate(2024, 1, 3, 0, 0, 0));
    src.file("Tree/sub/new.txt", "new", makeDate(2024, 1, 2, 0, 0, 0));
    ASSERT_EQ(harbex({QStringLiteral("/B"), src.path("trip.hxl")}), 0);
    ASSERT_NE(snapshot(root), first);

    // Copy 2 into a new folder, under the item's name and under another.
    const QString target = src.folder("restored");
    EXPECT_EQ(restoreTo("N02", target + "/Tree").status, restore::RestoreResult::Status::Restored);
    EXPECT_EQ(snapshot(pathToBytes(target + "/Tree")), first);
    EXPECT_EQ(snapshot(pathToBytes(target + "/Tree")).size(), 9);
    EXPECT_EQ(restoreTo("N02", target + "/Tree as it was").status, restore::RestoreResult::Status::Restored);
    EXPECT_EQ(snapshot(pathToBytes(target + "/Tree as it was")), first);

    struct stat restoredRoot {};
    ASSERT_EQ(::stat(pathToBytes(target + "/Tree").constData(), &restoredRoot), 0);
    EXPECT_EQ(restoredRoot.st_mtim.tv_sec, test::epochOfWallClock(makeDate(2023, 5, 3, 0, 0, 0)));
    EXPECT_EQ(src.names("restored"), (QStringList{"Tree", "Tree as it was"})); // nothing else left there
}

} // namespace
} // namespace harbex
