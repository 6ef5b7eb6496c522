#pragma once

// A store of three generations of a file, a folder and a rule, and ways to
// look at a store as a whole: for the tests that make a run fail or stop at
// every step and then look at what the store kept.

#include "TestDir.h"

#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace harbex::test {

using StoreSnapshot = QMap<QString, QByteArray>;

// The entries under a folder by their paths relative to it: a file's bytes,
// "<folder>" for a folder, "-> target" for a link. The runs' lock file is
// left out: it is no part of the store.
inline StoreSnapshot snapshotTree(const QString& folder)
{
    StoreSnapshot out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(folder.size() + 1);
        if (rel == QLatin1String(".harbex-lock"))
            continue;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlink(pathToBytes(path).constData(), target.data(), size_t(target.size()));
            target.truncate(n < 0 ? 0 : n);
            out.insert(rel, "-> " + target); // the link's own text
        } else if (info.isDir()) {
            out.insert(rel, "<folder>");
        } else {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            out.insert(rel, f.readAll());
        }
    }
    return out;
}

// Copy n of the item named base ("a", "Site", "Mail"): its entries, comment
// included, with the copy's own name replaced by "#".
inline StoreSnapshot copyEntries(const StoreSnapshot& store, const QString& base, int n)
{
    const QString prefix = base + QChar(0x00AB) + QStringLiteral("00")
        + QString::number(n).rightJustified(2, QLatin1Char('0')) + QChar(0x00BB);
    StoreSnapshot out;
    for (auto it = store.constBegin(); it != store.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            out.insert(QStringLiteral("#") + it.key().mid(prefix.size()), it.value());
    }
    return out;
}

// The names a run leaves only while it works.
inline QStringList leftoversIn(const StoreSnapshot& store)
{
    QStringList out;
    for (const QString& key : store.keys()) {
        if (key.startsWith(QLatin1String(".harbex-")) && !key.contains(QLatin1Char('/')))
            out.append(key);
    }
    return out;
}

inline bool copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

// The sources of a file, a folder (with a sub-folder and a link) and a rule,
// in generation g: every byte and every time depends on g alone.
struct ThreeItems {
    TestDir& src;

    static QDateTime day(int d) { return makeDate(2024, 3, d, 12, 0, 0); }
    static QByteArray v(const char* what, int g) { return QByteArray(what) + " v" + QByteArray::number(g); }

    void write(int g)
    {
        src.file(QStringLiteral("a.txt"), v("a", g), day(g));
        src.file(QStringLiteral("Site/index.html"), v("index", g), day(g));
        src.file(QStringLiteral("Site/css/main.css"), v("css", g), day(g));
        if (!src.exists(QStringLiteral("Site/link")))
            src.link(QStringLiteral("Site/link"), QStringLiteral("index.html"));
        src.touch(QStringLiteral("Site/link"), day(g));
        src.touch(QStringLiteral("Site/css"), day(g));
        src.touch(QStringLiteral("Site"), day(g));
        src.file(QStringLiteral("Mail/inbox.txt"), v("inbox", g), day(g));
        src.file(QStringLiteral("Mail/sub/old.txt"), v("old", g), day(g));
        src.touch(QStringLiteral("Mail/sub"), day(g));
        src.touch(QStringLiteral("Mail"), day(g));
    }
    QStringList items() const
    {
        return {src.path(QStringLiteral("a.txt")), src.path(QStringLiteral("Site")) + QStringLiteral("/"),
                src.path(QStringLiteral("Mail")) + QStringLiteral("/*")};
    }
    static QStringList bases() { return {QStringLiteral("a"), QStringLiteral("Site"), QStringLiteral("Mail")}; }
    QByteArray list(const QString& store) const
    {
        QByteArray bytes = "BackupTo: " + pathToBytes(store) + "\r\nBackages: 3\r\n";
        for (const QString& item : items())
            bytes += pathToBytes(item) + "\r\n";
        return bytes;
    }
};

// Whether the store kept every older copy of the item unchanged: either the
// three copies as they were, or moved up by one under a new copy 1 (the
// oldest gone). What the new copy holds is the caller's to judge.
inline bool keptEveryOlderCopy(const StoreSnapshot& now, const StoreSnapshot& before, const QString& base)
{
    const bool unchanged = copyEntries(now, base, 1) == copyEntries(before, base, 1)
        && copyEntries(now, base, 2) == copyEntries(before, base, 2)
        && copyEntries(now, base, 3) == copyEntries(before, base, 3);
    const bool shifted = !copyEntries(now, base, 1).isEmpty()
        && copyEntries(now, base, 2) == copyEntries(before, base, 1)
        && copyEntries(now, base, 3) == copyEntries(before, base, 2);
    return (unchanged || shifted) && copyEntries(now, base, 4).isEmpty();
}

} // namespace harbex::test
