/*
 * Keeps a small registry of roots, keys and values in one JSON file. An operation goes through
 * begin, which checks the root and the path and loads the whole file into a Tree; changes are made
 * in that tree and save writes it back whole. Nothing is cached between calls, so the file is the
 * only shared state. Names match without regard to letter case but keep the spelling they were
 * first stored with. When loading fails the operation stops before save, so a file that could not
 * be understood is not overwritten.
 */
#include "core/system/KeyValueStore.h"

#include "core/BuildInfo.h"
#include "core/runtime/AppFolders.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cerrno>
#include <vector>

namespace harbex {

namespace {

const QString kFormatKey = QStringLiteral("format");
const QString kFormatName = QStringLiteral("Harbex key-value store");
const QString kVersionKey = QStringLiteral("version");
constexpr int kVersion = 1;
const QString kRootsKey = QStringLiteral("roots");
const QString kKeysKey = QStringLiteral("keys");
const QString kValuesKey = QStringLiteral("values");

// A store larger than this is not one of ours.
constexpr qint64 kMaxStoreBytes = 16 * 1024 * 1024;

constexpr int kRootCount = 3;
// The order matters: rootIndex gives the position in this table, and the names are the member
// names in the file.
const QString kRootNames[kRootCount] = {
    QStringLiteral("HKEY_CLASSES_ROOT"),
    QStringLiteral("HKEY_CURRENT_USER"),
    QStringLiteral("HKEY_LOCAL_MACHINE"),
};

struct Value {
    QString name;
    QString data;
};

// A key owns its subkeys by value, so erasing it removes everything below it. Adding to or erasing
// from a vector can invalidate pointers to its elements.
struct Key {
    QString name;
    std::vector<Value> values;
    std::vector<Key> subkeys;
};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int rootIndex(quint32 root)
{
    // The root numbers are consecutive: kClassesRoot + 1 gives index 1, HKEY_CURRENT_USER.
    if (root < kClassesRoot || root >= kClassesRoot + kRootCount)
        return -1;
    return int(root - kClassesRoot);
}

// The components of a key path; false when one of them is empty. The empty
// path has no components: it names the root.
bool splitKeyPath(const QString& keyPath, QStringList* parts)
{
    parts->clear();
    // Splitting an empty text would give one empty component, and the root would be refused as a
    // bad path.
    if (keyPath.isEmpty())
        return true;
    *parts = keyPath.split(QLatin1Char('\\'));
    // This refuses a "\" at the start, at the end or doubled: "A\" splits into "A" and an empty
    // text.
    for (const QString& p : *parts) {
        if (p.isEmpty())
            return false;
    }
    return true;
}

Key* findSubkey(Key& key, const QString& name)
{
    for (Key& k : key.subkeys) {
        if (sameName(k.name, name))
            return &k;
    }
    return nullptr;
}

Key* findKey(Key& root, const QStringList& parts)
{
    // Without components the loop does not run and the root itself is the result.
    Key* key = &root;
    for (const QString& p : parts) {
        key = findSubkey(*key, p);
        if (!key)
            return nullptr;
    }
    return key;
}

Value* findValue(Key& key, const QString& name)
{
    for (Value& v : key.values) {
        if (sameName(v.name, name))
            return &v;
    }
    return nullptr;
}

QJsonObject keyToJson(const Key& key)
{
    QJsonObject out;
    // Empty parts are left out. A key with neither subkeys nor values becomes {} and so still
    // exists after loading.
    if (!key.subkeys.empty()) {
        QJsonObject subkeys;
        for (const Key& k : key.subkeys)
            subkeys.insert(k.name, keyToJson(k));
        out.insert(kKeysKey, subkeys);
    }
    if (!key.values.empty()) {
        QJsonObject values;
        for (const Value& v : key.values)
            values.insert(v.name, v.data);
        out.insert(kValuesKey, values);
    }
    return out;
}

// false when the JSON is not a key as keyToJson writes it (names that differ
// only in letter case included, which keyToJson never writes).
bool keyFromJson(const QJsonValue& json, Key* key)
{
    if (!json.isObject())
        return false;
    const QJsonObject obj = json.toObject();
    // An unknown member fails the load instead of being skipped, because the next save writes only
    // what the tree holds and would drop it.
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it) {
        if (it.key() != kKeysKey && it.key() != kValuesKey)
            return false;
    }
    const QJsonValue subkeys = obj.value(kKeysKey);
    if (!subkeys.isUndefined()) {
        if (!subkeys.isObject())
            return false;
        const QJsonObject s = subkeys.toObject();
        for (auto it = s.constBegin(); it != s.constEnd(); ++it) {
            // A path could never reach a subkey with an empty name or a "\" in it. The search
            // among the subkeys read so far finds names that differ only in case.
            if (it.key().isEmpty() || it.key().contains(QLatin1Char('\\')) || findSubkey(*key, it.key()))
                return false;
            Key child;
            child.name = it.key();
            if (!keyFromJson(it.value(), &child))
                return false;
            key->subkeys.push_back(std::move(child));
        }
    }
    const QJsonValue values = obj.value(kValuesKey);
    if (!values.isUndefined()) {
        if (!values.isObject())
            return false;
        const QJsonObject v = values.toObject();
        for (auto it = v.constBegin(); it != v.constEnd(); ++it) {
            // Value names may be empty, unlike key names, but the data must be text.
            if (!it.value().isString() || findValue(*key, it.key()))
                return false;
            key->values.push_back(Value{it.key(), it.value().toString()});
        }
    }
    return true;
}

} // namespace

