#pragma once

#include "gui/BackgroundWork.h"
#include "gui/Editions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace harbex {

struct BackupList;
struct Context;
struct ExclusionPreview;

// "Exclusions…": the "Exclude:" patterns of the open list, added, changed
// and removed one at a time, each edit saved at once as every edit of the
// list is; a preview of what the pattern being edited leaves out of one of
// the list's folder items (walked on a thread of its own, stopped whenever
// the pattern or the folder changes or the dialog closes); and the setting
// that leaves cache folders out of every list.
class ExclusionsDialog : public QDialog {
    Q_OBJECT

public:
    // selectedPath: the stored path of the backup list's selected entry; a
    // folder item or a folder rule is the preview's first folder.
    ExclusionsDialog(Context& ctx, BackupList& list, const QString& selectedPath, Language language,
                     QWidget* parent = nullptr);
    ~ExclusionsDialog() override;

    // The most entries the preview names; it counts them all.
    static constexpr int kPreviewShown = 500;

    // The preview as it stands: whether it is looking, what it shows.
    bool isPreviewing() const { return m_previewing; }
    QStringList previewEntries() const;
    QString previewStatus() const;

public slots:
    void addPattern();
    void changePattern();
    void removePattern();
    // Looks again at once (the preview otherwise waits until typing pauses).
    void previewNow();
    void stopPreview();

signals:
    // The list's exclusions were saved (or could not be: the list keeps the
    // change and saves it with its next save).
    void exclusionsChanged();
    // A preview has ended and shows its outcome.
    void previewShown();

private:
    void buildPatternPart();
    void buildPreviewPart();
    void showPatterns(int select);
    void patternSelected();
    void patternEdited();
    // The pattern as the list will read it back, or a note why it cannot be
    // one; "" for both when nothing is typed.
    QString typedPattern(QString* problem) const;
    void savePatterns(const QStringList& patterns, int select);
    void schedulePreview();
    void showPreview(const ExclusionPreview& preview, const QString& pattern, const QString& folder);
    QString previewFolder() const;

    Context& m_ctx;
    BackupList& m_list;
    Language m_language;
    BackgroundWork m_work;
    BackgroundWork::Ticket m_running;
    bool m_previewing = false;

    QListWidget* m_patterns = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QComboBox* m_folders = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_stop = nullptr;
    QListWidget* m_preview = nullptr;
    QCheckBox* m_cacheFolders = nullptr;
    QTimer* m_previewTimer = nullptr;
};

} // namespace harbex
