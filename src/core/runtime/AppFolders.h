#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace harbex {

// Where Harbex keeps its files, from HOME and the XDG variables.
struct AppFolders {
    QString home;         // the user's home folder
    QString dataDir;      // $XDG_DATA_HOME/Harbex: the lists and the scratch file
    QString configHome;   // $XDG_CONFIG_HOME
    QString settingsFile; // $XDG_CONFIG_HOME/<company>/harbex.conf
    QString programPath;  // absolute path of the running executable
    QString documentsDir; // the XDG documents folder, else home
    QString shareDir;     // the program's own data: help documents and translations

    static AppFolders fromEnvironment(const QProcessEnvironment& env, const QString& programPath);

    // Where the program's own data lies: share/harbex beside the program's
    // bin folder, installed or in the build tree.
    static QString shareDirOf(const QString& programPath);

    QString defaultList() const; // FilesList.hxl
    QString oneFileList() const; // OneFileList.hxl
    // The help document of an edition, in shareDir: Help/harbex.htm for the
    // Arabic edition, Help/en/harbex.htm for the English one.
    QString helpDocument(bool arabic) const;
    QString programName() const; // the executable's base name: harbex
    // Creates the data folder if it is missing; false when that fails.
    bool ensureDataDir() const;
};

} // namespace harbex
