// The location decoder: any text decoded without a crash; what it gives,
// encoded and decoded again, is the same, and so is any path's bytes.

#include "FuzzCheck.h"

#include "core/store/CommentFile.h"
#include "core/util/PathBytes.h"

#include <QByteArray>

using namespace harbex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = pathFromBytes(bytes);
    const QString decoded = store::decodeLocation(text);
    FUZZ_CHECK(store::decodeLocation(store::encodeLocation(decoded)) == decoded);
    FUZZ_CHECK(store::decodeLocation(store::encodeLocation(text)) == text);
    FUZZ_CHECK(pathToBytes(store::decodeLocation(store::encodeLocation(text))) == bytes);
    // An encoded location is plain ASCII without line ends: it stays one line.
    const QString encoded = store::encodeLocation(text);
    for (const QChar c : encoded)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() < 0x7F);
    return 0;
}
