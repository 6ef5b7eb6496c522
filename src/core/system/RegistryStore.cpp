/*
 * Reads, sets and deletes text values in the key-value store, with rules of its own for empty
 * names and data. Before they touch a value or a subtree, the methods open the key or its parent
 * with createKey, so even a read can add keys to the store.
 */
#include "core/system/RegistryStore.h"

namespace harbex {

RegistryStore::RegistryStore(FileSystem& fs, const AppFolders& folders)
    : m_store(fs, KeyValueStore::defaultFile(folders))
{
}

QString RegistryStore::value(quint32 root, const QString& keyPath, const QString& name)
{
    if (keyPath.isEmpty())
        return {};
    if (m_store.createKey(root, keyPath) != reg::kSuccess)
        return {};
    qint64 size = 0;
    // The size includes the terminating zero byte, so an empty text has size 1 and a real one at
    // least 2.
    if (m_store.valueSize(root, keyPath, name, &size) != reg::kSuccess || size < 2)
        return {};
    QString data;
    if (m_store.readValue(root, keyPath, name, &data) != reg::kSuccess)
        return {};
    return data;
}

void RegistryStore::setValue(quint32 root, const QString& keyPath, const QString& name, const QString& data)
{
    if (keyPath.isEmpty())
        return;
    if (name.isEmpty() && data.isEmpty()) {
        deleteKey(root, keyPath);
        return;
    }
    if (m_store.createKey(root, keyPath) != reg::kSuccess)
        return;
    if (!data.isEmpty())
        m_store.writeValue(root, keyPath, name, data);
    else
        deleteValue(root, keyPath, name);
}

int RegistryStore::deleteKey(quint32 root, const QString& keyPath)
{
    // For "A\B\C" the parent is "A\B". A path without a separator names a top-level key, which is
    // left alone.
    const qsizetype cut = keyPath.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return reg::kSuccess;
    const QString parent = keyPath.left(cut);
    if (m_store.createKey(root, parent) != reg::kSuccess)
        return reg::kSuccess;
    return m_store.deleteKeyTree(root, keyPath);
}

int RegistryStore::deleteValue(quint32 root, const QString& keyPath, const QString& name)
{
    if (keyPath.isEmpty() || name.isEmpty())
        return reg::kBadKey;
    if (const int status = m_store.createKey(root, keyPath))
        return status;
    return m_store.deleteValue(root, keyPath, name);
}

} // namespace harbex
