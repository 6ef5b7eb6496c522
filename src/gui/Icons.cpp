/*
 * Builds icons from the SVG resources under :/icons, picked by file name for commands and by kind
 * for list entries.
 */
#include "gui/Icons.h"

namespace harbex {

QIcon commandIcon(const QString& themeName, const QString& file)
{
    const QIcon own(QStringLiteral(":/icons/actions/") + file + QStringLiteral(".svg"));
    if (themeName.isEmpty())
        return own;
    // Qt falls back to own when the theme lacks the name.
    return QIcon::fromTheme(themeName, own);
}

QIcon entryIcon(BackupEntry::Kind kind)
{
    const QString items = QStringLiteral(":/icons/items/");
    switch (kind) {
    case BackupEntry::Kind::File:
        return QIcon(items + QStringLiteral("item-file.svg"));
    case BackupEntry::Kind::Folder:
        return QIcon(items + QStringLiteral("item-folder.svg"));
    case BackupEntry::Kind::Rule:
        return QIcon(items + QStringLiteral("item-rule.svg"));
    case BackupEntry::Kind::Other:
        break;
    }
    // Other and values outside the enum end here with a null icon.
    return {};
}

} // namespace harbex
