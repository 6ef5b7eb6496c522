#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

namespace harbex {

class FileSystem;

// One folder the temporary-file cleaner empties.
struct CleanerFolder {
    QString path;
    // A system folder that the programs of every user share (/tmp, /var/tmp):
    // left alone when Harbex runs as root, since root's files there belong to
    // running services.
    bool shared = false;
    // Not empty: the folder is not cleaned at all, for this reason (a value
    // from the environment that does not name a safe folder).
    QString refused;

    friend bool operator==(const CleanerFolder&, const CleanerFolder&) = default;
};

// The folders the cleaner empties, in order, as the environment names them:
//  1. the temporary folder: $TMPDIR, else /tmp (shared when it is /tmp);
//  2. /var/tmp (shared). It has no variable of its own, so HARBEX_VAR_TMP
//     stands in for it when set: tests and trial runs point it at a folder of
//     their own;
//  3. the thumbnail cache: $XDG_CACHE_HOME/thumbnails, else
//     $HOME/.cache/thumbnails (the user's own, never shared); a relative
//     XDG_CACHE_HOME is ignored, as the XDG rules say.
// A folder that two of them name (the same canonical path) is given once;
// it counts as shared when either names a shared folder. A value that is not
// an absolute path, or that names the root or the home folder or a folder
// holding it, is given with its reason for refusal and never cleaned.
// Missing folders are given too: the run reports them.
QList<CleanerFolder> cleanerFolders(const QProcessEnvironment& env, const FileSystem& fs);

} // namespace harbex
