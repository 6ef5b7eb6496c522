/*
 * Splits, compares, unquotes and sorts path texts purely as strings, so links and ".." are not
 * resolved. Base name and suffix both cut the result of fileName at the same last dot, and joined
 * together they give that name again.
 */
#include "core/util/PathNames.h"

#include "core/util/PathBytes.h"

#include <algorithm>

namespace harbex::path {

QString fileName(const QString& path)
{
    if (path == QString(kSep))
        return path;
    QString p = path;
    if (p.size() > 1 && p.endsWith(kSep))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(kSep);
    return slash < 0 ? p : p.mid(slash + 1);
}

QString parentPath(const QString& path)
{
    QString p = path;
    // "/" becomes empty here and so has no parent, while "/data/" becomes "/data" and yields "/".
    if (p.endsWith(kSep))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(kSep);
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QString(kSep); // the root is never lost
    return p.left(slash);
}

QString baseName(const QString& path)
{
    const QString name = fileName(path);
    // A leading dot counts too: ".profile" has an empty base name and the suffix ".profile".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString suffix(const QString& path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(kSep))
        path.chop(1);
    return path;
}

bool isSameOrInside(const QString& inner, const QString& outer)
{
    const QString a = withoutTrailingSeparator(inner);
    const QString b = withoutTrailingSeparator(outer);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The root needs its own case, since it ends in the separator that the test below expects
    // after the prefix.
    if (a == b || b == QString(kSep))
        return true;
    // The length test must come first to keep at() in range. For "/a/bc" and "/a/b" the character
    // at index 4 is "c", so the answer is false.
    return a.size() > b.size() && a.startsWith(b) && a.at(b.size()) == kSep;
}

QString unquote(const QString& text)
{
    const QChar quote = QLatin1Char('"');
    if (text.size() > 2 && text.front() == quote && text.back() == quote)
        return text.mid(1, text.size() - 2);
    return text;
}

void sortIgnoringCase(QStringList& items)
{
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace harbex::path
