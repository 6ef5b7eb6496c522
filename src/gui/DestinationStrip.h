#pragma once

#include "core/runtime/Interaction.h"
#include "gui/Editions.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QScrollBar;

namespace harbex {

// The strip above the lists: the sentence on the copies, the copies count
// with the scroll bar that sets it (20 at the top, 2 at the bottom; the
// upper arrow raises the count), "Store the copies in:" and the destination
// drive box. The English edition reads it from the left, the Arabic edition
// mirrored and flush with the right edge.
class DestinationStrip : public QWidget, public DestinationDrives {
    Q_OBJECT
public:
    static constexpr int kMinCopies = 2;
    static constexpr int kMaxCopies = 20;

    explicit DestinationStrip(Language language, QWidget* parent = nullptr);
    ~DestinationStrip() override;

    // The drives the box offers, in order.
    void setDrives(const QStringList& drives);
    const QStringList& drives() const { return m_drives; }
    QString currentDrive() const;
    // Selects the drive and runs the box's handling, as the user's choice
    // does; false when the box does not offer it.
    bool chooseDrive(const QString& drive);

    // The loader's side: the drive of the destination, if the box offers it,
    // is chosen (with its handling); the copies count is shown, which is no
    // change by the user.
    void selectDriveOf(const QString& destination) override;
    bool showCopies(int copies) override;

    int copies() const;
    QComboBox* driveBox() const { return m_driveBox; }
    QScrollBar* copiesBar() const { return m_copiesBar; }
    QLabel* copiesLabel() const { return m_copiesLabel; }

signals:
    // A drive was chosen, by the user or by the program.
    void driveChosen(const QString& drive);
    // The copies count changed; byUser is false while the program shows a
    // count (loading a list).
    void copiesChanged(int copies, bool byUser);

private:
    void noteBarValue(int value);

    QStringList m_drives;
    QLabel* m_sentence = nullptr;
    QLabel* m_copiesLabel = nullptr;
    QScrollBar* m_copiesBar = nullptr;
    QLabel* m_storeLabel = nullptr;
    QComboBox* m_driveBox = nullptr;
    bool m_programSets = false;
};

} // namespace harbex
