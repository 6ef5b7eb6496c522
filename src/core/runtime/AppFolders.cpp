/*
 * Turns the environment and the executable's path into the paths the program works with.
 * fromEnvironment fills the fields in order of dependence: home stands in for missing XDG values,
 * and the data, settings and documents paths are built on the results. The const methods then
 * derive names from those finished fields.
 */
#include "core/runtime/AppFolders.h"

#include "core/BuildInfo.h"
#include "core/util/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace harbex {

namespace {

// The XDG documents folder from user-dirs.dirs, when it names one.
QString documentsFolder(const QString& configHome, const QString& home)
{
    QFile f(joinPath(configHome, QStringLiteral("user-dirs.dirs")));
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("XDG_DOCUMENTS_DIR=")))
                continue;
            // The prefix matched above is 18 characters long, so the value starts here:
            // "$HOME/Docs" in quotes becomes /home/u/Docs when home is /home/u.
            QString value = line.mid(18);
            if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
                value = value.mid(1, value.size() - 2);
            value.replace(QLatin1String("$HOME"), home);
            // An entry that is not an existing folder is passed over and the scan goes on; home is
            // the last resort.
            if (QFileInfo(value).isDir())
                return value;
        }
    }
    return home;
}

} // namespace

AppFolders AppFolders::fromEnvironment(const QProcessEnvironment& env, const QString& programPath)
{
    AppFolders f;
    // Must be set before programName() is called for the settings file below, which reads it.
    f.programPath = programPath;
    f.home = env.value(QStringLiteral("HOME"));
    if (f.home.isEmpty())
        f.home = QDir::homePath();
    QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative value counts as unset, as the XDG base directory specification asks.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = joinPath(f.home, QStringLiteral(".local/share"));
    f.configHome = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (f.configHome.isEmpty() || !QDir::isAbsolutePath(f.configHome))
        f.configHome = joinPath(f.home, QStringLiteral(".config"));
    f.dataDir = joinPath(dataHome, QStringLiteral("Harbex"));
    f.settingsFile = joinPath(joinPath(f.configHome, QString::fromUtf8(BuildInfo::companyName)),
                              f.programName() + QStringLiteral(".conf"));
    f.documentsDir = documentsFolder(f.configHome, f.home);
    f.shareDir = shareDirOf(programPath);
    return f;
}

QString AppFolders::shareDirOf(const QString& programPath)
{
    const QString beside = QFileInfo(programPath).absolutePath() + QStringLiteral("/../share/harbex");
    // Resolves the ".." and symbolic links, so /opt/h/bin/harbex gives /opt/h/share/harbex. The
    // result is empty when the folder does not exist, hence the fallback.
    const QString canonical = QFileInfo(beside).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(beside).absoluteFilePath() : canonical;
}

QString AppFolders::defaultList() const
{
    return joinPath(dataDir, QStringLiteral("FilesList.hxl"));
}

QString AppFolders::oneFileList() const
{
    return joinPath(dataDir, QStringLiteral("OneFileList.hxl"));
}

QString AppFolders::helpDocument(bool arabic) const
{
    const QString folder = arabic ? QStringLiteral("/Help/") : QStringLiteral("/Help/en/");
    return shareDir + folder + programName() + QStringLiteral(".htm");
}

QString AppFolders::programName() const
{
    // Drops only the last suffix, so a.b.c gives a.b. A renamed executable gets its own settings
    // file name.
    const QString base = QFileInfo(programPath).completeBaseName();
    return base.isEmpty() ? QString::fromUtf8(BuildInfo::executableName) : base;
}

bool AppFolders::ensureDataDir() const
{
    return QDir().mkpath(dataDir);
}

} // namespace harbex
