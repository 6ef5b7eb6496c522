#include "gui/AboutBox.h"

#include "core/BuildInfo.h"

#include <QLabel>
#include <QVBoxLayout>

namespace harbex {

AboutBox::AboutBox(Context& ctx, Language language, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About Harbex"));
    applyEdition(this, language, editionFont(QStringLiteral("Arial"), 10));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QString::fromUtf8(BuildInfo::productName), this);
    product->setObjectName(QStringLiteral("productLabel"));
    auto* version = new QLabel(tr("Version ") + QString::fromUtf8(BuildInfo::version) + QStringLiteral(" (")
                                   + QString::number(BuildInfo::revision) + QStringLiteral(")"),
                               this);
    version->setObjectName(QStringLiteral("versionLabel"));
    auto* web = new QLabel(QString::fromUtf8(BuildInfo::webAddress), this);
    web->setObjectName(QStringLiteral("webAddressLabel"));
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addWidget(web);
}

AboutBox::~AboutBox() = default;

} // namespace harbex
