// The exclusion patterns: any pattern text read and matched against any path
// without a crash (and in time: libFuzzer's -timeout catches a match that
// backtracks without end); a name written as a pattern by escapedForPattern
// matches that name at any depth, and nothing longer.
//
// Input: the pattern's bytes, a LF, then the path's bytes (from the top of
// the listed folder).

#include "FuzzCheck.h"

#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"

#include <QByteArray>

using namespace harbex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString text = pathFromBytes(cut < 0 ? bytes : bytes.left(cut));
    const QString relPath = cut < 0 ? QStringLiteral("a/b") : pathFromBytes(bytes.mid(cut + 1));
    const QString path = joinPath(QStringLiteral("/home/me"), relPath);

    ExcludePatterns patterns;
    if (patterns.add(text)) {
        patterns.excludes(path, relPath, false);
        patterns.excludes(path, relPath, true);
    }

    const QString name = relPath.mid(relPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.isEmpty()) {
        ExcludePatterns exact;
        FUZZ_CHECK(exact.add(escapedForPattern(name)));
        FUZZ_CHECK(exact.excludes(path, relPath, false));
        FUZZ_CHECK(exact.excludes(joinPath(path, name), joinPath(relPath, name), true));
        const QString longer = relPath + QLatin1Char('x');
        FUZZ_CHECK(!exact.excludes(joinPath(QStringLiteral("/home/me"), longer), longer, false));
    }
    return 0;
}
