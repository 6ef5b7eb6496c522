#pragma once

#include "core/util/Failure.h"

#include <QChar>
#include <QString>

namespace harbex {

class FileSystem;

// The layout of the backup store: every stored copy of an item is a plain
// file or folder in the destination, named
//   first name + "«" + slot + copy number + "»" + extension
// (report«0001».odt is copy 1 of report.odt from the first folder that had a
// report.odt). Copy 1 is the newest; numbers from kFirstSafetyCopy on are the
// safety copies a restore keeps. The slot tells apart items of the same name
// from different folders; each copy has a comment file beside it.
namespace store {

inline constexpr QChar kOpenMark = QChar(0x00AB);  // «
inline constexpr QChar kCloseMark = QChar(0x00BB); // »

inline constexpr int kAnyCopy = -1; // "??" in a search pattern
inline constexpr int kMaxSlot = 99; // slots have two digits
inline constexpr int kFirstSafetyCopy = 21;

// destination + "/" + first name + "«" + slot + number + "»" + extension,
// the name parts taken from the item's own name (a trailing "/" ignored).
// A copy number other than kAnyCopy or 1..99, or a slot outside 0..99, is
// refused with error 1000 and gives "".
Outcome<QString> copyPath(const QString& itemPath, int copyNumber, int slot, const QString& destination);
// The copy number: the two characters before the last "»"; 0 when there is no
// such number.
int copyNumberOf(const QString& name);
// The slot as text: the two characters 4 and 3 places before the last "»".
QString slotOf(const QString& name);
// The item's own name: before the first "«" and after the last "»"; "" when
// there is no "«", or no "»" after it.
QString itemNameOf(const QString& name);

// Whether a name has the form of a stored copy ("*«????»*") or holds the
// marks at all ("*«*»*").
bool isCopyName(const QString& name);
bool holdsCopyMarks(const QString& name);

// The location slot of an item in a destination: the first slot that records
// the item's folder (letter case counts) in the comment of its copy 1, or,
// while copy 1 is gone, of any of its other copies; otherwise the first slot
// where nothing of the name (not even a dangling link) is stored. A slot
// whose copy 1 was deleted still belongs to the folder its other copies
// record, so series of two folders never mix. Rules are searched like files
// and folders, by their folder.
// -1 when all 100 slots belong to other folders; -1 with the failure when a
// comment on the way could not be read (the slot cannot be told).
Outcome<int> slotFor(const FileSystem& fs, const QString& itemPath, const QString& destination);

// The slot as stored in the list's SP column: at least two digits.
QString slotText(int slot);

} // namespace store
} // namespace harbex
