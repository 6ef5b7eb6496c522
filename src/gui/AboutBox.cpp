#include "gui/AboutBox.h"

#include "core/BuildInfo.h"
#include "core/runtime/Context.h"
#include "core/runtime/Interaction.h"
#include "gui/TextDirection.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace harbex {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

AboutBox::AboutBox(Context& ctx, Language language, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About Harbex"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    const bool arabic = language == Language::Arabic;
    applyEdition(this, language, editionFont(QStringLiteral("Times New Roman"), 14.25));
    setFixedSize(twips(6000), twips(arabic ? 4200 : 4425));

    const QString labelFamily = arabic ? QStringLiteral("Traditional Arabic") : QStringLiteral("Times New Roman");
    const double labelSize = arabic ? 14.25 : 12;
    const QFont labelFont = editionFont(labelFamily, labelSize);
    const QFont numberFont = editionFont(QStringLiteral("Times New Roman"), arabic ? 9.75 : 12);
    QFont titleFont = editionFont(labelFamily, arabic ? 14.25 : 12);
    titleFont.setBold(!arabic);

    // The frame stands in for the missing title bar.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("aboutFrame"));
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_title = makeLabel(frame, "titleLabel", tr("Harbex"), titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    auto* versionCaption = makeLabel(frame, "versionCaption", tr("Version:"), labelFont);
    auto* version = makeLabel(frame, "versionLabel", QString::fromUtf8(BuildInfo::version), numberFont);
    version->setAlignment(Qt::AlignCenter);
    auto* revisionCaption = makeLabel(frame, "revisionCaption", tr("Rebuild:"), labelFont);
    m_revision = makeLabel(frame, "revisionLabel", QString::number(BuildInfo::revision), numberFont);
    m_revision->setAlignment(Qt::AlignCenter);
    auto* description = makeLabel(frame, "descriptionLabel",
                                  tr("Do you keep important files on this computer\n"
                                     "and forget to back them up?\n"
                                     "Harbex keeps several backups of each of them\n"
                                     "on this computer, lets you choose which one\n"
                                     "to restore, and backs them up by itself\n"
                                     "whenever you log on."),
                                  labelFont);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeading | Qt::AlignTop);

    // The web address: blue, underlined, with the hand pointer; a web
    // address reads left to right in both editions.
    QFont webFont = editionFont(QStringLiteral("Times New Roman"), 12);
    webFont.setUnderline(true);
    m_web = makeLabel(frame, "webAddressLabel", leftToRightIsolate(QString::fromUtf8(BuildInfo::webAddress)), webFont);
    QPalette webPalette = m_web->palette();
    webPalette.setColor(QPalette::WindowText, Qt::blue);
    m_web->setPalette(webPalette);
    m_web->setCursor(Qt::PointingHandCursor);

    m_close = new QPushButton(tr("Close"), frame);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFont(editionFont(QStringLiteral("MS Sans Serif"), 8.25));
    m_close->setFixedSize(twips(1095), twips(375));
    m_close->setVisible(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(versionCaption, 1, 0);
    grid->addWidget(version, 1, 1);
    grid->addWidget(revisionCaption, 2, 0);
    grid->addWidget(m_revision, 2, 1);
    grid->addWidget(description, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_web);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    bottom->addStretch(1);
    grid->addLayout(bottom, 4, 0, 1, 2);

    // Clicks on the labels reach the box only where they mean something.
    for (QLabel* label : frame->findChildren<QLabel*>())
        label->installEventFilter(this);
    frame->installEventFilter(this);
}

AboutBox::~AboutBox() = default;

void AboutBox::showAsSplash()
{
    m_splash = true;
    m_closeOnClick = false;
    m_close->setVisible(false);
    show();
}

void AboutBox::showAsAbout()
{
    m_splash = false;
    m_closeOnClick = true;
    m_close->setVisible(true);
    show();
    raise();
    activateWindow();
}

void AboutBox::closeSplash()
{
    if (isSplash())
        close();
}

void AboutBox::clicked()
{
    if (m_closeOnClick)
        close();
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clicked();
    event->accept();
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return true;
    if (watched == m_web) {
        if (m_ctx.launcher)
            m_ctx.launcher->openWebAddress(QString::fromUtf8(BuildInfo::webAddress));
    } else if (watched == m_title || watched == m_revision || !qobject_cast<QLabel*>(watched)) {
        // The free area of the box, its title and the revision number.
        clicked();
    }
    // The description, "Version:", "Rebuild:" and the version do nothing.
    return true;
}

void AboutBox::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}

} // namespace harbex
