#include "gui/Icons.h"

namespace harbex {

QIcon commandIcon(const QString& themeName, const QString& file)
{
    const QIcon own(QStringLiteral(":/icons/actions/") + file + QStringLiteral(".svg"));
    if (themeName.isEmpty())
        return own;
    return QIcon::fromTheme(themeName, own);
}

QHash<QString, QIcon> entryIcons()
{
    const QString items = QStringLiteral(":/icons/items/");
    return {{QStringLiteral("File"), QIcon(items + QStringLiteral("item-file.svg"))},
            {QStringLiteral("Folder"), QIcon(items + QStringLiteral("item-folder.svg"))},
            {QStringLiteral("Rule"), QIcon(items + QStringLiteral("item-rule.svg"))}};
}

} // namespace harbex
