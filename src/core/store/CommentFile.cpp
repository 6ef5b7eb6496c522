#include "core/store/CommentFile.h"

#include "core/util/DateValues.h"
#include "core/util/FileSystem.h"
#include "core/util/OwnFileNames.h"
#include "core/util/ParallelWalk.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"

#include <algorithm>
#include <cerrno>

namespace harbex::store {

namespace {

const QString kDateLabel = QStringLiteral("Backed Files Date Last Modified:");
const QString kLocationLabel = QStringLiteral("Original Location:");
constexpr char kHexRun = '\'';

// Comment files hold one short line; anything longer than this is not one.
constexpr qint64 kCommentReadLimit = 1024 * 1024;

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

QString commentPathOf(const QString& copy)
{
    QString path = copy;
    if (path.endsWith(kSep))
        path.chop(1);
    return path + kCommentSuffix;
}

FsError writeComment(FileSystem& fs, const QString& copy, const QString& text)
{
    const QByteArray line = pathToBytes(text) + QByteArrayLiteral("\r\n");
    return fs.writeFile(commentPathOf(copy), line, true);
}

Outcome<QString> readComment(const FileSystem& fs, const QString& copy)
{
    const FsResult<QByteArray> read = fs.readFile(commentPathOf(copy), kCommentReadLimit);
    if (!read.ok()) {
        // Many copies have no comment of their own: only other failures are
        // worth a report.
        if (read.error.code == ENOENT || read.error.code == ENOTDIR)
            return {};
        return {QString(), Failure::at(ErrorSite::CommentRead, 10, read.error)};
    }
    QByteArray line = read.value;
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return {pathFromBytes(line), {}};
}

std::optional<QDateTime> commentDate(const QString& line)
{
    const qsizetype label = line.indexOf(kDateLabel, 0, Qt::CaseInsensitive);
    if (label < 0)
        return std::nullopt;
    return dateFromFields(decodeLocation(line.mid(label + kDateLabel.size())));
}

std::optional<QString> commentFolder(const QString& line)
{
    const qsizetype label = line.indexOf(kLocationLabel, 0, Qt::CaseInsensitive);
    if (label < 0)
        return std::nullopt;
    return decodeLocation(line.mid(label + kLocationLabel.size()));
}

Outcome<QDateTime> copyDate(const FileSystem& fs, const QString& copy)
{
    const Outcome<QString> comment = readComment(fs, copy);
    if (const std::optional<QDateTime> recorded = commentDate(comment.value))
        return {*recorded, comment.failure};
    const EntryInfo info = fs.info(copy);
    if (info.isFolder()) {
        Outcome<QDateTime> tree = folderDate(fs, copy);
        if (!tree.failure)
            tree.failure = comment.failure;
        return tree;
    }
    if (info.exists())
        return {wallClockFromEpoch(info.mtimeSec), comment.failure};
    return {dateMissing(), comment.failure};
}

Outcome<QDateTime> folderDate(const FileSystem& fs, const QString& folder)
{
    const TreeTotals tree = addUpTree(fs, folder, true, {}, walkerCount());
    if (!tree.ok())
        return {dateZero(), Failure::at(ErrorSite::FolderDate, 10, tree.failure)};
    // Nothing there, or a socket, FIFO or device, which is never stored: no date.
    const EntryKind kind = tree.root.kind;
    if (kind != EntryKind::File && kind != EntryKind::Folder && kind != EntryKind::Symlink)
        return {dateMissing(), {}};
    return {wallClockFromEpoch(tree.newestSeconds), {}};
}

Outcome<QString> recordedFolder(const FileSystem& fs, const QString& copy)
{
    const Outcome<QString> comment = readComment(fs, copy);
    const std::optional<QString> recorded = commentFolder(comment.value);
    if (!recorded)
        return {kUnknownFolder, comment.failure};
    const QString& location = *recorded;
    if (location.isEmpty() || !fs.info(location).isFolder())
        return {kUnknownFolder, comment.failure};
    return {location, comment.failure};
}

QString encodeLocation(const QString& text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = pathToBytes(text);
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

QString decodeLocation(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    bool inRun = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(kHexRun)) {
            inRun = !inRun;
            ++i;
            continue;
        }
        if (inRun) {
            // Two characters make one byte; a pair that is not hex gives nothing.
            if (i + 1 < n) {
                const int hi = hexValue(c);
                const int lo = hexValue(text.at(i + 1));
                if (hi >= 0 && lo >= 0)
                    out.append(char(hi * 16 + lo));
            }
            i += 2;
            continue;
        }
        // A plain character, kept with its own bytes (a surrogate pair whole).
        const qsizetype len = (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        out.append(pathToBytes(text.mid(i, len)));
        i += len;
    }
    return pathFromBytes(out);
}

QString commentLine(const QDateTime& itemDate, const QString& itemFolder)
{
    return kDateLabel + formatCommentDate(itemDate) + QStringLiteral("+") + kLocationLabel + encodeLocation(itemFolder);
}

} // namespace harbex::store
