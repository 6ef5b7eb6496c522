#include "gui/QtDialogs.h"

#include "core/runtime/ErrorBox.h"
#include "core/util/PathBytes.h"

#include <QFileDialog>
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

MsgAnswer defaultOf(const MessageBoxRequest& request)
{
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
    QMessageBox box(iconOf(request.icon), titleOf(request), plainLineEnds(request.text), QMessageBox::NoButton,
                    m_parent ? m_parent() : nullptr);
    if (request.isRightToLeft()) {
        box.setLayoutDirection(Qt::RightToLeft);
        box.setTextFormat(Qt::PlainText);
    }
    if (request.buttons == MsgButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        return MsgAnswer::Ok;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(request.defaultAnswer == MsgAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

FileDialogResult QtDialogs::fileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(m_parent ? m_parent() : nullptr, request.title, request.startFolder);
    dialog.setNameFilters(request.nameFilters);
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    switch (request.mode) {
    case FileDialogRequest::Mode::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::Mode::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::Mode::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileDialogRequest::Mode::ChooseFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!request.fileName.isEmpty() && request.mode != FileDialogRequest::Mode::ChooseFolder)
        dialog.selectFile(request.fileName);
    FileDialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted;
    if (result.accepted) {
        result.paths = dialog.selectedFiles();
        result.folder = dialog.directory().absolutePath();
    }
    return result;
}

MsgAnswer PrintedDialogs::message(const MessageBoxRequest& request)
{
    const QByteArray text = printedMessage(request);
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
