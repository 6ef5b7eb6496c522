#pragma once

#include "gui/Editions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace harbex {

struct VerifyResult;

// "Verify backups": what the verify of a list does, the choice of its quick
// mode, and, once it has run, its outcome, which stays in view with every
// difference it found until the dialog is closed. The verify itself runs as
// a job of the main window (its report in the busy dialog); the dialog asks
// for it with verifyRequested.
class VerifyDialog : public QDialog {
    Q_OBJECT

public:
    VerifyDialog(const QString& listPath, Language language, QWidget* parent = nullptr);

    bool quick() const;
    // The verify has started: the outcome of the one before goes.
    void showStarted();
    void showOutcome(const VerifyResult& result);
    QString outcomeText() const;
    QStringList differences() const;

signals:
    void verifyRequested(bool quick);

private:
    QCheckBox* m_quick = nullptr;
    QLabel* m_outcome = nullptr;
    QPlainTextEdit* m_differences = nullptr;
    QPushButton* m_start = nullptr;
    Language m_language;
};

} // namespace harbex
