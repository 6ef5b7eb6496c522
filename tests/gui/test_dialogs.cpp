/*
 * Drives the dialogs of QtDialogs from inside. Each case queues its action with whenModalIsUp and
 * only then makes the blocking dialog call, whose event loop runs the action on the open widget.
 * Queued after the call, the action would find no dialog. The action types a name or closes the
 * box, and the case then compares the returned result or the captured text.
 */
#include "TestDir.h"

#include "core/settings/FileDialogKinds.h"
#include "gui/QtDialogs.h"
#include "gui/TextDirection.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace harbex {
namespace {

// Acts on the modal dialog once it is up, from inside its own event loop. A
// dialog that is still up a while later is cancelled, so a failing case ends.
void whenModalIsUp(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        // The assertion returns from this lambda alone; the test body still goes on after the
        // dialog call.
        ASSERT_NE(modal, nullptr);
        act(modal);
        // With the modal as context object, Qt drops the timer when the dialog is destroyed, so
        // the captured pointer is not used after that.
        QTimer::singleShot(10000, modal, [modal] {
            ADD_FAILURE() << "the dialog did not close";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    });
}

FileDialogRequest addFilesIn(const QString& folder)
{
    FileDialogRequest request = fileDialogRequest(kAddFiles, folder).value;
    request.startFolder = folder;
    return request;
}

void typeName(QWidget* modal, const QString& text)
{
    // This is the object name inside Qt's own QFileDialog; a native platform dialog has no such
    // child.
    auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(text);
    QTest::keyClick(name, Qt::Key_Return);
}

TEST(AddFileDialog, ATypedPatternComesBackAsTypedWithTheDialogsFolder)
{
    test::TestDir dir;
    dir.file("a.txt");
    QtDialogs dialogs([] { return nullptr; });
    whenModalIsUp([](QWidget* modal) { typeName(modal, QStringLiteral("*.txt")); });
    const FileDialogResult result = dialogs.fileDialog(addFilesIn(dir.path()));
    EXPECT_TRUE(result.accepted);
    // The pattern matches a.txt, yet it is returned unexpanded and paths stays empty.
    EXPECT_EQ(result.typedText, QStringLiteral("*.txt"));
    EXPECT_EQ(result.folder, dir.path());
    EXPECT_TRUE(result.paths.isEmpty());
}

TEST(AddFileDialog, AChosenFileComesBackAsItsPath)
{
    test::TestDir dir;
    const QString file = dir.file("a.txt");
    QtDialogs dialogs([] { return nullptr; });
    whenModalIsUp([](QWidget* modal) { typeName(modal, QStringLiteral("a.txt")); });
    const FileDialogResult result = dialogs.fileDialog(addFilesIn(dir.path()));
    EXPECT_TRUE(result.accepted);
    EXPECT_TRUE(result.typedText.isEmpty());
    EXPECT_EQ(result.paths, QStringList({file}));
}

TEST(MessageBoxes, ARightToLeftBoxShowsItsPathLineLeftToRight)
{
    QtDialogs dialogs([] { return nullptr; });
    QString shown;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    whenModalIsUp([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        direction = box->layoutDirection();
        box->accept();
    });
    // The line break goes in as "\r\n" and is expected back as "\n".
    dialogs.message(MessageBoxRequest::ok(QStringLiteral("تأكد من توفر المجلد التالي\r\n/home/me/My Backup")));
    EXPECT_EQ(direction, Qt::RightToLeft);
    EXPECT_EQ(shown,
              QStringLiteral("تأكد من توفر المجلد التالي\n")
                  + leftToRightIsolate(QStringLiteral("/home/me/My Backup")));
}

} // namespace
} // namespace harbex
