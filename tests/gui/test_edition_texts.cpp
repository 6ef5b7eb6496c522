// Each edition speaks its own language: every text the windows, menus,
// tool tips, list headers, the busy dialog's report, the message boxes and
// the file dialogs show is read from the widgets or from the injected
// dialogs, in both editions, and checked for the other edition's script.

#include "MainWindowHarness.h"
#include "TableCases.h"

#include "core/engine/Destination.h"
#include "core/runtime/ErrorBox.h"
#include "core/util/FileTree.h"
#include "gui/AboutBox.h"
#include "gui/ExclusionsDialog.h"
#include "gui/ProgressDialog.h"
#include "gui/RestorePane.h"
#include "gui/TextDirection.h"
#include "gui/TrayIcon.h"
#include "gui/WindowSet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace harbex {
namespace {

constexpr QChar kPop(0x2069);

// The text without its isolated runs: paths and names set off with LRI, RLI
// or FSI up to their PDI (nested ones included).
QString outsideIsolates(const QString& text)
{
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0x2066 || u == 0x2067 || u == 0x2068)
            ++depth;
        else if (c == kPop && depth > 0)
            --depth;
        else if (depth == 0)
            out.append(c);
    }
    return out;
}

bool hasLettersOf(const QString& text, QChar::Script script)
{
    for (const QChar c : text) {
        if (c.isLetter() && c.script() == script)
            return true;
    }
    return false;
}

// What a text of the edition may not hold. The English edition: no Arabic
// letter at all. The Arabic edition: no Latin letter outside isolated paths
// and names, and outside the names of the fixture's own files, which are
// data; the language menu names the other edition in its own language.
struct ScriptCheck {
    Language language;
    QStringList dataNames;
    QStringList bad;

    void check(const QString& where, const QString& text)
    {
        QString shown = outsideIsolates(text);
        shown.remove(QLatin1Char('&'));
        if (language == Language::English) {
            if (hasLettersOf(text, QChar::Script_Arabic))
                bad.append(where + QStringLiteral(": ") + text);
            return;
        }
        for (const QString& name : dataNames)
            shown.remove(name);
        if (shown.trimmed() == QLatin1String("English"))
            return;
        if (hasLettersOf(shown, QChar::Script_Latin))
            bad.append(where + QStringLiteral(": ") + withoutIsolates(text));
    }

    void checkModel(const QString& where, const QAbstractItemModel* model)
    {
        if (!model)
            return;
        for (int c = 0; c < model->columnCount(); ++c)
            check(where + QStringLiteral(" header"), model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex i = model->index(r, c);
                // A cell that holds a path is data; the views isolate it as
                // they draw it.
                if (i.data().toString().startsWith(QLatin1Char('/')))
                    continue;
                check(where + QStringLiteral(" cell"), i.data().toString());
                check(where + QStringLiteral(" cell tip"), i.data(Qt::ToolTipRole).toString());
            }
        }
    }

    // Every text of a window and its children.
    void walk(QWidget* window, const QString& name)
    {
        check(name + QStringLiteral(" title"), window->windowTitle());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QString where =
                name + QLatin1Char(' ') + w->metaObject()->className() + QLatin1Char(' ') + w->objectName();
            check(where + QStringLiteral(" tip"), w->toolTip());
            if (auto* l = qobject_cast<QLabel*>(w))
                check(where, l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                check(where, b->text());
            if (auto* g = qobject_cast<QGroupBox*>(w))
                check(where, g->title());
            if (auto* m = qobject_cast<QMenu*>(w))
                check(where, m->title());
            if (auto* e = qobject_cast<QLineEdit*>(w))
                check(where + QStringLiteral(" placeholder"), e->placeholderText());
            if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
                for (const QString& line : t->toPlainText().split(QLatin1Char('\n')))
                    check(where, line);
            }
            if (auto* t = qobject_cast<QTextEdit*>(w)) {
                for (const QString& line : t->toPlainText().split(QLatin1Char('\n')))
                    check(where, line);
            }
            if (auto* v = qobject_cast<QAbstractItemView*>(w))
                checkModel(where, v->model());
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < c->count(); ++i)
                    check(where + QStringLiteral(" entry"), c->itemText(i));
            }
        }
        for (QAction* a : window->findChildren<QAction*>()) {
            // A popup menu's own action carries its title, which never shows
            // (the titles of a menu bar's menus are checked with the menus).
            if (a->isSeparator() || a->menu())
                continue;
            const QString where = name + QStringLiteral(" action ") + a->objectName();
            check(where, a->text());
            check(where + QStringLiteral(" tip"), a->toolTip());
        }
    }

    void checkMessages(const QList<MessageBoxRequest>& messages)
    {
        for (const MessageBoxRequest& m : messages) {
            check(QStringLiteral("message"), m.text);
            check(QStringLiteral("message title"), m.title.isEmpty() ? productName() : m.title);
        }
    }

    void checkFileDialogs(const QList<FileDialogRequest>& requests)
    {
        for (const FileDialogRequest& r : requests) {
            check(QStringLiteral("file dialog title"), r.title);
            for (const QString& filter : r.nameFilters)
                check(QStringLiteral("file dialog filter"),
                      QString(filter).remove(QRegularExpression(QStringLiteral("\\(.*\\)"))));
        }
    }
};

class EditionTexts : public ::testing::TestWithParam<Language> {};

