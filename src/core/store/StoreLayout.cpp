#include "core/store/StoreLayout.h"

#include "core/store/CommentFile.h"
#include "core/util/FileSystem.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"
#include "core/util/Wildcard.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <optional>

namespace harbex::store {

namespace {

// The two digits of a copy number or slot, if both are ASCII digits.
int twoDigits(QStringView text)
{
    if (text.size() != 2)
        return -1;
    const char16_t hi = text[0].unicode();
    const char16_t lo = text[1].unicode();
    if (hi < u'0' || hi > u'9' || lo < u'0' || lo > u'9')
        return -1;
    return (hi - u'0') * 10 + (lo - u'0');
}

Outcome<QString> refused(const QString& why)
{
    return {QString(), Failure::at(ErrorSite::CopyPath, 10, FsError::make(1000, why))};
}

} // namespace

Outcome<QString> copyPath(const QString& itemPath, int copyNumber, int slot, const QString& destination)
{
    if (copyNumber != kAnyCopy && (copyNumber < 1 || copyNumber > 99))
        return refused(QCoreApplication::translate("StoreLayout", "Invalid copy number"));
    if (slot < 0 || slot > kMaxSlot)
        return refused(QCoreApplication::translate("StoreLayout", "Invalid location slot"));
    const QString number = copyNumber == kAnyCopy ? QStringLiteral("??") : slotText(copyNumber);
    const QString name =
        path::baseName(itemPath) + kOpenMark + slotText(slot) + number + kCloseMark + path::suffix(itemPath);
    return {joinPath(destination, name), {}};
}

int copyNumberOf(const QString& name)
{
    const qsizetype close = name.lastIndexOf(kCloseMark);
    if (close < 2)
        return 0;
    const int n = twoDigits(QStringView(name).mid(close - 2, 2));
    return n < 0 ? 0 : n;
}

QString slotOf(const QString& name)
{
    const qsizetype close = name.lastIndexOf(kCloseMark);
    if (close < 4)
        return QString();
    return name.mid(close - 4, 2);
}

QString itemNameOf(const QString& name)
{
    const qsizetype open = name.indexOf(kOpenMark);
    const qsizetype close = name.lastIndexOf(kCloseMark);
    if (open < 0 || close < open)
        return QString();
    return name.left(open) + name.mid(close + 1);
}

bool isCopyName(const QString& name)
{
    static const QString pattern =
        QStringLiteral("*") + kOpenMark + QStringLiteral("????") + kCloseMark + QStringLiteral("*");
    return wildcardMatch(name, pattern);
}

bool holdsCopyMarks(const QString& name)
{
    static const QString pattern =
        QStringLiteral("*") + kOpenMark + QStringLiteral("*") + kCloseMark + QStringLiteral("*");
    return wildcardMatch(name, pattern);
}

namespace {

// The copy numbers a store folder holds of an item's name, by slot, from one
// listing of the folder.
QMap<int, QList<int>> seriesOf(const FileSystem& fs, const QString& destination, const QString& name)
{
    QMap<int, QList<int>> series;
    const FsResult<QList<DirEntry>> entries = fs.list(destination);
    for (const DirEntry& e : entries.value) {
        if (!isCopyName(e.name) || itemNameOf(e.name) != name)
            continue;
        const int slot = twoDigits(slotOf(e.name));
        const int number = copyNumberOf(e.name);
        if (slot >= 0 && number > 0)
            series[slot].append(number);
    }
    for (QList<int>& numbers : series)
        std::sort(numbers.begin(), numbers.end());
    return series;
}

} // namespace

Outcome<int> slotFor(const FileSystem& fs, const QString& itemPath, const QString& destination)
{
    // A rule is placed by the folder whose files it takes.
    const QString item = withoutRuleSuffix(itemPath);
    const QString location = path::parentPath(item);
    // Read only once a slot's copy 1 is missing: whether its other copies
    // still hold it.
    std::optional<QMap<int, QList<int>>> series;
    int firstFree = -1;
    for (int slot = 0; slot <= kMaxSlot; ++slot) {
        QList<int> numbers;
        // A dangling link still holds the name.
        if (fs.linkInfo(copyPath(item, 1, slot, destination).value).exists()) {
            numbers = {1};
        } else {
            if (!series)
                series = seriesOf(fs, destination, path::fileName(item));
            numbers = series->value(slot);
            if (numbers.isEmpty()) {
                if (firstFree < 0)
                    firstFree = slot;
                // No slot further on holds anything of this name.
                if (series->isEmpty() || series->lastKey() < slot)
                    break;
                continue;
            }
        }
        // The slot belongs to the folder that its copies record: copy 1's, or
        // while copy 1 is gone, any of the others'.
        for (const int n : std::as_const(numbers)) {
            const Outcome<QString> recorded = recordedFolder(fs, copyPath(item, n, slot, destination).value);
            // A comment that cannot be read might record this very folder:
            // going on would start a second series of the item elsewhere.
            if (recorded.failure)
                return {-1, recorded.failure};
            if (recorded.value == location)
                return {slot, {}};
        }
    }
    return {firstFree, {}};
}

QString slotText(int slot)
{
    return QString::number(slot).rightJustified(2, QLatin1Char('0'));
}

} // namespace harbex::store
