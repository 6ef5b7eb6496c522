// The copy-name parsers: any name parsed without a crash; a copy name made
// for an item, a copy number and a slot gives them back.

#include "FuzzCheck.h"

#include "core/store/StoreLayout.h"
#include "core/util/PathBytes.h"
#include "core/util/PathNames.h"

#include <QByteArray>

using namespace harbex;

// Feeds the same bytes to the copy-name parsers twice. First the whole input is taken as a name,
// where only the range of the copy number is checked. Then its first two bytes choose a copy and a
// slot, the rest becomes an item name, and the name built by copyPath must parse back into those
// parts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = pathFromBytes(bytes);
    const int number = store::copyNumberOf(name);
    FUZZ_CHECK(number >= 0 && number <= 99);
    store::slotOf(name);
    store::itemNameOf(name);
    store::isCopyName(name);
    store::holdsCopyMarks(name);

    if (size < 2)
        return 0;
    // The copy runs from 1 to 99 (byte 98 gives 99, byte 99 gives 1 again), while the slot may be
    // 0.
    const int copy = 1 + data[0] % 99;
    const int slot = data[1] % 100;
    // A slash would split the item into several path components, and only the last would come back
    // from fileName.
    const QString item = pathFromBytes(bytes.mid(2)).remove(QLatin1Char('/'));
    if (item.isEmpty() || item.contains(store::kOpenMark) || item.contains(store::kCloseMark))
        return 0;
    const Outcome<QString> made =
        store::copyPath(QStringLiteral("/from/") + item, copy, slot, QStringLiteral("/store"));
    FUZZ_CHECK(made.ok());
    const QString copyName = path::fileName(made.value);
    FUZZ_CHECK(store::copyNumberOf(copyName) == copy);
    FUZZ_CHECK(store::slotOf(copyName) == store::slotText(slot));
    FUZZ_CHECK(store::itemNameOf(copyName) == item);
    FUZZ_CHECK(store::isCopyName(copyName));
    return 0;
}
