/*
 * Edits a backup list's exclusion patterns and previews what the typed pattern leaves out of one
 * folder. A change of the text, the selected row or the stored patterns ends in patternEdited(),
 * which sets the buttons and the note and restarts a short timer. When the timer fires,
 * previewNow() hands the walk to m_work, and showPreview() receives the result. Add, Change and
 * Remove all go through savePatterns(), which saves the list at once, so Close has nothing left to
 * store. m_running holds the walk whose result is awaited and is empty otherwise.
 */
#include "gui/ExclusionsDialog.h"

#include "core/document/BackupList.h"
#include "core/document/ExclusionPreview.h"
#include "core/document/ListFile.h"
#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/settings/SettingsStore.h"
#include "core/util/ExcludePatterns.h"
#include "core/util/OwnFileNames.h"
#include "core/util/PathBytes.h"
#include "gui/TextDirection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace harbex {

namespace {

// How long the preview waits after the last key before it looks.
constexpr int kTypingPauseMs = 300;

QLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Patterns and folder names appear in these labels; as rich text, a "<" in one of them could
    // be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog makes an auto-default button its default, so Enter in the pattern field would press
    // that button as well as add the pattern.
    b->setAutoDefault(false);
    return b;
}

// Patterns and paths read left to right in both editions.
QListWidget* pathList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setLayoutDirection(Qt::LeftToRight);
    // Lets the view measure one row instead of each; it holds only while all rows have the same
    // height.
    list->setUniformItemSizes(true);
    return list;
}

// Exclusions work only inside folders and folder rules, so only these are offered for the preview.
// A folder's path is told from a file's by its closing separator.
bool isFolderItem(const QString& path)
{
    return isRulePath(path) || path.endsWith(kSep);
}

} // namespace

