/*
 * Answers the program's questions either with Qt windows or, in PrintedDialogs, by printing
 * messages to stderr and returning the default. Both message() versions share the title fallback
 * and the line-end conversion, so box and printed text agree. QtDialogs blocks in exec() until the
 * user answers, and asks m_parent for the parent anew at each call. An accepted file request ends
 * either with chosen paths or, through FileChooser, with a typed pattern, not both.
 */
#include "gui/QtDialogs.h"

#include "core/runtime/ErrorBox.h"
#include "core/util/PathBytes.h"
#include "gui/TextDirection.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>

namespace harbex {

namespace {

QString titleOf(const MessageBoxRequest& request)
{
    return request.title.isEmpty() ? productName() : request.title;
}

QString plainLineEnds(QString text)
{
    // A CR without an LF after it stays: "a\r\nb" becomes "a\nb", while "a\rb" is unchanged.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QMessageBox::Icon iconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The file dialog. Choosing files to add, it also takes a wildcard pattern
// typed into its name field ("*.txt", "DIR/*") as an answer of its own, from
// the Enter key or the Open button; Qt's own dialog would look for a file of
// that name.
class FileChooser : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void takeTypedPatterns()
    {
        // This is the object name inside Qt's own widget dialog, so the lookup needs
        // DontUseNativeDialog set beforehand. If it finds nothing, takePattern() sees an empty
        // text and the dialog behaves as a plain QFileDialog.
        m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (m_name)
            m_name->installEventFilter(this);
    }
    const QString& typedPattern() const { return m_typed; }

    void accept() override
    {
        if (!takePattern())
            QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_name && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Returning true consumes the key, so neither the name field nor the dialog acts on it
            // a second time.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && takePattern())
                return true;
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    bool takePattern()
    {
        const QString typed = m_name ? m_name->text().trimmed() : QString();
        if (!typed.contains(QLatin1Char('*')) && !typed.contains(QLatin1Char('?')))
            return false;
        m_typed = typed;
        // done() ends exec() directly; going through QFileDialog::accept() would look for a file
        // with the pattern as its name. Typing " *.txt " ends here with "*.txt" stored.
        done(QDialog::Accepted);
        return true;
    }

    QLineEdit* m_name = nullptr;
    QString m_typed;
};

MsgAnswer defaultOf(const MessageBoxRequest& request)
{
    // A box with Ok alone has one possible answer, so defaultAnswer is ignored there.
    return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : request.defaultAnswer;
}

} // namespace

QByteArray printedMessage(const MessageBoxRequest& request)
{
    return pathToBytes(titleOf(request)) + ": " + pathToBytes(plainLineEnds(request.text)) + "\n";
}

QtDialogs::QtDialogs(std::function<QWidget*()> parent) : m_parent(std::move(parent))
{
}

MsgAnswer QtDialogs::message(const MessageBoxRequest& request)
{
    const bool rightToLeft = request.isRightToLeft();
    // In a right-to-left box, a line with a path, a number or English text
    // reads left to right as a unit.
    const QString text =
        rightToLeft ? isolateLeftToRightLines(plainLineEnds(request.text)) : plainLineEnds(request.text);
    QMessageBox box(iconOf(request.icon), titleOf(request), text, QMessageBox::NoButton,
                    m_parent ? m_parent() : nullptr);
    if (rightToLeft) {
        box.setLayoutDirection(Qt::RightToLeft);
        box.setTextFormat(Qt::PlainText);
    }
    if (request.buttons == MsgButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        // Escape or the close box also count as Ok here, so the result of exec() is not read.
        box.exec();
        return MsgAnswer::Ok;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(request.defaultAnswer == MsgAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    // Escape and the close box mean No even when Enter means Yes, so dismissing a question does
    // not agree to it.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

FileDialogResult QtDialogs::fileDialog(const FileDialogRequest& request)
{
    FileChooser dialog(m_parent ? m_parent() : nullptr, request.title, request.startFolder);
    dialog.setNameFilters(request.nameFilters);
    // A chosen symbolic link comes back as the link's own path, not its target's.
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    switch (request.mode) {
    case FileDialogRequest::Mode::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed wildcard pattern ("*.txt", "DIR/*") is an answer of its
        // own: Qt's own dialog takes it from its name field.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        break;
    case FileDialogRequest::Mode::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::Mode::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The option is the negative of the request: confirmOverwrite true switches it off, and Qt
        // asks before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileDialogRequest::Mode::ChooseFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty() && request.mode != FileDialogRequest::Mode::ChooseFolder)
        dialog.selectFile(request.fileName);
    if (request.mode == FileDialogRequest::Mode::OpenFiles)
        dialog.takeTypedPatterns();
    FileDialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted;
    if (result.accepted) {
        result.folder = dialog.directory().absolutePath();
        result.typedText = dialog.typedPattern();
        if (result.typedText.isEmpty())
            result.paths = dialog.selectedFiles();
    }
    return result;
}

MsgAnswer PrintedDialogs::message(const MessageBoxRequest& request)
{
    const QByteArray text = printedMessage(request);
    // stdout is flushed first so that earlier output comes before the message when both go to the
    // same terminal.
    std::fflush(stdout);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    return defaultOf(request);
}

FileDialogResult PrintedDialogs::fileDialog(const FileDialogRequest& request)
{
    Q_UNUSED(request);
    return {};
}

} // namespace harbex
