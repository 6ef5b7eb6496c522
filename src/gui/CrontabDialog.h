#pragma once

#include "gui/Editions.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace harbex {

// Where the session has no service manager of its own: says so, and offers
// the crontab line that runs the scheduled backups instead, selectable and
// with a button that copies it.
class CrontabDialog : public QDialog {
    Q_OBJECT

public:
    // message: what the schedule said; line: the crontab line ("" when the
    // choice has none, as the destination's arrival has none).
    CrontabDialog(const QString& message, const QString& line, Language language, QWidget* parent = nullptr);

    QString line() const;

public slots:
    // Puts the line on the clipboard.
    void copyLine();

private:
    QLineEdit* m_line = nullptr;
    QPushButton* m_copy = nullptr;
};

} // namespace harbex
