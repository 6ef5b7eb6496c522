// Includes run only downward: the entry onto the windows, the windows onto
// the core, and inside the core each part only onto the parts below it. A
// part that needs something from above is a sign that the piece belongs lower
// down (or behind an interface).

#include <QDirIterator>
#include <QFile>
#include <QHash>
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

TEST(IncludeDirection, EveryIncludeOfSrcRunsDownward)
{
    const QString src = QStringLiteral(HARBEX_SOURCE_DIR "/src/");
    const QHash<QString, QSet<QString>> allowed = allowedIncludes();
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    int filesRead = 0;
    QStringList wrong;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(src.size());
        const QString from = folderOf(rel);
        if (!allowed.contains(from)) {
            wrong.append(rel + QStringLiteral(": lies in no part of the code (") + from + QLatin1Char(')'));
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++filesRead;
        int lineNumber = 0;
        while (!file.atEnd()) {
            ++lineNumber;
            const QString line = QString::fromUtf8(file.readLine());
            const QRegularExpressionMatch m = include.match(line);
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(1);
            if (target == QLatin1String("core/BuildInfo.h"))
                continue; // the build settings, generated for every part
            const QString to = folderOf(target);
            if (!allowed.value(from).contains(to))
                wrong.append(
                    QStringLiteral("%1:%2: %3 includes \"%4\" (%5)").arg(rel).arg(lineNumber).arg(from, target, to));
        }
    }
    EXPECT_GT(filesRead, 0);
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