ExclusionsDialog::ExclusionsDialog(Context& ctx, BackupList& list, const QString& selectedPath, Language language,
                                   QWidget* parent)
    : QDialog(parent),
      m_ctx(ctx),
      m_list(list),
      m_language(language)
{
    setObjectName(QStringLiteral("exclusionsDialog"));
    setWindowTitle(tr("Exclusions"));
    applyEdition(this, language);
    // The order matters: the pattern part creates the dialog's layout, and the preview part
    // appends to it. Both must be done before showPatterns() below, which reaches
    // schedulePreview() and so needs m_stop and m_previewTimer.
    buildPatternPart();
    buildPreviewPart();

    m_cacheFolders = new QCheckBox(
        tr("Leave out &cache folders (a folder that holds a %1 or a %2 file), in every list")
            .arg(leftToRightIsolate(QStringLiteral("CACHEDIR.TAG")), leftToRightIsolate(QStringLiteral(".nobackup"))),
        this);
    m_cacheFolders->setObjectName(QStringLiteral("cacheFoldersBox"));
    // Set before the signal is connected, so that showing the stored value does not save it again.
    m_cacheFolders->setChecked(settingTruth(m_ctx, setting::kExcludeCacheFolders));
    connect(m_cacheFolders, &QCheckBox::toggled, this,
            [this](bool on) { saveSetting(m_ctx, setting::kExcludeCacheFolders, on); });
    auto* close = button(this, "closeButton", tr("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* closeRow = new QHBoxLayout;
    closeRow->addWidget(m_cacheFolders, 1);
    closeRow->addWidget(close);
    static_cast<QVBoxLayout*>(layout())->addLayout(closeRow);

    // The visible text carries direction marks; the item's data holds the bare path, which
    // findData() and previewFolder() rely on.
    for (const BackupEntry& entry : m_list.entries.all()) {
        if (isFolderItem(entry.path))
            m_folders->addItem(leftToRightIsolate(entry.path), entry.path);
    }
    // A selected path that is no folder item gives -1, and the first folder is taken. The choice
    // is made before the connection below, so it does not start a preview by itself.
    const int selected = m_folders->findData(selectedPath);
    m_folders->setCurrentIndex(selected >= 0 ? selected : 0);
    connect(m_folders, &QComboBox::currentIndexChanged, this, &ExclusionsDialog::schedulePreview);

    showPatterns(m_list.exclusions.isEmpty() ? -1 : 0);
    m_edit->setFocus(); // typing starts a pattern
    setMinimumWidth(textWidth(this, 80));
}

ExclusionsDialog::~ExclusionsDialog() = default;

void ExclusionsDialog::buildPatternPart()
{
    auto* intro = wrappedLabel(
        this, "exclusionsIntro",
        tr("What a pattern matches is left out of the list's folders and folder rules: it is not copied and not "
           "compared. A file listed by itself is always backed up. The patterns take the shapes of a %1 file: "
           "%2 leaves out a name anywhere, %3 a folder anywhere, %4 one folder, %5 all that the folders named "
           "cache hold, and %6 brings back what a pattern above it left out. Letter case counts.")
            .arg(leftToRightIsolate(QStringLiteral(".gitignore")), leftToRightIsolate(QStringLiteral("*.tmp")),
                 leftToRightIsolate(QStringLiteral("build/")),
                 leftToRightIsolate(QStringLiteral("/home/me/Projects/big/")),
                 leftToRightIsolate(QStringLiteral("**/cache/**")), leftToRightIsolate(QStringLiteral("!keep.tmp"))));
    m_patterns = pathList(this, "patternsList");
    connect(m_patterns, &QListWidget::currentRowChanged, this, &ExclusionsDialog::patternSelected);
    auto* patternCaption = new QLabel(tr("&Pattern:"), this);
    patternCaption->setObjectName(QStringLiteral("patternCaption"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("patternEdit"));
    m_edit->setLayoutDirection(Qt::LeftToRight);
    patternCaption->setBuddy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &ExclusionsDialog::patternEdited);
    // Enter arrives here even while the Add button is disabled, which is why addPattern() checks
    // the button first.
    connect(m_edit, &QLineEdit::returnPressed, this, &ExclusionsDialog::addPattern);
    m_add = button(this, "addPatternButton", tr("&Add"));
    m_change = button(this, "changePatternButton", tr("C&hange"));
    m_remove = button(this, "removePatternButton", tr("&Remove"));
    connect(m_add, &QPushButton::clicked, this, &ExclusionsDialog::addPattern);
    connect(m_change, &QPushButton::clicked, this, &ExclusionsDialog::changePattern);
    connect(m_remove, &QPushButton::clicked, this, &ExclusionsDialog::removePattern);
    m_note = wrappedLabel(this, "patternNote");

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(patternCaption);
    editRow->addWidget(m_edit, 1);
    editRow->addWidget(m_add);
    editRow->addWidget(m_change);
    editRow->addWidget(m_remove);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_patterns, 1);
    layout->addLayout(editRow);
    layout->addWidget(m_note);
}

void ExclusionsDialog::buildPreviewPart()
{
    auto* caption = new QLabel(tr("What it leaves out &of:"), this);
    caption->setObjectName(QStringLiteral("previewCaption"));
    m_folders = new QComboBox(this);
    m_folders->setObjectName(QStringLiteral("previewFolderBox"));
    m_folders->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    caption->setBuddy(m_folders);
    m_status = wrappedLabel(this, "previewStatus");
    m_stop = button(this, "stopPreviewButton", tr("&Stop"));
    m_stop->setVisible(false);
    connect(m_stop, &QPushButton::clicked, this, &ExclusionsDialog::stopPreview);
    m_preview = pathList(this, "previewList");
    // The unit is a character's width, used here for a height: the list is at least 20 average
    // character widths tall.
    m_preview->setMinimumHeight(textWidth(m_preview, 20));
    m_previewTimer = new QTimer(this);
    m_previewTimer->setObjectName(QStringLiteral("previewTimer"));
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(kTypingPauseMs);
    connect(m_previewTimer, &QTimer::timeout, this, &ExclusionsDialog::previewNow);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(caption);
    folderRow->addWidget(m_folders, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_stop);
    // The cast holds because buildPatternPart() has set a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(folderRow);
    layout->addLayout(statusRow);
    // Spare height is shared 2 to 1 between the preview and the pattern list.
    layout->addWidget(m_preview, 2);
}

// --- The patterns ------------------------------------------------------------

void ExclusionsDialog::showPatterns(int select)
{
    // Clearing and refilling would otherwise call patternSelected() halfway, while the rows do not
    // yet match m_list.exclusions.
    const QSignalBlocker quiet(m_patterns);
    m_patterns->clear();
    for (const QString& pattern : std::as_const(m_list.exclusions)) {
        // Row i stands for exclusions[i], and unusable patterns keep their row too. The other
        // methods use the row as an index, so no pattern may be skipped or sorted here.
        auto* item = new QListWidgetItem(pattern, m_patterns);
        if (!ExcludePattern::parse(pattern)) {
            // Kept in the list as written, and not used.
            item->setForeground(QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text));
            item->setToolTip(tr("This pattern names nothing and is not used."));
        }
    }
    m_patterns->setCurrentRow(select);
    // With -1 no row is selected and the field keeps what it holds.
    if (select >= 0)
        m_edit->setText(m_list.exclusions.value(select));
    // Needed although setText() may already have led here: textChanged is not emitted for an
    // unchanged text. After Add the field already holds the new pattern, and without this call Add
    // would stay enabled and could append it twice.
    patternEdited();
}

