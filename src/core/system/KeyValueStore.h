#pragma once

#include "core/util/FsError.h"

#include <QString>
#include <QStringList>

namespace harbex {

class FileSystem;
struct AppFolders;

// The root keys, by their system numbers.
inline constexpr quint32 kClassesRoot = 0x80000000u;
inline constexpr quint32 kCurrentUser = 0x80000001u;
inline constexpr quint32 kLocalMachine = 0x80000002u;

// Status codes of the store, numbered as the system's registry codes.
namespace reg {
inline constexpr int kSuccess = 0;
inline constexpr int kFileNotFound = 2;  // no such key or value
inline constexpr int kInvalidHandle = 6; // not one of the three root keys
inline constexpr int kBadPathname = 161; // a key path with an empty component
inline constexpr int kBadDb = 1009;      // the store file is not a store (left as it is)
inline constexpr int kBadKey = 1010;     // an empty key path or value name where one is needed
inline constexpr int kIoFailed = 1016;   // the store file cannot be read or written
} // namespace reg

// A small hierarchical key-value store: under each root key a tree of keys,
// each key holding text values by name (the empty name is the key's default
// value). Key paths are relative to the root, with "\" between components.
// Key and value names compare ignoring letter case and keep the case they
// were created with.
//
// Everything lives in one file, read afresh by every operation and written
// back atomically by every change, so two stores on the same file see each
// other's work. The file is JSON:
//   {"format": "Harbex key-value store", "version": 1,
//    "roots": {"HKEY_LOCAL_MACHINE": {"keys": {"SOFTWARE": {"keys": {...},
//                                                           "values": {"": "text"}}}}}}
// "keys" and "values" are left out where empty. A missing file is an empty
// store; a file that cannot be read gives kIoFailed, one that is not a store
// gives kBadDb, and neither is ever overwritten by a change.
class KeyValueStore {
public:
    KeyValueStore(FileSystem& fs, QString file);

    // $XDG_CONFIG_HOME/<company>/registry
    static QString defaultFile(const AppFolders& folders);
    const QString& file() const { return m_file; }

    // Opens the key, creating it and its missing parents (and saving them).
    // The empty path is the root itself.
    int createKey(quint32 root, const QString& keyPath);
    // Whether the key exists (kFileNotFound when not); creates nothing.
    int openKey(quint32 root, const QString& keyPath) const;
    // The size of a value's data in bytes, terminating zero byte included, so
    // that an empty text has size 1.
    int valueSize(quint32 root, const QString& keyPath, const QString& name, qint64* bytes) const;
    int readValue(quint32 root, const QString& keyPath, const QString& name, QString* data) const;
    // The key must exist (kFileNotFound otherwise).
    int writeValue(quint32 root, const QString& keyPath, const QString& name, const QString& data);
    int deleteValue(quint32 root, const QString& keyPath, const QString& name);
    // Deletes the key with all its subkeys and values. A root cannot be deleted.
    int deleteKeyTree(quint32 root, const QString& keyPath);

private:
    struct Tree;
    // Checks the root and the path, splits the path and loads the store.
    int begin(quint32 root, const QString& keyPath, Tree* tree, QStringList* parts) const;
    int load(Tree* tree) const;
    int save(const Tree& tree);

    FileSystem& m_fs;
    QString m_file;
};

// Creates the folder and any missing parents through the file-system service.
FsError makeFolderPath(FileSystem& fs, const QString& folder);

} // namespace harbex
