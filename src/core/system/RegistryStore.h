#pragma once

#include "core/system/KeyValueStore.h"

#include <QString>

namespace harbex {

struct AppFolders;
class FileSystem;

// The registry operations of the program over the key-value store in the
// config folder. It holds nothing but the store's file, so making one where it
// is needed is the same as sharing one. Every value is kept as text.
class RegistryStore {
public:
    RegistryStore(FileSystem& fs, const AppFolders& folders);

    // The text of a value; empty for an empty key path, a missing key (which
    // is created), a missing or empty value, or a store that cannot be used.
    QString value(quint32 root, const QString& keyPath, const QString& name);
    // Sets a value, creating the key and its parents. Empty data deletes the
    // value instead (an empty value is never stored); an empty name with empty
    // data deletes the whole key tree. An empty key path does nothing. Store
    // failures are silent: nothing is written.
    void setValue(quint32 root, const QString& keyPath, const QString& name, const QString& data);

    // Deletes the last component of the path with everything under it, after
    // opening (creating) its parent; a path without "\" deletes nothing and
    // gives 0, so does a parent that cannot be opened. Otherwise the status
    // of the deletion.
    int deleteKey(quint32 root, const QString& keyPath);
    // 1010 for an empty key path or value name; otherwise opens (creates) the
    // key and deletes the value: 0, or 2 when there is no such value.
    int deleteValue(quint32 root, const QString& keyPath, const QString& name);

private:
    KeyValueStore m_store;
};

} // namespace harbex
