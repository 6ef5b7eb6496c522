#include "gui/DestinationStrip.h"

#include "core/system/Volumes.h"
#include "gui/TextDirection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

namespace harbex {

namespace {

QFont stripFont(Language language)
{
    QFont font = language == Language::Arabic ? editionFont(QStringLiteral("Traditional Arabic"), 12)
                                              : editionFont(QStringLiteral("Arial"), 9.75);
    font.setBold(true);
    return font;
}

} // namespace

DestinationStrip::DestinationStrip(Language language, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("destinationStrip"));

    m_sentence = new QLabel(tr("The new copy is number 1 and there copies count is:"), this);
    m_sentence->setObjectName(QStringLiteral("copiesSentence"));
    m_sentence->setFont(stripFont(language));

    m_copiesLabel = new QLabel(this);
    m_copiesLabel->setObjectName(QStringLiteral("copiesLabel"));
    m_copiesLabel->setFont(editionFont(QStringLiteral("Times New Roman"), 9.75));
    m_copiesLabel->setFrameShape(QFrame::Box);
    m_copiesLabel->setAlignment(Qt::AlignCenter);
    m_copiesLabel->setFixedSize(twips(375), twips(285));

    // The bar holds the negated count, so that its minimum, at the top, is
    // the largest count and the upper arrow raises it.
    m_copiesBar = new QScrollBar(Qt::Vertical, this);
    m_copiesBar->setObjectName(QStringLiteral("copiesBar"));
    m_copiesBar->setRange(-kMaxCopies, -kMinCopies);
    m_copiesBar->setSingleStep(1);
    m_copiesBar->setPageStep(1);
    m_copiesBar->setValue(-kMinCopies);
    m_copiesBar->setFixedSize(twips(255), twips(390));
    connect(m_copiesBar, &QScrollBar::valueChanged, this, &DestinationStrip::noteBarValue);

    m_storeLabel = new QLabel(tr("Store the copies in:"), this);
    m_storeLabel->setObjectName(QStringLiteral("destinationLabel"));
    m_storeLabel->setFont(stripFont(language));

    m_driveBox = new QComboBox(this);
    m_driveBox->setObjectName(QStringLiteral("destinationBox"));
    m_driveBox->setEditable(false);
    m_driveBox->setFont(editionFont(QStringLiteral("Times New Roman"), 9.75));
    m_driveBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_driveBox->setMinimumWidth(twips(855));
    connect(m_driveBox, &QComboBox::activated, this, [this](int index) {
        const QString destination = m_driveBox->itemData(index).toString();
        m_driveBox->setToolTip(leftToRightIsolate(destination));
        emit destinationChosen(destination);
    });

    // In the window's direction: from the left in English, mirrored and
    // flush right in Arabic.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(twips(60), twips(30), twips(60), twips(30));
    layout->setSpacing(twips(60));
    layout->addWidget(m_sentence);
    layout->addWidget(m_copiesLabel);
    layout->addWidget(m_copiesBar);
    layout->addSpacing(twips(120));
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
