#pragma once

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
// drive box. The box offers the drives, each standing for its "Backup"
// folder, and the open list's own destination as an entry of its own when
// it is no drive's "Backup" folder. Only the user's choice in the box
// changes the destination; showing a list's destination or count is no
// change. The English edition reads the strip from the left, the Arabic
// edition mirrored and flush with the right edge.
class DestinationStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinCopies = 2;
    static constexpr int kMaxCopies = 20;

    explicit DestinationStrip(Language language, QWidget* parent = nullptr);
    ~DestinationStrip() override;

    // The drives the box offers, in order.
    void setDrives(const QStringList& drives);
    const QStringList& drives() const { return m_drives; }
    // The destination the box's current entry stands for.
    QString currentDestination() const;
    // The offered drive of the current entry; "" for the list's own
    // destination.
    QString currentDrive() const;
    // Selects the drive and runs the box's handling, as the user's choice
    // does; false when the box does not offer it.
    bool chooseDrive(const QString& drive);

    // Shows the open list's destination: the drive whose "Backup" folder it
    // is, else an entry of its own. Nothing is reported as chosen.
    void showDestination(const QString& destination);
    // Shows the copies count, which is no change by the user; false when the
    // bar refuses the number (the label then keeps its number).
    bool showCopies(int copies);

    int copies() const;
    QComboBox* driveBox() const { return m_driveBox; }
    QScrollBar* copiesBar() const { return m_copiesBar; }
    QLabel* copiesLabel() const { return m_copiesLabel; }

signals:
    // The user chose the entry of that destination in the box.
    void destinationChosen(const QString& destination);
    // The copies count changed; byUser is false while the program shows a
    // count (loading a list).
    void copiesChanged(int copies, bool byUser);

private:
    void noteBarValue(int value);
    void fillBox(const QString& ownDestination);
    int entryOf(const QString& destination) const;

    QStringList m_drives;
    QString m_ownDestination; // the list's destination that is no drive's "Backup" folder, or ""
    QLabel* m_sentence = nullptr;
    QLabel* m_copiesLabel = nullptr;
    QScrollBar* m_copiesBar = nullptr;
    QLabel* m_storeLabel = nullptr;
    QComboBox* m_driveBox = nullptr;
    bool m_programSets = false;
};

} // namespace harbex
