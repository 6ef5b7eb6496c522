// Includes run only downward: the entry onto the windows, the windows onto
// the core, and inside the core each part only onto the parts below it;
// inside the windows' folder, each window's files only onto its own level
// and the levels below. A part that needs something from above is a sign
// that the piece belongs lower down (or behind an interface, or a signal).

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// What each folder of src/ may include from the project, itself included.
QHash<QString, QSet<QString>> allowedIncludes()
{
    const QSet<QString> util{"core/util"};
    const QSet<QString> runtime = util + QSet<QString>{"core/runtime"};
    const QSet<QString> settings = runtime + QSet<QString>{"core/settings"};
    const QSet<QString> system = settings + QSet<QString>{"core/system"};
    const QSet<QString> store = runtime + QSet<QString>{"core/store"};
    const QSet<QString> document = settings + store + QSet<QString>{"core/document"};
    const QSet<QString> engine = document + QSet<QString>{"core/engine"};
    const QSet<QString> restore = engine + QSet<QString>{"core/restore"};
    const QSet<QString> cleaner = runtime + QSet<QString>{"core/cleaner"};
    const QSet<QString> verify = restore + QSet<QString>{"core/verify"};
    const QSet<QString> core = system + restore + cleaner + verify;
    const QSet<QString> gui = core + QSet<QString>{"gui"};
    const QSet<QString> app = gui + QSet<QString>{"app"};
    return {{"core/util", util},
            {"core/runtime", runtime},
            {"core/settings", settings},
            {"core/system", system},
            {"core/store", store},
            {"core/document", document},
            {"core/engine", engine},
            {"core/restore", restore},
            {"core/cleaner", cleaner},
            {"core/verify", verify},
            {"gui", gui},
            {"app", app}};
}

// The folder an include or a source file belongs to: "core/<part>" or the top
// folder ("gui", "app").
QString folderOf(const QString& relPath)
{
    const QStringList parts = relPath.split(QLatin1Char('/'));
    if (parts.size() >= 3 && parts[0] == QLatin1String("core"))
        return parts[0] + QLatin1Char('/') + parts[1];
    return parts.size() >= 2 ? parts[0] : QString();
}

// The levels of the windows' folder, from the ground up. A file belongs to
// the level of its unit: its name without the extension, the main window's
// MainWindowActions, MainWindowCommands, MainWindowTools and MainWindowStatus to MainWindow.
QHash<QString, int> guiLevels()
{
    const QList<QStringList> levels{
        // The ground: editions, texts and their direction, pictures, the
        // desktop's services, the dialogs, the lists' models.
        {"Editions", "TextDirection", "Translations", "Icons", "DesktopLauncher", "DesktopNotifications",
         "UPowerSource", "TrayFrames", "QtDialogs", "ListSortModel", "BackupListModel", "RestoreModels",
         "CopyTreeModel", "ComparisonModel", "SearchHitsModel", "BackgroundWork"},
        // The parts of the main window, and the dialogs it opens.
        {"BackupListView", "DestinationStrip", "RestorePane", "CrontabDialog", "ExclusionsDialog", "VerifyDialog",
         "CopyTreeDialog", "ComparisonDialog", "RestorePaneViews"},
        // The windows, which know nothing of each other.
        {"AboutBox", "MainWindow"},
        // The window set, which makes and wires the windows; the busy
        // display (busy dialog, tray icon, the progress view over them, the
        // main window's lock) still reaches the set's windows through it.
        {"WindowSet", "ProgressDialog", "ProgressView", "TrayIcon", "MainWindowLock"},
    };
    QHash<QString, int> out;
    for (qsizetype level = 0; level < levels.size(); ++level) {
        for (const QString& unit : levels.at(level))
            out.insert(unit, int(level));
    }
    return out;
}

QString guiUnitOf(const QString& relPath)
{
    QString unit = relPath.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    if (unit == QLatin1String("MainWindowActions") || unit == QLatin1String("MainWindowCommands")
        || unit == QLatin1String("MainWindowTools") || unit == QLatin1String("MainWindowStatus"))
        unit = QStringLiteral("MainWindow");
    return unit;
}

struct Include {
    QString from; // the including file, relative to src/
    int line = 0;
    QString target; // as written
};

// Every project include of src/, and the files that were read.
QList<Include> projectIncludes(QStringList* files)
{
    const QString src = QStringLiteral(HARBEX_SOURCE_DIR "/src/");
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    QList<Include> out;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(src.size());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << path.toStdString();
            continue;
        }
        files->append(rel);
        int lineNumber = 0;
        while (!file.atEnd()) {
            ++lineNumber;
            const QRegularExpressionMatch m = include.match(QString::fromUtf8(file.readLine()));
            if (m.hasMatch())
                out.append({rel, lineNumber, m.captured(1)});
        }
    }
    return out;
}

TEST(IncludeDirection, EveryIncludeOfSrcRunsDownward)
{
    const QHash<QString, QSet<QString>> allowed = allowedIncludes();
    QStringList files;
    const QList<Include> includes = projectIncludes(&files);
    QStringList wrong;
    for (const QString& rel : files) {
        if (!allowed.contains(folderOf(rel)))
            wrong.append(rel + QStringLiteral(": lies in no part of the code (") + folderOf(rel) + QLatin1Char(')'));
    }
    for (const Include& i : includes) {
        if (i.target == QLatin1String("core/BuildInfo.h"))
            continue; // the build settings, generated for every part
        const QString from = folderOf(i.from);
        const QString to = folderOf(i.target);
        if (allowed.contains(from) && !allowed.value(from).contains(to))
            wrong.append(
                QStringLiteral("%1:%2: %3 includes \"%4\" (%5)").arg(i.from).arg(i.line).arg(from, i.target, to));
    }
    EXPECT_GT(files.size(), 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeDirection, TheWindowsIncludeOnlyTheirLevelAndTheLevelsBelow)
{
    const QHash<QString, int> levels = guiLevels();
    QStringList files;
    const QList<Include> includes = projectIncludes(&files);
    QStringList wrong;
    for (const QString& rel : files) {
        if (folderOf(rel) == QLatin1String("gui") && !levels.contains(guiUnitOf(rel)))
            wrong.append(rel + QStringLiteral(": has no level among the windows (guiLevels)"));
    }
    for (const Include& i : includes) {
        if (folderOf(i.from) != QLatin1String("gui") || folderOf(i.target) != QLatin1String("gui"))
            continue;
        const QString from = guiUnitOf(i.from);
        const QString to = guiUnitOf(i.target);
        if (levels.contains(from) && levels.contains(to) && levels.value(to) > levels.value(from))
            wrong.append(QStringLiteral("%1:%2: %3 (level %4) includes \"%5\" (level %6)")
                             .arg(i.from)
                             .arg(i.line)
                             .arg(from)
                             .arg(levels.value(from))
                             .arg(i.target)
                             .arg(levels.value(to)));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeDirection, TheRulesThemselvesRunDownward)
{
    // A part may include itself and the parts below; none includes a part that
    // includes it back.
    const QHash<QString, QSet<QString>> allowed = allowedIncludes();
    for (auto a = allowed.cbegin(); a != allowed.cend(); ++a) {
        EXPECT_TRUE(a.value().contains(a.key())) << a.key().toStdString();
        for (const QString& b : a.value()) {
            if (b == a.key())
                continue;
            EXPECT_FALSE(allowed.value(b).contains(a.key())) << a.key().toStdString() << " and " << b.toStdString();
        }
    }
}

} // namespace