// Losing the selection (row -1) leaves the typed text alone, but the buttons must still be set
// anew, since Change and Remove need a row.
void ExclusionsDialog::patternSelected()
{
    const int row = m_patterns->currentRow();
    if (row >= 0)
        m_edit->setText(m_list.exclusions.value(row));
    patternEdited();
}

// Returns the pattern in the form the list file gives back, or an empty string when there is none
// to use. Then problem tells the two cases apart: it stays empty for a blank field and holds a
// message for text that cannot be a pattern. The pointer must not be null.
QString ExclusionsDialog::typedPattern(QString* problem) const
{
    problem->clear();
    const QString typed = m_edit->text();
    if (typed.trimmed().isEmpty())
        return {};
    // A line break or another control character would change the list file
    // itself, not the pattern.
    if (!isUsableItemLine(typed)) {
        *problem = tr("A pattern is one line without control characters.");
        return {};
    }
    // What the list reads back: blanks at either end go unless a "\" keeps
    // them.
    const QString pattern = classifyListLine(QStringLiteral("Exclude: ") + typed).value;
    if (pattern.isEmpty() || !ExcludePattern::parse(pattern)) {
        *problem = tr("This pattern names nothing (a lone %1 or %2, or a %3 at its end).")
                       .arg(leftToRightIsolate(QStringLiteral("!")), leftToRightIsolate(QStringLiteral("/")),
                            leftToRightIsolate(QStringLiteral("\\")));
        return {};
    }
    return pattern;
}

void ExclusionsDialog::patternEdited()
{
    QString problem;
    const QString pattern = typedPattern(&problem);
    const int row = m_patterns->currentRow();
    // Compared in the form the list reads back, so blanks that would be dropped do not make a
    // pattern look new.
    const bool known = !pattern.isEmpty() && m_list.exclusions.contains(pattern);
    m_add->setEnabled(!pattern.isEmpty() && !known);
    m_change->setEnabled(row >= 0 && !pattern.isEmpty() && !known);
    m_remove->setEnabled(row >= 0);
    // The selected row's own pattern is known but needs no note. With "*.tmp" in row 0, typing it
    // while row 1 is selected gives the note, while selecting row 0 does not. A row that repeats
    // an earlier one gets it too, because indexOf() finds the first.
    if (problem.isEmpty() && known && m_list.exclusions.indexOf(pattern) != row)
        problem = tr("The list has this pattern already.");
    m_note->setText(problem);
    m_note->setVisible(!problem.isEmpty());
    schedulePreview();
}

// Takes the complete new list and the row to select, or -1 for none. The new patterns stay in
// m_list whatever the save returns; nothing here puts the old ones back. The signal comes last,
// when the list and the widgets agree.
void ExclusionsDialog::savePatterns(const QStringList& patterns, int select)
{
    m_list.exclusions = patterns;
    m_list.changed = true;
    showFailure(*m_ctx.dialogs, ListFile::save(m_ctx, m_list));
    showPatterns(select);
    emit exclusionsChanged();
}

void ExclusionsDialog::addPattern()
{
    if (!m_add->isEnabled())
        return;
    QString problem;
    QStringList patterns = m_list.exclusions;
    // The problem text can be ignored: patternEdited() enables Add only for a usable pattern, and
    // it runs at each change of the text.
    patterns.append(typedPattern(&problem));
    // A new pattern goes to the end, where a "!" pattern can bring back what those above it left
    // out. With two patterns before, the new one is row 2.
    savePatterns(patterns, int(patterns.size()) - 1);
}

void ExclusionsDialog::changePattern()
{
    const int row = m_patterns->currentRow();
    if (!m_change->isEnabled() || row < 0 || row >= m_list.exclusions.size())
        return;
    QString problem;
    QStringList patterns = m_list.exclusions;
    // Replaced in place, since the order of the patterns decides what a "!" pattern brings back.
    patterns[row] = typedPattern(&problem);
    savePatterns(patterns, row);
}

void ExclusionsDialog::removePattern()
{
    const int row = m_patterns->currentRow();
    if (row < 0 || row >= m_list.exclusions.size())
        return;
    QStringList patterns = m_list.exclusions;
    patterns.removeAt(row);
    // The next pattern moves up into the selection. Removing row 2 of three leaves two, and min(2,
    // 1) selects row 1; removing the only one gives min(0, -1), so no row.
    savePatterns(patterns, std::min(row, int(patterns.size()) - 1));
    // With no row to select, showPatterns() has left the removed pattern in the field.
    if (patterns.isEmpty())
        m_edit->clear();
}

// --- The preview -------------------------------------------------------------

QString ExclusionsDialog::previewFolder() const
{
    // With no folder in the box this is an empty string, which previewNow() checks for.
    return m_folders->currentData().toString();
}

