#include "core/document/ListEditing.h"

#include "core/document/BackupList.h"
#include "core/document/ListFile.h"
#include "core/runtime/CancelRequest.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "core/settings/FileDialogKinds.h"
#include "core/util/EventPump.h"
#include "core/util/FileSystem.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/TreeScan.h"
#include "core/util/Wildcard.h"

#include <QUrl>

#include <algorithm>
#include <cerrno>

namespace harbex {

namespace {

bool isHidden(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The one turn of the message loop a long add gives after every file.
void yieldOnce(Context& ctx)
{
    if (ctx.events)
        ctx.events->yield();
}

// Keeps the views from redrawing while many entries arrive.
class DisplaySuspended {
public:
    DisplaySuspended(ListEntries& entries, bool suspend) : m_entries(suspend ? &entries : nullptr)
    {
        if (m_entries)
            m_entries->suspendDisplay();
    }
    ~DisplaySuspended()
    {
        if (m_entries)
            m_entries->resumeDisplay();
    }
    DisplaySuspended(const DisplaySuspended&) = delete;
    DisplaySuspended& operator=(const DisplaySuspended&) = delete;

private:
    ListEntries* m_entries;
};

} // namespace

QString usableTypedName(const QString& typed)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const char16_t c = typed.at(i).unicode();
        if (c < 0x20 || c == 0x7f || c == u'?' || c == 0x200e || c == 0x200f)
            return typed.left(i);
    }
    return typed;
}

bool isBareDrive(const QString& folder, const QStringList& drives)
{
    const QString plain = path::withoutTrailingSeparator(folder);
    return plain == QString(kSep) || drives.contains(plain);
}

QStringList localPathsOf(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls) {
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            continue;
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (bytes.startsWith('/'))
            out.append(pathFromBytes(bytes));
    }
    return out;
}

ListEditor::ListEditor(Context& ctx, BackupList& list, AutostartSwitch& autostart, ProgressReport& progress,
                       CancelRequest& cancel, QStringList drives)
    : m_ctx(ctx),
      m_list(list),
      m_autostart(autostart),
      m_progress(progress),
      m_cancel(cancel),
      m_drives(std::move(drives))
{
}

QString ListEditor::nothingSelectedText()
{
    return tr("لا يوجد تحديد في قائمة النسخ");
}

void ListEditor::save(EditOutcome& out)
{
    if (const Failure f = ListFile::save(m_ctx, m_list))
        out.failures.append(f);
}

void ListEditor::addPath(const QString& path, EditOutcome& out)
{
    const int before = m_list.entries.count();
    out.failures += addToList(m_ctx, m_list, path);
    if (m_list.entries.count() > before)
        out.selectRow = m_list.entries.count() - 1;
}

EditOutcome ListEditor::addFiles()
{
    EditOutcome out;
    m_autostart.setEnabled(true, m_list.path);
    // Even a cancelled dialog rewrites the list.
    m_list.changed = true;
    const Outcome<FileDialogRequest> request = fileDialogRequest(kAddFiles, m_ctx.folders.documentsDir);
    if (request.failure) {
        out.failures.append(request.failure);
        save(out);
        return out;
    }
    const FileDialogResult chosen = m_ctx.dialogs->fileDialog(request.value);
    if (!chosen.accepted) {
        save(out);
        return out;
    }
    if (!chosen.typedText.isEmpty()) {
        QString typed = usableTypedName(chosen.typedText);
        if (typed.trimmed().isEmpty()) {
            save(out);
            return out;
        }
        if (!typed.startsWith(kSep))
            typed = joinPath(chosen.folder, typed);
        if (typed.endsWith(kRuleSuffix)) {
            QString folder = typed.chopped(kRuleSuffix.size());
            if (folder.isEmpty())
                folder = QString(kSep);
            addFilesBelow(folder, out);
        } else if (!m_ctx.fs->info(typed).isFolder()) {
            addMatchingFiles(typed, out);
        }
    } else if (chosen.paths.size() > 1) {
        addChosenFiles(chosen.paths, out);
    } else if (chosen.paths.size() == 1) {
        const QString path = usableTypedName(chosen.paths.front());
        if (!path.trimmed().isEmpty() && !m_ctx.fs->info(path).isFolder())
            addMatchingFiles(path, out);
    }
    save(out);
    return out;
}

void ListEditor::addChosenFiles(const QStringList& paths, EditOutcome& out)
{
    DisplaySuspended hidden(m_list.entries, true);
    m_cancel.clear();
    // The chosen files are added from the last to the first.
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        if (m_cancel.isRequested())
            break;
        m_progress.show({tr("Adding file"), paths.at(i), QString(), true});
        addPath(paths.at(i), out);
        yieldOnce(m_ctx);
    }
    m_progress.finish(false);
}

