// The store side of CPackage: comment files, package dates and recorded
// locations. Copying, the backup run and the destination live in their own
// files.
#include "core/engine/CPackage.h"

#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <algorithm>
#include <cerrno>

namespace harbex {

namespace {

const QString kClassName = QStringLiteral("CPackage");
const QString kDateLabel = QStringLiteral("Backed Files Date Last Modified:");
const QString kLocationLabel = QStringLiteral("Original Location:");
const QString kUnknownLocation = QStringLiteral("??");
constexpr char kHexRun = '\'';

// Comment files hold one short line; anything longer than this is not one.
constexpr qint64 kCommentReadLimit = 1024 * 1024;

void showStoreError(Context& ctx, const FsError& e, int line, const char* procedure)
{
    showErrorBox(ctx, ErrorInfo::fromFs(e, line, QString::fromLatin1(procedure), ErrorInfo::kClass, kClassName));
}

// Bytes written as hex in an encoded location: everything outside plain
// ASCII, the apostrophe that marks the runs, and the control characters
// (a line end inside a folder name would otherwise end the comment line).
bool needsHex(unsigned char b)
{
    return b >= 0x80 || b == kHexRun || b < 0x20 || b == 0x7F;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The number the leading digits of a field give; 0 when there are none.
int leadingNumber(QStringView field)
{
    int value = 0;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The date of a comment's date field, "dd/mm/yyyy-hh:mm:ss", read from its
// fixed positions. Parts out of range carry over into the next larger unit,
// and two-digit years fall in 1930..2029.
QDateTime dateFromFields(QStringView text)
{
    auto field = [&](qsizetype from, qsizetype length) { return leadingNumber(text.mid(from, length)); };
    const int day = field(0, 2);
    const int month = field(3, 2);
    int year = field(6, 4);
    const int hour = field(11, 2);
    const int minute = field(14, 2);
    const int second = field(17, 2);
    if (year < 30)
        year += 2000;
    else if (year < 100)
        year += 1900;
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return dateZero();
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(qint64(hour) * 3600 + qint64(minute) * 60 + second);
}

} // namespace

QString CPackage::PackageCommentFile(const QString& sPackage) const
{
    QString path = sPackage;
    if (path.endsWith(kSep))
        path.chop(1);
    return path + QStringLiteral(".hxc");
}

FsError CPackage::PackageComment(const QString& sPackage, const QString& sText)
{
    QString package = sPackage;
    QuoteRmove(package);
    const QByteArray line = pathToBytes(sText) + QByteArrayLiteral("\r\n");
    return m_ctx.fs->writeFile(PackageCommentFile(package), line, true);
}

QString CPackage::PackageComment(const QString& sPackage)
{
    QString package = sPackage;
    QuoteRmove(package);
    const QString file = PackageCommentFile(package);
    const FsResult<QByteArray> read = m_ctx.fs->readFile(file, kCommentReadLimit);
    if (!read.ok()) {
        // Most copies have no comment of their own: only other failures are
        // worth a report.
        if (read.error.code != ENOENT && read.error.code != ENOTDIR)
            showStoreError(m_ctx, read.error, 10, "PackageComment");
        return QString();
    }
    QByteArray line = read.value;
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return pathFromBytes(line);
}

QDateTime CPackage::PackageDate(const QString& sPackage)
{
    const QString comment = PackageComment(sPackage);
    const qsizetype label = comment.indexOf(kDateLabel, 0, Qt::CaseInsensitive);
    if (label >= 0)
        return dateFromFields(EnglishNameOrigin(comment.mid(label + kDateLabel.size())));
    const EntryInfo info = m_ctx.fs->info(sPackage);
    if (info.isFolder())
        return FolderDate(sPackage);
    if (info.exists())
        return wallClockFromEpoch(info.mtimeSec);
    return dateMissing();
}

QDateTime CPackage::FolderDate(const QString& folder)
{
    const TreeScan scan = scanTree(*m_ctx.fs, folder, true, m_ctx.events);
    if (!scan.ok()) {
        showStoreError(m_ctx, scan.failures.front().error, 10, "FolderDate");
        return dateZero();
    }
    QDateTime newest = dateMissing();
    for (const TreeNode& node : scan.nodes) {
        const EntryKind kind = node.info.kind;
        // Sockets, FIFOs and devices are never stored, so they date nothing.
        if (kind == EntryKind::File || kind == EntryKind::Folder || kind == EntryKind::Symlink)
            newest = std::max(newest, wallClockFromEpoch(node.info.mtimeSec));
    }
    return newest;
}

QString CPackage::PackageOriginalLocation(const QString& sPackage)
{
    const QString comment = PackageComment(sPackage);
    const qsizetype label = comment.indexOf(kLocationLabel, 0, Qt::CaseInsensitive);
    if (label < 0)
        return kUnknownLocation;
    const QString location = EnglishNameOrigin(comment.mid(label + kLocationLabel.size()));
    if (location.isEmpty() || !m_ctx.fs->info(location).isFolder())
        return kUnknownLocation;
    return location;
}

QString CPackage::EnglishNameFrom(const QString& sText)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = pathToBytes(sText);
    QByteArray out;
    out.reserve(bytes.size() * 2);
    bool inRun = false;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (needsHex(b)) {
            if (!inRun)
                out.append(kHexRun);
            inRun = true;
            out.append(kDigits[b >> 4]);
            out.append(kDigits[b & 0x0F]);
        } else {
            // A run is closed only where a plain character follows.
            if (inRun)
                out.append(kHexRun);
            inRun = false;
            out.append(ch);
        }
    }
    return QString::fromLatin1(out);
}

QString CPackage::EnglishNameOrigin(const QString& sText)
{
    QByteArray out;
    out.reserve(sText.size());
    bool inRun = false;
    const qsizetype n = sText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sText.at(i);
        if (c == QLatin1Char(kHexRun)) {
            inRun = !inRun;
            ++i;
            continue;
        }
        if (inRun) {
            // Two characters make one byte; a pair that is not hex gives nothing.
            if (i + 1 < n) {
                const int hi = hexValue(c);
                const int lo = hexValue(sText.at(i + 1));
                if (hi >= 0 && lo >= 0)
                    out.append(char(hi * 16 + lo));
            }
            i += 2;
            continue;
        }
        // A plain character, kept with its own bytes (a surrogate pair whole).
        const qsizetype len = (c.isHighSurrogate() && i + 1 < n && sText.at(i + 1).isLowSurrogate()) ? 2 : 1;
        out.append(pathToBytes(sText.mid(i, len)));
        i += len;
    }
    return pathFromBytes(out);
}

QString CPackage::commentLine(const QDateTime& itemDate, const QString& itemFolder)
{
    return kDateLabel + formatCommentDate(itemDate) + QStringLiteral("+") + kLocationLabel
        + EnglishNameFrom(itemFolder);
}

} // namespace harbex
