// A backup run in a process of its own that kills itself with SIGKILL just
// before its n-th change to the file system (a folder made, a file written,
// copied, linked or removed, a rename, an attribute set, a flush). Without n it runs to the end and
// prints how many changes it made.
//
//   stopping_run LIST DESTINATION [N]

#include "TestContext.h"

#include "core/engine/BackupRun.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace harbex {
namespace {

// Each override counts through step() before it hands its unchanged arguments to PosixFileSystem,
// so the n-th counted change has not begun when the process dies. Calls without an override here
// go straight to the base class and are not counted.
class StoppingFileSystem : public PosixFileSystem {
public:
    // With a stopBefore of 0 the process is not killed: the count is raised before it is compared,
    // so the first value compared is 1.
    explicit StoppingFileSystem(long stopBefore) : m_stopBefore(stopBefore) {}
    std::atomic<long> changes{0}; // a folder copy changes the store from several threads

    // The comma operator finishes step() before the base call starts and gives back the base
    // call's result. Swapping the two operands would kill the process after the change instead of
    // before it.
    FsError makeFolder(const QString& p) override { return step(), PosixFileSystem::makeFolder(p); }
    FsError makeFolderAt(const FolderHandle& a, const QString& n) override
    {
        return step(), PosixFileSystem::makeFolderAt(a, n);
    }
    FsError removeFile(const QString& p) override { return step(), PosixFileSystem::removeFile(p); }
    FsError removeEmptyFolder(const QString& p) override { return step(), PosixFileSystem::removeEmptyFolder(p); }
    FsError rename(const QString& a, const QString& b) override { return step(), PosixFileSystem::rename(a, b); }
    FsError renameNoReplace(const QString& a, const QString& b) override
    {
        return step(), PosixFileSystem::renameNoReplace(a, b);
    }
    // A copy counts as one change however many chunks it takes, so the counting thread stops
    // before a whole copy and not between two chunks of it.
    FsError copyFile(const QString& a, const QString& b, Replace r, const ChunkCallback& c) override
    {
        return step(), PosixFileSystem::copyFile(a, b, r, c);
    }
    FsError copyFileAt(const FolderHandle& a, const QString& an, const FolderHandle& b, const QString& bn,
                       const ChunkCallback& c, EntryInfo* s) override
    {
        return step(), PosixFileSystem::copyFileAt(a, an, b, bn, c, s);
    }
    FsError copyLink(const QString& a, const QString& b) override { return step(), PosixFileSystem::copyLink(a, b); }
    FsError copyLinkAt(const FolderHandle& a, const QString& an, const FolderHandle& b, const QString& bn) override
    {
        return step(), PosixFileSystem::copyLinkAt(a, an, b, bn);
    }
    FsError linkFile(const QString& a, const QString& b) override { return step(), PosixFileSystem::linkFile(a, b); }
    FsError linkFileAt(const FolderHandle& a, const QString& an, const FolderHandle& b, const QString& bn) override
    {
        return step(), PosixFileSystem::linkFileAt(a, an, b, bn);
    }
    FsError setModified(const QString& p, qint64 s, qint32 n) override
    {
        return step(), PosixFileSystem::setModified(p, s, n);
    }
    FsError setPermissions(const QString& p, quint32 m) override
    {
        return step(), PosixFileSystem::setPermissions(p, m);
    }
    FsError makeLink(const QByteArray& t, const QString& a) override { return step(), PosixFileSystem::makeLink(t, a); }
    FsError copyAttributes(const QString& a, const QString& b, const EntryInfo& s) override
    {
        return step(), PosixFileSystem::copyAttributes(a, b, s);
    }
    FsError setOwner(const QString& p, quint32 o, quint32 g) override
    {
        return step(), PosixFileSystem::setOwner(p, o, g);
    }
    FsError setExtendedAttribute(const QString& p, const QByteArray& n, const QByteArray& v) override
    {
        return step(), PosixFileSystem::setExtendedAttribute(p, n, v);
    }
    FsError writeFile(const QString& p, const QByteArray& d, bool a) override
    {
        return step(), PosixFileSystem::writeFile(p, d, a);
    }
    FsError syncVolume(const QString& p) override { return step(), PosixFileSystem::syncVolume(p); }

private:
    void step()
    {
        // The comparison uses the value its own increment returned, so with several threads
        // counting at once just one of them sees the chosen number. Reading the counter again for
        // the comparison could skip that number or see it twice. SIGKILL cannot be caught, so no
        // destructor or cleanup of the run gets a chance to tidy the store.
        if (++changes == m_stopBefore)
            ::raise(SIGKILL);
    }
    long m_stopBefore;
};

} // namespace
} // namespace harbex

int main(int argc, char** argv)
{
    using namespace harbex;
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    // toLong gives 0 for text that is not a number, which acts like a missing N. The object is
    // declared before the context and the run that point to it, so it is destroyed after them.
    StoppingFileSystem fs(args.size() > 3 ? args.at(3).toLong() : 0);
    test::TestContext t;
    t.ctx.fs = &fs;
    BackupRun run(t.ctx, t.progress, t.cancel);
    // The 3 is the copies count for a list that sets none of its own.
    const RunResult result = run.run({args.at(1), args.at(2), 3});
    std::printf("%ld\n", fs.changes.load());
    return int(result.status);
}
