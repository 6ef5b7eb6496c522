#include "core/document/ExclusionPreview.h"

#include "core/runtime/CancelRequest.h"
#include "core/util/ExcludePatterns.h"
#include "core/util/FileSystem.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"

#include <algorithm>

namespace harbex {

namespace {

// A folder still to be listed, with the identities of the folders above it
// (a folder that is one of them is not entered).
struct Pending {
    QString path;
    QString relPath;
    QList<std::pair<quint64, quint64>> ancestors;
};

// Every so many entries the walk looks whether it is to stop.
constexpr int kEntriesBetweenLooks = 256;

class PreviewWalk {
public:
    PreviewWalk(const FileSystem& fs, const ExcludePattern& pattern, const CancelRequest& cancel, int limit)
        : m_fs(fs),
          m_pattern(pattern),
          m_cancel(cancel),
          m_limit(limit)
    {
    }

    ExclusionPreview walk(const QString& root, bool subFolders)
    {
        const EntryInfo top = m_fs.info(root);
        if (!top.isFolder())
            return m_out;
        QList<Pending> stack{Pending{root, QString(), {{top.device, top.inode}}}};
        while (!stack.isEmpty()) {
            if (m_cancel.isRequested()) {
                m_out.cancelled = true;
                break;
            }
            const Pending folder = stack.takeLast();
            QList<Pending> below = listFolder(folder);
            if (m_out.cancelled)
                break;
            if (!subFolders)
                continue;
            // The sub-folders in name order, the first on top of the stack.
            for (auto it = below.rbegin(); it != below.rend(); ++it)
                stack.append(std::move(*it));
        }
        return m_out;
    }

private:
    // Looks at the entries of one folder; the sub-folders to walk next.
    QList<Pending> listFolder(const Pending& folder)
    {
        FsResult<QList<DirEntry>> listing = m_fs.list(folder.path);
        if (!listing.ok())
            m_out.unreadable.append(folder.path);
        QList<DirEntry>& entries = listing.value;
        std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        QList<Pending> below;
        for (const DirEntry& e : std::as_const(entries)) {
            if (++m_out.looked % kEntriesBetweenLooks == 0 && m_cancel.isRequested()) {
                m_out.cancelled = true;
                return below;
            }
            const bool isFolder = e.info.isFolder(); // a link is no folder, whatever it points to
            const QString path = joinPath(folder.path, e.name);
            const QString relPath = joinPath(folder.relPath, e.name);
            const bool matched = (!m_pattern.foldersOnly() || isFolder) && m_pattern.matches(path, relPath);
            if (matched)
                note(isFolder ? relPath + kSep : relPath);
            if (!isFolder || (matched && !m_pattern.negated()))
                continue;
            const std::pair<quint64, quint64> identity{e.info.device, e.info.inode};
            if (folder.ancestors.contains(identity))
                continue;
            Pending next{path, relPath, folder.ancestors};
            next.ancestors.append(identity);
            below.append(std::move(next));
        }
        return below;
    }

    void note(const QString& relPath)
    {
        if (m_out.shown.size() < m_limit)
            m_out.shown.append(relPath);
        ++m_out.matched;
    }

    const FileSystem& m_fs;
    const ExcludePattern& m_pattern;
    const CancelRequest& m_cancel;
    const int m_limit;
    ExclusionPreview m_out;
};

} // namespace

ExclusionPreview previewExclusion(const FileSystem& fs, const QString& itemLine, const ExcludePattern& pattern,
                                  const CancelRequest& cancel, int limit)
{
    const bool rule = isRulePath(itemLine);
    if (!rule && !itemLine.endsWith(kSep))
        return {}; // a file item: exclusions never apply to it
    const QString root = rule ? withoutRuleSuffix(itemLine) : path::withoutTrailingSeparator(itemLine);
    if (root.isEmpty())
        return {};
    return PreviewWalk(fs, pattern, cancel, limit).walk(root, !rule);
}

} // namespace harbex
