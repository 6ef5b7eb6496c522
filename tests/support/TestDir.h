#pragma once

#include "QtPrinters.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace harbex::test {

// A file tree built in code, with chosen last-modified times. Paths given to
// its methods are relative to its root; the QByteArray forms take raw bytes
// (for names that are not valid UTF-8).
class TestDir {
public:
    TestDir();
    // A tree in a folder of the caller's choosing (one outside the test's
    // temporary HOME, for instance).
    explicit TestDir(const QString& parentFolder);
    QString path() const { return m_dir.path(); }
    QString path(const QString& rel) const;

    // Creates the file (and its folders) with the content; a valid date sets
    // its last-modified time (a wall-clock reading, as Harbex's dates are).
    QString file(const QString& rel, const QByteArray& content = QByteArray(), const QDateTime& modified = QDateTime());
    QString folder(const QString& rel, const QDateTime& modified = QDateTime());
    QString link(const QString& rel, const QString& target);
    void touch(const QString& rel, const QDateTime& modified);
    QByteArray read(const QString& relOrAbsolute) const;
    bool exists(const QString& relOrAbsolute) const;
    // The names directly in a folder, sorted.
    QStringList names(const QString& rel = QString()) const;

private:
    QString absolute(const QString& relOrAbsolute) const;
    QTemporaryDir m_dir;
};

// Seconds since the epoch of a wall-clock reading in the local time zone.
qint64 epochOfWallClock(const QDateTime& wallClock);

} // namespace harbex::test