void ExclusionsDialog::schedulePreview()
{
    // What is shown belongs to the pattern and folder before: it goes, and
    // a walk still looking for them stops.
    if (m_running)
        m_running->request(CancelRequest::Cause::ProgressClosed);
    m_running.reset();
    m_previewing = false;
    m_stop->setVisible(false);
    // Starting a running timer begins its wait again. Keys at 0, 100 and 200 ms lead to one
    // preview, at 500 ms.
    m_previewTimer->start();
}

void ExclusionsDialog::previewNow()
{
    // When called before the timer fires, this keeps the pending timeout from starting the same
    // walk again.
    m_previewTimer->stop();
    if (m_running)
        m_running->request(CancelRequest::Cause::ProgressClosed);
    m_running.reset();
    m_preview->clear();
    const QString folder = previewFolder();
    QString problem;
    const QString pattern = typedPattern(&problem);
    // Tested before the pattern, so a list without folders says so even while the typed pattern
    // has a problem.
    if (folder.isEmpty()) {
        m_status->setText(tr("The list has no folder or folder rule: exclusions leave out entries only inside those."));
        m_previewing = false;
        // Emitted without a walk as well, so that a listener also learns of a preview that has
        // nothing to look for.
        emit previewShown();
        return;
    }
    if (pattern.isEmpty()) {
        m_status->setText(
            problem.isEmpty() ? tr("Type a pattern, or choose one of the list, to see what it leaves out.") : problem);
        m_previewing = false;
        emit previewShown();
        return;
    }
    m_status->setText(tr("Looking through %1…").arg(leftToRightIsolate(folder)));
    m_previewing = true;
    m_stop->setVisible(true);
    // The walk gets the file system's pointer and copies of the folder and pattern, not the dialog
    // or m_list, which may change meanwhile. The file system must outlive the walk.
    const FileSystem* fs = m_ctx.fs;
    // Dereferenced without a check because typedPattern() returns only an empty string, handled
    // above, or a pattern that parses.
    const ExcludePattern parsed = *ExcludePattern::parse(pattern);
    m_running = m_work.start(
        [fs, folder, parsed](const CancelRequest& stop) {
            return previewExclusion(*fs, folder, parsed, stop, kPreviewShown);
        },
        [this, pattern, folder](const ExclusionPreview& preview) { showPreview(preview, pattern, folder); });
}

void ExclusionsDialog::stopPreview()
{
    // Once the result has been shown there is nothing to stop, and its status text must stay.
    if (!m_running)
        return;
    m_running->request(CancelRequest::Cause::ProgressClosed);
    m_running.reset();
    // The dialog turns idle at once instead of waiting for a result. The preview list is still
    // empty, as previewNow() cleared it and only showPreview() fills it.
    m_previewing = false;
    m_stop->setVisible(false);
    m_status->setText(tr("The preview was stopped."));
    emit previewShown();
}

// The pattern and folder are those the walk was started with, so the status describes what was
// looked for rather than what the widgets hold now. The list was already cleared by previewNow().
void ExclusionsDialog::showPreview(const ExclusionPreview& preview, const QString& pattern, const QString& folder)
{
    m_running.reset();
    m_previewing = false;
    m_stop->setVisible(false);
    for (const QString& entry : preview.shown)
        m_preview->addItem(entry);
    const QString where = leftToRightIsolate(folder);
    QStringList text;
    // For a "!" pattern the matches are entries brought back, not left out, so the same numbers
    // need another sentence.
    if (pattern.startsWith(QLatin1Char('!')))
        text.append(tr("Entries of %1 this pattern brings back where a pattern above it left them out: %2 (of %3 "
                       "looked at).")
                        .arg(where)
                        .arg(preview.matched)
                        .arg(preview.looked));
    else
        text.append(tr("Entries this pattern leaves out of %1: %2 (of %3 looked at).")
                        .arg(where)
                        .arg(preview.matched)
                        .arg(preview.looked));
    // The count covers all matches, the list perhaps only some. With 250 matches and 100 entries
    // shown, the status gives 250 and adds that the first 100 are shown.
    if (preview.matched > preview.shown.size())
        text.append(tr("The first %1 are shown.").arg(preview.shown.size()));
    if (!preview.unreadable.isEmpty())
        text.append(tr("Folders that could not be read: %1.").arg(preview.unreadable.size()));
    m_status->setText(text.join(QLatin1Char(' ')));
    emit previewShown();
}

QStringList ExclusionsDialog::previewEntries() const
{
    // Read from the list widget, so the result is empty from the start of a walk until its result
    // is shown.
    QStringList out;
    for (int i = 0; i < m_preview->count(); ++i)
        out.append(m_preview->item(i)->text());
    return out;
}

QString ExclusionsDialog::previewStatus() const
{
    return m_status->text();
}

} // namespace harbex
