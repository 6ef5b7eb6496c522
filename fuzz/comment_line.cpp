// The comment-line reader: any line read without a crash; a date and a
// folder that a comment line records are written back by the writer and read
// the same.

#include "FuzzCheck.h"

#include "core/store/CommentFile.h"
#include "core/util/PathBytes.h"

#include <QByteArray>

using namespace harbex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = pathFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::optional<QDateTime> date = store::commentDate(line);
    const std::optional<QString> folder = store::commentFolder(line);
    if (!date || !folder || !date->isValid())
        return 0;
    const int year = date->date().year();
    if (year < 1000 || year > 9999)
        return 0; // outside what four year digits hold
    const QString written = store::commentLine(*date, *folder);
    FUZZ_CHECK(store::commentDate(written) == *date);
    FUZZ_CHECK(store::commentFolder(written) == *folder);
    return 0;
}
