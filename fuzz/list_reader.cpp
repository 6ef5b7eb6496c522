// The list file's reader: any bytes split into lines and classified without
// a crash; the lines written back read the same; a header value, a copies
// count, the exclusions and the items written by the list writer read back
// unchanged.

#include "FuzzCheck.h"

#include "core/document/ListFile.h"
#include "core/util/ExcludePatterns.h"
#include "core/util/PathBytes.h"

#include <QByteArray>

using namespace harbex;

// Checks the list reader against the writer in two round trips. The split lines are joined again
// and must split the same; then they are classified, their values collected, and listFileBytes
// writes a fresh list from those values, which is read back and compared entry by entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = splitListLines(bytes);

    QByteArray written;
    // The last line gets a line end too, so the check below also shows that a final CR LF adds no
    // empty line.
    for (const QString& line : lines)
        written += pathToBytes(line) + "\r\n";
    FUZZ_CHECK(splitListLines(written) == lines);

    // These defaults go to the writer when the input has no usable header; otherwise the last
    // header that parses wins.
    QString destination = QStringLiteral("/store");
    int copies = 3;
    QStringList items;
    QStringList exclusions;
    ExcludePatterns patterns;
    for (const QString& text : lines) {
        const ListLine line = classifyListLine(text);
        switch (line.kind) {
        case ListLine::Kind::Destination:
            if (const std::optional<QString> d = destinationFrom(line.value))
                destination = *d;
            break;
        case ListLine::Kind::Copies:
            if (const std::optional<int> c = copiesFrom(line.value)) {
                FUZZ_CHECK(*c >= kMinListCopies && *c <= kMaxListCopies);
                copies = *c;
            }
            break;
        case ListLine::Kind::Exclude:
            // Exclusions without a value are left out, and so are not counted below. The others
            // are kept whether or not add accepts them as patterns, since the writer must carry
            // the text either way.
            if (!line.value.isEmpty()) {
                exclusions.append(line.value);
                patterns.add(line.value);
            }
            break;
        case ListLine::Kind::Item:
            items.append(line.text);
            visibleLine(line.text);
            break;
        case ListLine::Kind::Empty:
            break;
        }
    }

    // What the writer makes of the values read, read again.
    const QStringList again = splitListLines(listFileBytes(destination, copies, items, exclusions));
    // The written order is destination, copies, exclusions, items. With 2 exclusions and 3 items
    // that makes 7 lines: exclusions at 2 and 3, items from 4 to 6. This check must come first, as
    // it keeps the at() calls below in range.
    FUZZ_CHECK(again.size() == items.size() + exclusions.size() + 2);
    const ListLine to = classifyListLine(again.at(0));
    FUZZ_CHECK(to.kind == ListLine::Kind::Destination);
    FUZZ_CHECK(destinationFrom(to.value) == destination);
    const ListLine count = classifyListLine(again.at(1));
    FUZZ_CHECK(count.kind == ListLine::Kind::Copies && copiesFrom(count.value) == copies);
    for (qsizetype i = 0; i < exclusions.size(); ++i) {
        const ListLine exclusion = classifyListLine(again.at(i + 2));
        FUZZ_CHECK(exclusion.kind == ListLine::Kind::Exclude && exclusion.value == exclusions.at(i));
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ListLine item = classifyListLine(again.at(i + 2 + exclusions.size()));
        FUZZ_CHECK(item.kind == ListLine::Kind::Item && item.text == items.at(i));
    }
    return 0;
}
