#include "gui/DestinationStrip.h"

#include "core/system/Volumes.h"
#include "gui/TextDirection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace harbex {

DestinationStrip::DestinationStrip(Language language, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("destinationStrip"));
    setLayoutDirection(directionOf(language));
    // The two captions stand out from the strip in bold.
    const QFont caption = desktopFont(QFontDatabase::GeneralFont, true);

    m_sentence = new QLabel(tr("The new copy is number 1 and there copies count is:"), this);
    m_sentence->setObjectName(QStringLiteral("copiesSentence"));
    m_sentence->setFont(caption);

    // The count in a box as wide as two digits and its margins.
    m_copiesLabel = new QLabel(this);
    m_copiesLabel->setObjectName(QStringLiteral("copiesLabel"));
    m_copiesLabel->setFrameShape(QFrame::Box);
    m_copiesLabel->setAlignment(Qt::AlignCenter);
    m_copiesLabel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000"))
                                   + 2 * m_copiesLabel->frameWidth());

    // The bar holds the negated count, so that its minimum, at the top, is
    // the largest count and the upper arrow raises it. It is no taller than
    // its two arrows, as a spin control is.
    m_copiesBar = new QScrollBar(Qt::Vertical, this);
    m_copiesBar->setObjectName(QStringLiteral("copiesBar"));
    m_copiesBar->setRange(-kMaxCopies, -kMinCopies);
    m_copiesBar->setSingleStep(1);
    m_copiesBar->setPageStep(1);
    m_copiesBar->setValue(-kMinCopies);
    // Reached with Tab as every control is; the arrow keys change the count.
    m_copiesBar->setFocusPolicy(Qt::StrongFocus);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_copiesBar);
    m_copiesBar->setFixedSize(extent, std::max(2 * extent, m_copiesLabel->sizeHint().height()));
    connect(m_copiesBar, &QScrollBar::valueChanged, this, &DestinationStrip::noteBarValue);

    m_storeLabel = new QLabel(tr("Store the copies in:"), this);
    m_storeLabel->setObjectName(QStringLiteral("destinationLabel"));
    m_storeLabel->setFont(caption);

    m_driveBox = new QComboBox(this);
    m_driveBox->setObjectName(QStringLiteral("destinationBox"));
    m_driveBox->setEditable(false);
    m_driveBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_driveBox->setMinimumContentsLength(24);
    connect(m_driveBox, &QComboBox::activated, this, [this](int index) {
        const QString destination = m_driveBox->itemData(index).toString();
        m_driveBox->setToolTip(leftToRightIsolate(destination));
        emit destinationChosen(destination);
    });

    // In the window's direction: from the left in English, mirrored and
    // flush right in Arabic; the count stays with its sentence, the drive box
    // with its caption.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_sentence);
    layout->addWidget(m_copiesLabel);
    layout->addWidget(m_copiesBar);
    layout->addSpacing(textWidth(this, 3));
    layout->addWidget(m_storeLabel);
    layout->addWidget(m_driveBox);
    layout->addStretch(1);
}

DestinationStrip::~DestinationStrip() = default;

void DestinationStrip::setDrives(const QStringList& drives)
{
    m_drives = drives;
    fillBox(QString());
}

void DestinationStrip::fillBox(const QString& ownDestination)
{
    m_ownDestination = ownDestination;
    const QSignalBlocker quiet(m_driveBox);
    m_driveBox->clear();
    // A drive or a folder is a path: it reads left to right in both editions.
    for (const QString& drive : m_drives)
        m_driveBox->addItem(leftToRightIsolate(drive), backupFolderOf(drive));
    if (!ownDestination.isEmpty())
        m_driveBox->addItem(leftToRightIsolate(ownDestination), ownDestination);
}

int DestinationStrip::entryOf(const QString& destination) const
{
    return m_driveBox->findData(destination);
}

QString DestinationStrip::currentDestination() const
{
    return m_driveBox->currentData().toString();
}

QString DestinationStrip::currentDrive() const
{
    const int index = m_driveBox->currentIndex();
    return index >= 0 && index < m_drives.size() ? m_drives.at(index) : QString();
}

bool DestinationStrip::chooseDrive(const QString& drive)
{
    const int index = int(m_drives.indexOf(drive));
    if (index < 0)
        return false;
    m_driveBox->setCurrentIndex(index);
    emit m_driveBox->activated(index);
    return true;
}

void DestinationStrip::showDestination(const QString& destination)
{
    int index = -1;
    for (qsizetype i = 0; i < m_drives.size() && index < 0; ++i) {
        if (backupFolderOf(m_drives.at(i)) == destination)
            index = int(i);
    }
    // The entry of the list's own destination belongs to that list alone.
    const QString own = index < 0 ? destination : QString();
    if (own != m_ownDestination)
        fillBox(own);
    const QSignalBlocker quiet(m_driveBox);
    m_driveBox->setCurrentIndex(index >= 0 ? index : entryOf(destination));
    m_driveBox->setToolTip(leftToRightIsolate(destination));
}

bool DestinationStrip::showCopies(int copies)
{
    if (copies < kMinCopies || copies > kMaxCopies)
        return false; // the bar refuses it; the label keeps its number
    m_programSets = true;
    m_copiesLabel->setText(QString::number(copies));
    m_copiesBar->setValue(-copies);
    m_programSets = false;
    return true;
}

int DestinationStrip::copies() const
{
    return -m_copiesBar->value();
}

void DestinationStrip::noteBarValue(int value)
{
    m_copiesLabel->setText(QString::number(-value));
    emit copiesChanged(-value, !m_programSets);
}

} // namespace harbex
