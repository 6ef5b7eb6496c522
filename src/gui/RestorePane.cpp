#include "gui/RestorePane.h"

#include "gui/WindowSet.h"

#include <QTreeView>
#include <QVBoxLayout>

namespace harbex {

RestorePane::RestorePane(Context& ctx, WindowSet& windows, Language language, QWidget* parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_windows(windows),
      m_language(language)
{
    setObjectName(QStringLiteral("restorePane"));
    m_items = new QTreeView(this);
    m_items->setObjectName(QStringLiteral("storedItemsView"));
    m_items->setRootIsDecorated(false);
    m_copies = new QTreeView(this);
    m_copies->setObjectName(QStringLiteral("storedCopiesView"));
    m_copies->setRootIsDecorated(false);
    // The two lists share the height half and half.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_items, 1);
    layout->addWidget(m_copies, 1);
}

RestorePane::~RestorePane() = default;

// The lists are filled by the restore browser; until then they stay empty.
void RestorePane::setStoreFolder(const QString& destination)
{
    m_storeFolder = destination;
    rebuildItems();
}

void RestorePane::rebuildItems()
{
}

void RestorePane::selectItemFor(const QString& itemPath)
{
    Q_UNUSED(itemPath);
}

void RestorePane::restoreToOriginalLocation()
{
}

void RestorePane::restoreToSelectedLocation()
{
}

void RestorePane::openSelectedCopy()
{
}

void RestorePane::deleteSelectedCopy()
{
}

void RestorePane::deleteAllCopies()
{
}

} // namespace harbex
