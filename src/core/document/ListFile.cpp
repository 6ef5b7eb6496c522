#include "core/document/ListFile.h"

#include "core/document/BackupListModel.h"
#include "core/store/StoreLayout.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"
#include "core/util/Wildcard.h"

#include <cerrno>
#include <cmath>
#include <limits>

namespace harbex {

namespace {

constexpr qint64 kMaxListBytes = qint64(1) << 30;
constexpr int kHeaderLength = 10; // the key, the colon and one blank

const QString kRuleSuffix = QStringLiteral("/*");

bool isHeader(const QString& line, QLatin1String key)
{
    return line.size() > key.size() && line.at(key.size()) == QLatin1Char(':')
        && QStringView(line).left(key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

void reportFailure(Context& ctx, const FsError& e, int line, const char* procedure)
{
    showErrorBox(ctx, ErrorInfo::fromFs(e, line, QString::fromLatin1(procedure), ErrorInfo::kModule,
                                        QStringLiteral("MHarbex")));
}

} // namespace

ListLine classifyListLine(const QString& line)
{
    ListLine l;
    l.text = line;
    const bool destination = isHeader(line, QLatin1String("BackupTo"));
    if (destination || isHeader(line, QLatin1String("Backages"))) {
        l.kind = destination ? ListLine::Kind::Destination : ListLine::Kind::Copies;
        if (line.size() >= kHeaderLength)
            l.value = line.mid(kHeaderLength);
        return l;
    }
    l.kind = line.isEmpty() ? ListLine::Kind::Empty : ListLine::Kind::Item;
    return l;
}

FsResult<QStringList> readListLines(const FileSystem& fs, const QString& path)
{
    FsResult<QStringList> result;
    const FsResult<QByteArray> bytes = fs.readFile(path, kMaxListBytes);
    if (!bytes.ok()) {
        result.error = bytes.error;
        return result;
    }
    const QByteArray& data = bytes.value;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = data.size();
        qsizetype stop = end;
        if (stop > start && data.at(stop - 1) == '\r')
            --stop;
        result.value.append(pathFromBytes(data.mid(start, stop - start)));
        start = end + 1;
    }
    return result;
}

std::optional<qint16> parseCopies(const QString& value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number); // the default rounding: a half to even
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(rounded);
}

void applyCopiesLine(const ListLine& line, qint16& copies)
{
    if (!line.value)
        return;
    if (const std::optional<qint16> parsed = parseCopies(*line.value))
        copies = *parsed;
}

QString completeShortDestination(const QString& value)
{
    if (value.size() >= 3)
        return value;
    return joinPath(value, QStringLiteral("/Backup"));
}

QByteArray listFileBytes(const QString& backupTo, int copies, const QStringList& paths)
{
    QByteArray out;
    out += "BackupTo: " + pathToBytes(backupTo) + "\r\n";
    out += "Backages: " + QByteArray::number(copies) + "\r\n";
    for (const QString& p : paths)
        out += pathToBytes(p) + "\r\n";
    return out;
}

void GetList(Context& ctx, BackupListModel& list)
{
    AppValues& app = *ctx.app;
    if (!ctx.fs->info(app.sListFile).exists()) {
        if (const FsError e = ctx.fs->writeFile(app.sListFile, QByteArray(), false)) {
            reportFailure(ctx, e, 10, "GetList");
            return;
        }
    }
    const FsResult<QStringList> lines = readListLines(*ctx.fs, app.sListFile);
    if (!lines.ok()) {
        reportFailure(ctx, lines.error, 20, "GetList");
        return; // the entries stay as they were
    }
    list.suspendDisplay();
    list.clear();
    for (const QString& text : lines.value) {
        ctx.events->yield();
        const ListLine line = classifyListLine(text);
        switch (line.kind) {
        case ListLine::Kind::Destination:
            if (line.value) {
                app.sBackupTo = completeShortDestination(*line.value);
                if (ctx.drives)
                    ctx.drives->selectDriveOf(app.sBackupTo);
            }
            break;
        case ListLine::Kind::Copies:
            applyCopiesLine(line, app.iCopies);
            break;
        case ListLine::Kind::Item:
            AddToList(ctx, list, line.text);
            break;
        case ListLine::Kind::Empty:
            break;
        }
    }
    list.resumeDisplay();
    if (ctx.drives) {
        ctx.drives->selectDriveOf(app.sBackupTo);
        if (!ctx.drives->showCopies(app.iCopies)) {
            showErrorBox(ctx, ErrorInfo{EINVAL, 40, QStringLiteral("Invalid property value"),
                                        QStringLiteral("GetList"), ErrorInfo::kModule, QStringLiteral("MHarbex")});
        }
    }
}

void FileSave(Context& ctx, const BackupListModel& list)
{
    AppValues& app = *ctx.app;
    if (!app.bListChanged)
        return;
    const QByteArray bytes = listFileBytes(app.sBackupTo, app.iCopies, list.paths());
    if (const FsError e = ctx.fs->writeFile(app.sListFile, bytes, true)) {
        // The old file is whole, and the list stays marked as changed so that
        // the next save tries again.
        reportFailure(ctx, e, 30, "FileSave");
        return;
    }
    app.bListChanged = false;
}

void AddToList(Context& ctx, BackupListModel& list, const QString& sPath)
{
    const int slot = LocationID(ctx, sPath);
    if (list.containsPath(sPath))
        return;

    const bool rule = sPath.endsWith(kRuleSuffix);
    BackupEntry entry;
    entry.path = sPath;
    QString path = sPath;
    if (rule) {
        entry.name = QStringLiteral("files in ") + CFileName(CFileLocation(sPath));
        entry.icon = QStringLiteral("Rule");
        entry.type = QStringLiteral("Rule");
    } else {
        const EntryInfo info = ctx.fs->info(sPath);
        if (!info.exists())
            return;
        entry.name = CFileFirstName(sPath);
        if (sPath.endsWith(kSep)) {
            const FsResult<QList<DirEntry>> inside = info.isFolder() ? ctx.fs->list(sPath)
                                                                     : FsResult<QList<DirEntry>>{};
            if (info.isFolder() && inside.ok() && !inside.value.isEmpty()) {
                path.chop(1);
                entry.icon = QStringLiteral("Folder");
                entry.type = QStringLiteral("Folder");
                // One walk gives both the size and the date of the tree.
                const TreeScan tree = scanTree(*ctx.fs, path, true, ctx.events);
                if (tree.ok() && !holdsPackageMarks(path)) {
                    qint64 bytes = 0;
                    for (const TreeNode& node : tree.nodes)
                        bytes += node.info.isFile() ? node.info.size : 0;
                    entry.size = sizeText(bytes);
                    entry.date = formatGeneralDate(treeDate(ctx, tree));
                } else {
                    entry.size = CPathSize(ctx, path);
                    entry.date = formatGeneralDate(PathDate(ctx, path));
                }
            }
        } else if (info.isFile() && !CFileName(sPath).startsWith(QLatin1Char('.'))) {
            entry.icon = QStringLiteral("File");
            entry.type = CFileExt(sPath);
            entry.size = CPathSize(ctx, path);
            entry.date = formatGeneralDate(PathDate(ctx, path));
        }
    }
    entry.sp = slot >= 0 ? slotText(slot) : QString();
    entry.location = CFileLocation(path);
    list.append(entry);
}

} // namespace harbex
