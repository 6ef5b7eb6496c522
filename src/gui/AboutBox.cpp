/*
 * Builds a frameless box once, in the constructor, and shows it in one of two modes, which differ
 * in two flags, the button and whether the box is brought to the front. Mouse presses on the frame
 * and its labels go through one event filter, which opens the web address, passes the press to
 * clicked() or swallows it. clicked() closes the box only if the mode allows it, so both show
 * functions set the flags before they show the box.
 */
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

// Plain text keeps a "<" in a text from being read as markup. The object name makes the label
// reachable by style sheets and findChild().
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The program's name, larger than the desktop's titles.
QFont titleFont()
{
    QFont font = desktopFont(QFontDatabase::TitleFont, true);
    // Half as large again: a title font of 10 points gives 15.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    return font;
}

} // namespace

AboutBox::AboutBox(Context& ctx, Language language, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About Harbex"));
    // Qt can end the program when the last window with this attribute closes. Without it, closing
    // the box does not count towards that, which matters while the splash is the only window
    // shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    applyEdition(this, language);

    // The frame stands in for the missing title bar.
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("aboutFrame"));
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize); // the box takes the size of what it shows
    outer->addWidget(frame);

    m_title = makeLabel(frame, "titleLabel", tr("Harbex"));
    m_title->setFont(titleFont());
    m_title->setAlignment(Qt::AlignCenter);
    auto* versionCaption = makeLabel(frame, "versionCaption", tr("Version:"));
    auto* version = makeLabel(frame, "versionLabel", QString::fromUtf8(BuildInfo::version));
    auto* revisionCaption = makeLabel(frame, "revisionCaption", tr("Rebuild:"));
    m_revision = makeLabel(frame, "revisionLabel", QString::number(BuildInfo::revision));
    auto* description = makeLabel(frame, "descriptionLabel",
                                  tr("Do you keep important files on this computer\n"
                                     "and forget to back them up?\n"
                                     "Harbex keeps several backups of each of them\n"
                                     "on this computer, lets you choose which one\n"
                                     "to restore, and backs them up by itself\n"
                                     "whenever you log on."));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // With word wrap the label's height depends on its width, so the width is fixed for the layout
    // to arrive at one size.
    description->setFixedWidth(textWidth(description, 50));

    // The web address: underlined in the desktop's colour of links, with the
    // hand pointer; a web address reads left to right in both editions.
    m_web = makeLabel(frame, "webAddressLabel", leftToRightIsolate(QString::fromUtf8(BuildInfo::webAddress)));
    QFont webFont = m_web->font();
    webFont.setUnderline(true);
    m_web->setFont(webFont);
    QPalette webPalette = m_web->palette();
    // A plain-text label is drawn in the WindowText colour; the Link colour applies by itself only
    // to links in rich text, so it is copied over.
    webPalette.setColor(QPalette::WindowText, webPalette.color(QPalette::Link));
    m_web->setPalette(webPalette);
    m_web->setCursor(Qt::PointingHandCursor);

    m_close = new QPushButton(tr("Close"), frame);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // A hidden widget takes no room in the layout, so the splash shows no gap where the button
    // would be.
    m_close->setVisible(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto* numbers = new QGridLayout;
    numbers->addWidget(versionCaption, 0, 0);
    numbers->addWidget(version, 0, 1);
    numbers->addWidget(revisionCaption, 1, 0);
    numbers->addWidget(m_revision, 1, 1);
    numbers->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_web);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    bottom->addStretch(1);
    auto* column = new QVBoxLayout(frame);
    const int margin = textWidth(frame, 2);
    column->setContentsMargins(margin, margin, margin, margin);
    column->addWidget(m_title);
    column->addLayout(numbers);
    column->addSpacing(margin / 2);
    column->addWidget(description, 1);
    column->addSpacing(margin / 2);
    column->addLayout(bottom);

    // Clicks on the labels reach the box only where they mean something.
    for (QLabel* label : frame->findChildren<QLabel*>())
        label->installEventFilter(this);
    // The frame covers the box, so presses on its free area arrive here. The button has no filter
    // and handles its own clicks.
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
    // show() does nothing to a box that is already visible, perhaps behind another window or still
    // as the splash, so it is brought to the front explicitly.
    raise();
    activateWindow();
}

void AboutBox::closeSplash()
{
    // The mode is the one set last: a splash that showAsAbout() has since turned into the about
    // box stays open.
    if (isSplash())
        close();
}

void AboutBox::clicked()
{
    if (m_closeOnClick)
        close();
}

// Serves presses that reach the dialog itself; those on the frame and its labels end in
// eventFilter().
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
    // Swallowed, so that a right or middle press does not travel on to the parent widgets.
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return true;
    // Without a launcher a press on the address does nothing, and still does not close the box. Of
    // the watched objects only the frame is no label, so the failed cast in the next branch stands
    // for the free area.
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
        // The available area leaves out task bars. For an area of 1920 x 1040 at (0, 0) and a box
        // of 400 x 300, the centres are (959, 519) and (199, 149), so the box moves to (760, 370).
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}

} // namespace harbex