TEST_P(EditionTexts, EveryWindowMenuReportAndMessageSpeaksTheEditionsLanguage)
{
    const Language language = GetParam();
    test::MainWindowHarness h(language);
    // A list with a file, a folder, a rule and an entry that is not there;
    // a backup run fills the report and the store, so the restore lists have
    // rows.
    const QString file = h.files.file(QStringLiteral("report.odt"), "content");
    const QString folder = h.files.folder(QStringLiteral("Projects"));
    h.files.file(QStringLiteral("Projects/plan.txt"), "plan");
    const QString rule = h.files.folder(QStringLiteral("Mail")) + QStringLiteral("/*");
    const QString gone = h.files.path(QStringLiteral("gone.txt"));
    h.open(h.listOf(h.t.list.destination, {file, folder + QLatin1Char('/'), rule, gone}));
    ScriptCheck checker{language,
                        {QStringLiteral("report"), QStringLiteral(".odt"), QStringLiteral("odt"),
                         QStringLiteral("Projects"), QStringLiteral("Mail"), QStringLiteral("gone"),
                         QStringLiteral(".txt"), QStringLiteral("txt"),
                         // the folder name that an exclusion example names
                         QStringLiteral("cache")},
                        {}};
    h.trigger("backupNowAction");
    ProgressDialog* dialog = h.windows.progressDialog();
    const QString report = dialog->reportText();
    ASSERT_TRUE(withoutIsolates(report).contains(gone)) << report.toStdString();
    checker.walk(dialog, QStringLiteral("busy dialog"));
    for (const QString& line : report.split(QLatin1Char('\n')))
        checker.check(QStringLiteral("report line"), line);

    RestorePane* pane = h.main().restorePane();
    pane->selectItemFor(file);
    checker.walk(&h.main(), QStringLiteral("main window"));
    AboutBox* about = h.windows.aboutBox();
    about->showAsAbout();
    checker.walk(about, QStringLiteral("about box"));
    about->close();
    checker.walk(h.windows.trayIcon()->menu(), QStringLiteral("tray menu"));
    ExclusionsDialog exclusions(h.t.ctx, h.t.list, folder + QLatin1Char('/'), language);
    checker.walk(&exclusions, QStringLiteral("exclusions dialog"));

    // The messages the commands can give: nothing selected, the questions
    // before a deletion and an overwrite (answered No), the add dialogs.
    h.t.dialogs.clear();
    h.listView().selectionModel()->clear();
    h.trigger("deleteAction");
    h.t.dialogs.answers = {MsgAnswer::No, MsgAnswer::No, MsgAnswer::No};
    pane->deleteSelectedCopy();
    h.waitForJob();
    pane->restoreToOriginalLocation();
    h.waitForJob();
    h.trigger("addFileAction");
    h.trigger("addFilesAction");
    h.trigger("addFolderAction");
    h.trigger("openAction");
    // The destination gone, the disk full, an error box.
    checkDestination(h.t.ctx, h.files.path(QStringLiteral("nowhere")));
    showFailure(
        *h.t.ctx.dialogs,
        Failure::at(ErrorSite::FreeSpace, 30,
                    FsError::make(1004,
                                  QCoreApplication::translate("FileTree", "There is not enough space on the disk\r\n%1")
                                      .arg(shownPath(QStringLiteral("/media/usb"))))));
    EXPECT_GE(h.t.dialogs.messages.size(), 5);
    checker.checkMessages(h.t.dialogs.messages);
    checker.checkFileDialogs(h.t.dialogs.fileRequests);
    EXPECT_TRUE(checker.bad.isEmpty()) << checker.bad.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionTexts, ::testing::Values(Language::English, Language::Arabic),
                         [](const ::testing::TestParamInfo<Language>& p) {
                             return std::string(p.param == Language::Arabic ? "Arabic" : "English");
                         });

TEST(EditionTexts, TheCheckCatchesTheOtherScriptButNotAnIsolatedPath)
{
    ScriptCheck arabic{Language::Arabic, {}, {}};
    arabic.check(QStringLiteral("a"), QStringLiteral("&Backup now"));
    arabic.check(QStringLiteral("b"), QStringLiteral("النسخ الآن: ") + leftToRightIsolate(QStringLiteral("/home/me")));
    arabic.check(QStringLiteral("c"), QStringLiteral("تأكد من ") + QStringLiteral("/home/me"));
    EXPECT_EQ(arabic.bad.size(), 2);
    ScriptCheck english{Language::English, {}, {}};
    english.check(QStringLiteral("a"), QStringLiteral("Backing: ") + leftToRightIsolate(QStringLiteral("/d/تقارير")));
    english.check(QStringLiteral("b"), QStringLiteral("Backup now"));
    EXPECT_EQ(english.bad.size(), 1);
}

// Every text of the translation is finished: lupdate marks a new or changed
// source text "unfinished" until it is translated.
TEST(Translation, HasNoUnfinishedText)
{
    QFile ts(QStringLiteral(HARBEX_SOURCE_DIR "/translations/harbex_ar.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    const QByteArray text = ts.readAll();
    EXPECT_EQ(text.count("type=\"unfinished\""), 0);
    EXPECT_EQ(text.count("type=\"obsolete\""), 0);
    // No Arabic translation keeps a mnemonic: its underline would split a
    // word.
    const QString all = QString::fromUtf8(text);
    const QRegularExpression mnemonic(QStringLiteral("<translation>[^<]*&amp;[^<]*</translation>"));
    EXPECT_FALSE(mnemonic.match(all).hasMatch()) << mnemonic.match(all).captured().toStdString();
}

} // namespace
} // namespace harbex