void ListEditor::addMatchingFiles(const QString& pattern, EditOutcome& out)
{
    // The plain files the name or pattern finds, in the order the folder
    // lists them: hidden files, special files and folders are left out. A
    // folder that cannot be listed finds nothing.
    const QString folder = path::parentPath(pattern);
    const QString namePattern = path::fileName(pattern);
    QStringList names;
    if (!hasWildcard(namePattern)) {
        if (!isHidden(namePattern) && m_ctx.fs->info(pattern).isFile())
            names.append(namePattern);
    } else {
        const FsResult<QList<DirEntry>> listed = m_ctx.fs->list(folder);
        for (const DirEntry& e : listed.value) {
            if (isHidden(e.name) || !wildcardMatch(e.name, namePattern))
                continue;
            const bool plainFile = e.info.isFile()
                || (e.info.kind == EntryKind::Symlink && m_ctx.fs->info(joinPath(folder, e.name)).isFile());
            if (plainFile)
                names.append(e.name);
        }
    }
    const bool several = names.size() > 1;
    DisplaySuspended hidden(m_list.entries, several);
    if (several)
        m_cancel.clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0 && m_cancel.isRequested())
            break;
        addPath(joinPath(folder, names.at(i)), out);
        m_progress.show({tr("Adding"), names.at(i), QString(), false});
        yieldOnce(m_ctx);
    }
    m_progress.finish(false);
}

void ListEditor::addFilesBelow(const QString& folder, EditOutcome& out)
{
    DisplaySuspended hidden(m_list.entries, true);
    m_cancel.clear();
    const TreeScan tree = scanTree(*m_ctx.fs, folder, true, m_ctx.events);
    if (!tree.root().info.isFolder()) {
        out.failures.append(Failure::at(ErrorSite::AddFilesBelow, 10, FsError::fromErrno(ENOENT)));
    }
    for (const TreeFailure& f : tree.failures)
        out.failures.append(Failure::at(ErrorSite::AddFilesBelow, 20, f.error));
    // Every file below the folder becomes an entry of its own: first the
    // files of a folder, then those of each of its sub-folders. Links are
    // not followed.
    for (const TreeNode& node : tree.nodes) {
        if (node.depth == 0 || !node.info.isFile())
            continue;
        if (m_cancel.isRequested())
            break;
        m_progress.show({tr("Adding file"), node.path, QString(), false});
        addPath(node.path, out);
        yieldOnce(m_ctx);
    }
    m_progress.finish(false);
}

QString ListEditor::chosenFolder(int kind, const QString& suffix, EditOutcome& out)
{
    const Outcome<FileDialogRequest> request = fileDialogRequest(kind, m_ctx.folders.documentsDir);
    if (request.failure) {
        out.failures.append(request.failure);
        return {};
    }
    const FileDialogResult chosen = m_ctx.dialogs->fileDialog(request.value);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return {};
    const QString folder = chosen.paths.front();
    if (isBareDrive(folder, m_drives)) {
        out.message = tr("Add sub path; not a drive");
        return {};
    }
    if (!m_ctx.fs->info(folder).isFolder())
        return {};
    return path::withoutTrailingSeparator(folder) + suffix;
}

EditOutcome ListEditor::addRule()
{
    EditOutcome out;
    m_autostart.setEnabled(true, m_list.path);
    const QString rule = chosenFolder(kAddRule, kRuleSuffix, out);
    if (!rule.isEmpty())
        addPath(rule, out);
    m_list.changed = true;
    save(out);
    return out;
}

EditOutcome ListEditor::addFolder()
{
    EditOutcome out;
    m_autostart.setEnabled(true, m_list.path);
    const QString folder = chosenFolder(kAddFolder, QString(kSep), out);
    if (!folder.isEmpty())
        addPath(folder, out);
    m_list.changed = true;
    save(out);
    return out;
}

EditOutcome ListEditor::addDropped(const QStringList& paths)
{
    EditOutcome out;
    for (const QString& path : paths) {
        const EntryInfo info = m_ctx.fs->info(path);
        QString item;
        if (info.isFile())
            item = path;
        else if (info.isFolder())
            item = path::withoutTrailingSeparator(path) + kSep;
        else
            continue;
        EditOutcome one;
        addPath(item, one);
        if (one.selectRow >= 0)
            out.selectRow = one.selectRow;
        // A drop ends quietly at its first failure; what it added stays.
        if (!one.failures.isEmpty())
            break;
    }
    m_list.changed = true;
    save(out);
    return out;
}

EditOutcome ListEditor::deleteEntries(QList<int> rows)
{
    EditOutcome out;
    if (rows.isEmpty()) {
        out.message = nothingSelectedText();
        return out;
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        m_list.entries.remove(row);
    m_list.changed = true;
    save(out);
    if (m_list.entries.count() > 0)
        out.selectRow = m_list.entries.count() - 1;
    else
        m_autostart.setEnabled(false, m_list.path);
    return out;
}

EditOutcome ListEditor::clearAll()
{
    EditOutcome out;
    m_list.entries.clear();
    m_list.changed = true;
    m_autostart.setEnabled(false, m_list.path);
    save(out);
    return out;
}

} // namespace harbex
