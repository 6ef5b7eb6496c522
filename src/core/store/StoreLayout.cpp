#include "core/store/StoreLayout.h"

#include "core/engine/CPackage.h"
#include "core/runtime/AppValues.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/runtime/Interaction.h"
#include "core/util/FileSystem.h"
#include "core/util/MFileDosShell.h"
#include "core/util/PathBytes.h"
#include "core/util/Wildcard.h"

namespace harbex {

namespace {

const QString kMainModule = QStringLiteral("MHarbex");

void refuse(Context& ctx, const QString& description)
{
    showErrorBox(ctx, ErrorInfo{1000, 10, description, QStringLiteral("CFilePackageName"), ErrorInfo::kModule,
                                kMainModule});
}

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

} // namespace

QString CFilePackageName(Context& ctx, const QString& itemPath, int copyNumber, int slot,
                         const QString& destination)
{
    if (copyNumber != kAnyCopy && (copyNumber < 1 || copyNumber > 99)) {
        refuse(ctx, QStringLiteral("Invalid copy number"));
        return QString();
    }
    if (slot < 0 || slot > kMaxSlot) {
        refuse(ctx, QStringLiteral("Invalid location slot"));
        return QString();
    }
    const QString number = copyNumber == kAnyCopy ? QStringLiteral("??") : slotText(copyNumber);
    const QString name = CFileFirstName(itemPath) + kOpenMark + slotText(slot) + number + kCloseMark
        + CFileExt(itemPath);
    return joinPath(destination, name);
}

int CFileBackNumber(const QString& name)
{
    const qsizetype close = name.lastIndexOf(kCloseMark);
    if (close < 2)
        return 0;
    const int n = twoDigits(QStringView(name).mid(close - 2, 2));
    return n < 0 ? 0 : n;
}

QString CFileSP(const QString& name)
{
    const qsizetype close = name.lastIndexOf(kCloseMark);
    if (close < 4)
        return QString();
    return name.mid(close - 4, 2);
}

QString CFileOrigin(const QString& name)
{
    const qsizetype open = name.indexOf(kOpenMark);
    const qsizetype close = name.lastIndexOf(kCloseMark);
    if (open < 0 || close < open)
        return QString();
    return name.left(open) + name.mid(close + 1);
}

bool isPackageName(const QString& name)
{
    static const QString pattern = QStringLiteral("*") + kOpenMark + QStringLiteral("????") + kCloseMark
        + QStringLiteral("*");
    return wildcardMatch(name, pattern);
}

bool holdsPackageMarks(const QString& name)
{
    static const QString pattern = QStringLiteral("*") + kOpenMark + QStringLiteral("*") + kCloseMark
        + QStringLiteral("*");
    return wildcardMatch(name, pattern);
}

int LocationID(Context& ctx, const QString& itemPath)
{
    // A rule is placed by the folder whose files it takes.
    QString item = itemPath;
    if (item.endsWith(QLatin1String("/*")))
        item.chop(2);
    const QString location = CFileLocation(item);
    CPackage store(ctx);
    for (int slot = 0; slot <= kMaxSlot; ++slot) {
        ctx.events->yield();
        const QString candidate = CFilePackageName(ctx, item, 1, slot, ctx.app->sBackupTo);
        if (candidate.isEmpty())
            return -1;
        // A dangling link still holds the name.
        if (!ctx.fs->linkInfo(candidate).exists())
            return slot;
        if (store.PackageOriginalLocation(candidate) == location)
            return slot;
    }
    return -1;
}

QString slotText(int slot)
{
    return QString::number(slot).rightJustified(2, QLatin1Char('0'));
}

} // namespace harbex
