/*
 * Resolves paths inside a stored copy and lists one of its folders for display. listCopyFolder
 * first has pathInCopy turn the relative path into a real one, which checks the names with
 * isPathInsideCopy and then looks at each step on disk. Nothing is cached between calls, so every
 * call sees the store as it is then.
 */
#include "core/restore/CopyTree.h"

#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>

namespace harbex::restore {

namespace {

// The line number tells the refusals in this file apart; the text is the system's message for the
// code, followed by the path.
Failure refused(int line, int code, const QString& path)
{
    return Failure::at(ErrorSite::CopyFolderList, line,
                       FsError::make(code, FsError::fromErrno(code).text + QStringLiteral(": ") + path));
}

} // namespace

QDateTime CopyEntry::modified() const
{
    return wallClockFromEpoch(info.mtimeSec);
}

bool isPathInsideCopy(const QString& relPath)
{
    if (relPath.isEmpty())
        return false;
    // Empty parts are kept by the split, so a leading, trailing or doubled separator is refused:
    // "a//b" gives "a", "" and "b". A name such as "..a" passes.
    for (const QStringView name : QStringView(relPath).split(kSep)) {
        if (name.isEmpty() || name == u"." || name == u"..")
            return false;
    }
    return true;
}

Outcome<QString> pathInCopy(const FileSystem& fs, const QString& copy, const QString& relPath)
{
    if (!fs.info(copy).isFolder())
        return {QString(), refused(10, ENOTDIR, copy)};
    // Must come before the name check, which refuses an empty path.
    if (relPath.isEmpty())
        return {copy, {}};
    if (!isPathInsideCopy(relPath))
        return {QString(), refused(20, EINVAL, relPath)};
    QString path = copy;
    const QStringList names = relPath.split(kSep);
    // For "sub/x/report.ods", "sub" and "sub/x" must be real folders, while the last step may be
    // of any kind, a link included.
    for (qsizetype i = 0; i < names.size(); ++i) {
        path = joinPath(path, names.at(i));
        const EntryInfo here = fs.linkInfo(path);
        if (!here.exists())
            return {QString(), refused(30, ENOENT, path)};
        // Every step but the last goes into a folder, never through a link.
        if (i + 1 < names.size() && !here.isFolder())
            return {QString(), refused(40, ENOTDIR, path)};
    }
    return {path, {}};
}

Outcome<QList<CopyEntry>> listCopyFolder(const FileSystem& fs, const QString& copy, const QString& relFolder)
{
    Outcome<QList<CopyEntry>> out;
    const Outcome<QString> folder = pathInCopy(fs, copy, relFolder);
    if (folder.failure) {
        out.failure = folder.failure;
        return out;
    }
    // The folder itself was reached without a link; its listing opens it,
    // and a link that took its place since is not listed.
    if (!relFolder.isEmpty() && !fs.linkInfo(folder.value).isFolder()) {
        // pathInCopy accepts a file or a link as the last step, so that is refused here.
        out.failure = refused(50, ENOTDIR, folder.value);
        return out;
    }
    // A failed listing does not return early: the entries that were read are still sorted and
    // handed back beside the failure.
    const FsResult<QList<DirEntry>> listing = fs.list(folder.value);
    if (!listing.ok())
        out.failure = Failure::at(ErrorSite::CopyFolderList, 60, listing.error);
    out.value.reserve(listing.value.size());
    for (const DirEntry& e : listing.value)
        out.value.append(CopyEntry{e.name, joinPath(relFolder, e.name), e.info});
    // Names that differ only in case, such as "A.txt" and "a.txt", compare as equal; the stable
    // sort leaves them in the order of the listing.
    std::stable_sort(out.value.begin(), out.value.end(), [](const CopyEntry& a, const CopyEntry& b) {
        if (a.isFolder() != b.isFolder())
            return a.isFolder();
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

} // namespace harbex::restore
