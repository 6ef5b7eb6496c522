#include "core/cleaner/CleanerFolders.h"

#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

#include <QCoreApplication>
#include <QDir>

namespace harbex {

namespace {

// The folder's path with links resolved where it exists, else its plain
// cleaned form: what tells two names of one folder apart.
QString identityOf(const FileSystem& fs, const QString& path)
{
    const QString canonical = fs.canonicalPath(path);
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isInside(const QString& path, const QString& folder)
{
    if (folder == QStringLiteral("/"))
        return true;
    return path == folder || path.startsWith(folder + kSep);
}

struct Namer {
    const FileSystem& fs;
    QString homeIdentity; // empty when no absolute home is set

    // A folder named by the environment, checked before it may be cleaned.
    CleanerFolder folder(const QString& value, bool shared) const
    {
        CleanerFolder f;
        f.shared = shared;
        // QProcessEnvironment hands values over as text; bytes that are not
        // text arrive as replacement characters, and such a path is never
        // guessed at.
        if (value.contains(QChar::ReplacementCharacter)) {
            f.path = value;
            f.refused = QCoreApplication::translate("CleanerFolders", "the folder's name is not readable text");
            return f;
        }
        if (!value.startsWith(kSep)) {
            f.path = value;
            f.refused = QCoreApplication::translate("CleanerFolders", "not an absolute path");
            return f;
        }
        f.path = QDir::cleanPath(value);
        const QString identity = identityOf(fs, f.path);
        if (identity == QStringLiteral("/") || (!homeIdentity.isEmpty() && isInside(homeIdentity, identity)))
            f.refused = QCoreApplication::translate("CleanerFolders",
                                                    "the root folder, the home folder or a folder that holds it");
        return f;
    }
};

} // namespace

QList<CleanerFolder> cleanerFolders(const QProcessEnvironment& env, const FileSystem& fs)
{
    const QString home = env.value(QStringLiteral("HOME"));
    const bool homeUsable = home.startsWith(kSep) && !home.contains(QChar::ReplacementCharacter);
    const Namer namer{fs, homeUsable ? identityOf(fs, home) : QString()};

    QList<CleanerFolder> named;
    const QString tmpDir = env.value(QStringLiteral("TMPDIR"));
    named.append(namer.folder(tmpDir.isEmpty() ? QStringLiteral("/tmp") : tmpDir, false));

    const QString varTmp = env.value(QStringLiteral("HARBEX_VAR_TMP"));
    named.append(namer.folder(varTmp.isEmpty() ? QStringLiteral("/var/tmp") : varTmp, true));

    const QString cacheHome = env.value(QStringLiteral("XDG_CACHE_HOME"));
    if (cacheHome.startsWith(kSep)) {
        named.append(namer.folder(joinPath(cacheHome, QStringLiteral("thumbnails")), false));
    } else if (homeUsable) {
        named.append(namer.folder(joinPath(home, QStringLiteral(".cache/thumbnails")), false));
    } else {
        CleanerFolder thumbnails;
        thumbnails.path = QStringLiteral("~/.cache/thumbnails");
        thumbnails.refused = QCoreApplication::translate("CleanerFolders", "no home folder is set");
        named.append(thumbnails);
    }

    // The system's shared folders by their real names, and the one standing
    // in for /var/tmp: whatever else names one of them shares its flag.
    const QStringList sharedIdentities = {identityOf(fs, QStringLiteral("/tmp")),
                                          identityOf(fs, QStringLiteral("/var/tmp")), identityOf(fs, named[1].path)};

    QList<CleanerFolder> folders;
    QStringList identities;
    for (CleanerFolder& f : named) {
        if (!f.refused.isEmpty()) {
            folders.append(f);
            identities.append(QString());
            continue;
        }
        const QString identity = identityOf(fs, f.path);
        f.shared = f.shared || sharedIdentities.contains(identity);
        const qsizetype seen = identities.indexOf(identity);
        if (seen >= 0) {
            folders[seen].shared = folders[seen].shared || f.shared;
            continue;
        }
        folders.append(f);
        identities.append(identity);
    }
    return folders;
}

} // namespace harbex
