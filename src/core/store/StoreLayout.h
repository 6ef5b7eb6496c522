#pragma once

#include <QChar>
#include <QString>

namespace harbex {

struct Context;

// The marks around slot and copy number in a package name.
inline constexpr QChar kOpenMark = QChar(0x00AB);  // «
inline constexpr QChar kCloseMark = QChar(0x00BB); // »

inline constexpr int kAnyCopy = -1;  // "??" in a search pattern
inline constexpr int kMaxSlot = 99;  // slots have two digits
inline constexpr int kFirstSafetyCopy = 21;

// destination + "/" + first name + "«" + slot + number + "»" + extension,
// the name parts taken from the item's own name (a trailing "/" ignored).
// A copy number other than kAnyCopy or 1..99, or a slot outside 0..99, is
// refused with error 1000 (common error box), result "".
QString CFilePackageName(Context& ctx, const QString& itemPath, int copyNumber, int slot,
                         const QString& destination);
// The copy number: the two characters before the last "»"; 0 when there is no
// such number.
int CFileBackNumber(const QString& name);
// The slot as text: the two characters 4 and 3 places before the last "»".
QString CFileSP(const QString& name);
// The name without its marks: before the first "«" and after the last "»";
// "" when there is no "«", or no "»" after it.
QString CFileOrigin(const QString& name);

// Whether a name has the form of a package ("*«????»*") or holds the marks at
// all ("*«*»*").
bool isPackageName(const QString& name);
bool holdsPackageMarks(const QString& name);

// The location slot of an item in the destination sBackupTo: the first slot
// whose copy 1 records the item's folder (letter case counts), or the first
// one where nothing (not even a dangling link) holds the name. Rules are
// searched like files and folders, by their folder. The event pump gets a
// turn before each slot. -1 when all 100 slots belong to other folders.
int LocationID(Context& ctx, const QString& itemPath);

// The slot as stored in the list's SP column: at least two digits.
QString slotText(int slot);

} // namespace harbex