struct KeyValueStore::Tree {
    Key roots[kRootCount];
    // The number must have passed begin first: rootIndex gives -1 for an unknown root, which would
    // index outside the array.
    Key& root(quint32 number) { return roots[rootIndex(number)]; }
};

int KeyValueStore::begin(quint32 root, const QString& keyPath, Tree* tree, QStringList* parts) const
{
    // Root and path are checked before the file is touched, so bad arguments are reported even
    // when the store cannot be read.
    if (rootIndex(root) < 0)
        return reg::kInvalidHandle;
    if (!splitKeyPath(keyPath, parts))
        return reg::kBadPathname;
    return load(tree);
}

KeyValueStore::KeyValueStore(FileSystem& fs, QString file) : m_fs(fs), m_file(std::move(file))
{
}

QString KeyValueStore::defaultFile(const AppFolders& folders)
{
    // The store file lies in a folder named after the company inside the config folder.
    return joinPath(joinPath(folders.configHome, QString::fromUtf8(BuildInfo::companyName)),
                    QStringLiteral("registry"));
}

int KeyValueStore::load(Tree* tree) const
{
    // The one extra byte tells a file of exactly the limit, which is accepted, from a larger one.
    const FsResult<QByteArray> read = m_fs.readFile(m_file, kMaxStoreBytes + 1);
    // No file yet means an empty store; other read errors must not pass for one, or the next save
    // would replace the existing data.
    if (!read.ok())
        return read.error.code == ENOENT ? reg::kSuccess : reg::kIoFailed;
    if (read.value.size() > kMaxStoreBytes)
        return reg::kBadDb;
    // An empty or blank file also counts as an empty store, although it is not valid JSON.
    if (read.value.trimmed().isEmpty())
        return reg::kSuccess;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(read.value, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return reg::kBadDb;
    const QJsonObject top = doc.object();
    // A missing or non-numeric version reads as -1 and is refused like a different version.
    if (top.value(kFormatKey).toString() != kFormatName || top.value(kVersionKey).toInt(-1) != kVersion)
        return reg::kBadDb;
    const QJsonValue roots = top.value(kRootsKey);
    if (roots.isUndefined())
        return reg::kSuccess;
    if (!roots.isObject())
        return reg::kBadDb;
    const QJsonObject r = roots.toObject();
    for (auto it = r.constBegin(); it != r.constEnd(); ++it) {
        int index = -1;
        for (int i = 0; i < kRootCount; ++i) {
            if (it.key() == kRootNames[i])
                index = i;
        }
        // One unknown root or bad key refuses the whole file. The tree may be partly filled by
        // then, so callers must not use it after a failure.
        if (index < 0 || !keyFromJson(it.value(), &tree->roots[index]))
            return reg::kBadDb;
    }
    return reg::kSuccess;
}

int KeyValueStore::save(const Tree& tree)
{
    QJsonObject roots;
    for (int i = 0; i < kRootCount; ++i) {
        const Key& root = tree.roots[i];
        // Roots without content are left out, which load reads back as empty.
        if (!root.subkeys.empty() || !root.values.empty())
            roots.insert(kRootNames[i], keyToJson(root));
    }
    QJsonObject top;
    top.insert(kFormatKey, kFormatName);
    top.insert(kVersionKey, kVersion);
    top.insert(kRootsKey, roots);
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);

    const qsizetype cut = m_file.lastIndexOf(kSep);
    // The folder is made first, as it may be missing at the first save. A bare file name, or a
    // file directly under "/", has no folder to make.
    if (cut > 0 && makeFolderPath(m_fs, m_file.left(cut)))
        return reg::kIoFailed;
    if (m_fs.writeFile(m_file, bytes, true))
        return reg::kIoFailed;
    return reg::kSuccess;
}

int KeyValueStore::createKey(quint32 root, const QString& keyPath)
{
    Tree tree;
    QStringList parts;
    if (const int status = begin(root, keyPath, &tree, &parts))
        return status;
    Key* key = &tree.root(root);
    bool created = false;
    for (const QString& p : parts) {
        Key* child = findSubkey(*key, p);
        // With "A" present, "A\B" adds only B. The pointer is taken after push_back, which may
        // move the siblings; key itself lies in the vector one level up and does not move.
        if (!child) {
            key->subkeys.push_back(Key{p, {}, {}});
            child = &key->subkeys.back();
            created = true;
        }
        key = child;
    }
    // An existing path costs no write, which matters because CCommonAPI calls this before its
    // reads too.
    return created ? save(tree) : reg::kSuccess;
}

int KeyValueStore::openKey(quint32 root, const QString& keyPath) const
{
    Tree tree;
    QStringList parts;
    if (const int status = begin(root, keyPath, &tree, &parts))
        return status;
    return findKey(tree.root(root), parts) ? reg::kSuccess : reg::kFileNotFound;
}

int KeyValueStore::valueSize(quint32 root, const QString& keyPath, const QString& name, qint64* bytes) const
{
    QString data;
    const int status = readValue(root, keyPath, name, &data);
    // The size is that of the text as bytes plus one, so "abc" gives 4 and an empty value 1. On
    // failure *bytes is left untouched.
    if (status == reg::kSuccess)
        *bytes = pathToBytes(data).size() + 1;
    return status;
}

int KeyValueStore::readValue(quint32 root, const QString& keyPath, const QString& name, QString* data) const
{
    Tree tree;
    QStringList parts;
    if (const int status = begin(root, keyPath, &tree, &parts))
        return status;
    Key* key = findKey(tree.root(root), parts);
    const Value* value = key ? findValue(*key, name) : nullptr;
    // A missing key and a missing value give the same status, and *data is left as it was.
    if (!value)
        return reg::kFileNotFound;
    *data = value->data;
    return reg::kSuccess;
}

int KeyValueStore::writeValue(quint32 root, const QString& keyPath, const QString& name, const QString& data)
{
    Tree tree;
    QStringList parts;
    if (const int status = begin(root, keyPath, &tree, &parts))
        return status;
    Key* key = findKey(tree.root(root), parts);
    // Unlike createKey this adds no keys; the caller creates the key first.
    if (!key)
        return reg::kFileNotFound;
    // An existing value keeps its stored name and only the data changes, so no second name
    // differing in case can arise.
    if (Value* value = findValue(*key, name))
        value->data = data;
    else
        key->values.push_back(Value{name, data});
    return save(tree);
}

int KeyValueStore::deleteValue(quint32 root, const QString& keyPath, const QString& name)
{
    Tree tree;
    QStringList parts;
    if (const int status = begin(root, keyPath, &tree, &parts))
        return status;
    Key* key = findKey(tree.root(root), parts);
    if (!key)
        return reg::kFileNotFound;
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
        if (sameName(it->name, name)) {
            // Erasing invalidates the iterator, so the loop must end here. The key stays, even
            // without values.
            key->values.erase(it);
            return save(tree);
        }
    }
    return reg::kFileNotFound;
}

int KeyValueStore::deleteKeyTree(quint32 root, const QString& keyPath)
{
    Tree tree;
    QStringList parts;
    if (const int status = begin(root, keyPath, &tree, &parts))
        return status;
    // An empty path names the root, which cannot be deleted.
    if (parts.isEmpty())
        return reg::kBadKey;
    // The parent is looked up because the key has to be erased from its parent's list.
    const QString last = parts.takeLast();
    Key* parent = findKey(tree.root(root), parts);
    if (!parent)
        return reg::kFileNotFound;
    for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
        if (sameName(it->name, last)) {
            parent->subkeys.erase(it);
            return save(tree);
        }
    }
    return reg::kFileNotFound;
}

// Creates a folder with its missing parents, working up until an existing folder is found and then
// making them from the top down. For "/a/b/c" with "/a" present it makes "/a/b", then "/a/b/c".
FsError makeFolderPath(FileSystem& fs, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const EntryInfo info = fs.info(folder);
    if (info.isFolder())
        return {};
    // Something other than a folder stands in the way, and nothing can be made below it.
    if (info.exists())
        return FsError::fromErrno(ENOTDIR);
    const qsizetype cut = folder.lastIndexOf(kSep);
    if (cut > 0) {
        if (const FsError e = makeFolderPath(fs, folder.left(cut)))
            return e;
    }
    const FsError e = fs.makeFolder(folder);
    // Another process may have made the folder since the check above; that counts as success.
    if (e && e.code == EEXIST && fs.info(folder).isFolder())
        return {};
    return e;
}

} // namespace harbex
