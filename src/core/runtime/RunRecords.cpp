/*
 * Stores, for each backup list, when its runs completed or failed and since when its destination
 * has been missing, as one JSON file in the data folder. record and noteAlert only describe a
 * change; update does the work for both by loading all records, applying the change to the
 * matching one and writing the whole file back. read looks up a single record and takes no lock.
 * List paths are the keys and are compared exactly, so two spellings of one path are two records.
 */
#include "core/runtime/RunRecords.h"

#include "core/runtime/AppFolders.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

namespace harbex {

namespace {

constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;
constexpr int kLockWaitMs = 5000;

// Paths keep every byte: ASCII stands as it is, everything else (and '%')
// as %XX.
QString encodedPath(const QString& path)
{
    // The excluded characters are the printable ASCII signs except '%'. A '%' has to become %25,
    // or decoding would take a name such as "a%41" for "aA"; a byte 0xE9 is stored as %E9.
    return QString::fromLatin1(pathToBytes(path).toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~"));
}

QString decodedPath(const QString& text)
{
    return pathFromBytes(QByteArray::fromPercentEncoding(text.toLatin1()));
}

QString timeText(const QDateTime& t)
{
    // An invalid time is stored as an empty string, which timeFrom turns back into an invalid one,
    // so "never happened" survives the round trip. ISODate keeps whole seconds only.
    return t.isValid() ? t.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime timeFrom(const QJsonValue& v)
{
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

QJsonObject toJson(const QString& listPath, const RunRecord& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("list"), encodedPath(listPath));
    o.insert(QStringLiteral("lastComplete"), timeText(r.lastComplete));
    o.insert(QStringLiteral("lastFailure"), timeText(r.lastFailure));
    o.insert(QStringLiteral("destinationMissing"), r.destinationMissing);
    o.insert(QStringLiteral("missingSince"), timeText(r.missingSince));
    o.insert(QStringLiteral("firstRun"), timeText(r.firstRun));
    o.insert(QStringLiteral("lastAlert"), timeText(r.lastAlert));
    o.insert(QStringLiteral("destination"), encodedPath(r.destination));
    return o;
}

// A key that is absent or of another type gives an invalid time, false or an empty path, so an
// entry lacking some fields still loads.
RunRecord fromJson(const QJsonObject& o)
{
    RunRecord r;
    r.lastComplete = timeFrom(o.value(QStringLiteral("lastComplete")));
    r.lastFailure = timeFrom(o.value(QStringLiteral("lastFailure")));
    r.destinationMissing = o.value(QStringLiteral("destinationMissing")).toBool();
    r.missingSince = timeFrom(o.value(QStringLiteral("missingSince")));
    r.firstRun = timeFrom(o.value(QStringLiteral("firstRun")));
    r.lastAlert = timeFrom(o.value(QStringLiteral("lastAlert")));
    r.destination = decodedPath(o.value(QStringLiteral("destination")).toString());
    return r;
}

// The records of the file as list path -> record, in the file's order.
FsResult<QList<std::pair<QString, RunRecord>>> readAll(const FileSystem& fs, const QString& path)
{
    FsResult<QList<std::pair<QString, RunRecord>>> out;
    const FsResult<QByteArray> bytes = fs.readFile(path, kMaxRecordBytes);
    if (!bytes.ok()) {
        // No file yet is the normal state before the first run and gives an empty list without an
        // error; other read errors are passed on.
        if (bytes.error.code != ENOENT && bytes.error.code != ENOTDIR)
            out.error = bytes.error;
        return out;
    }
    // A file torn by hand or by a full disk before it was renamed in holds
    // nothing usable; the records start again rather than fail every run.
    const QJsonArray lists = QJsonDocument::fromJson(bytes.value).object().value(QStringLiteral("lists")).toArray();
    for (const QJsonValue& v : lists) {
        const QJsonObject o = v.toObject();
        out.value.append({decodedPath(o.value(QStringLiteral("list")).toString()), fromJson(o)});
    }
    return out;
}

// Makes the folder and the ones above it that are missing.
FsError makeFolders(FileSystem& fs, const QString& folder)
{
    if (folder.isEmpty() || fs.info(folder).isFolder())
        return {};
    const qsizetype cut = folder.lastIndexOf(kSep);
    if (cut > 0) {
        if (const FsError e = makeFolders(fs, folder.left(cut)))
            return e;
    }
    const FsError e = fs.makeFolder(folder);
    return e.code == EEXIST ? FsError{} : e;
}

} // namespace

RunRecords::RunRecords(FileSystem& fs, const AppFolders& folders)
    : m_fs(fs),
      m_path(joinPath(folders.dataDir, QStringLiteral("run-records.json")))
{
}

Outcome<std::optional<RunRecord>> RunRecords::read(const QString& listPath) const
{
    const auto all = readAll(m_fs, m_path);
    if (!all.ok())
        return {std::nullopt, Failure::at(ErrorSite::RunRecords, 10, all.error)};
    for (const auto& [list, record] : all.value) {
        if (list == listPath)
            return {record, {}};
    }
    // A list without a record is no failure: the caller gets an empty optional and an empty
    // Failure, and must tell this from the read error above.
    return {std::nullopt, {}};
}

Failure RunRecords::update(const QString& listPath, const std::function<void(RunRecord&)>& change)
{
    // Two runs ending at once would otherwise lose one of their records;
    // should the lock not come, the record is written all the same.
    if (const FsError e = makeFolders(m_fs, m_path.left(m_path.lastIndexOf(kSep))))
        return Failure::at(ErrorSite::RunRecords, 15, e);
    // The lock file lies beside the records, so the folder has to exist first. The reading comes
    // after the lock, because records read earlier could miss what another run has just written
    // and would then overwrite it.
    const auto lock = m_fs.lockExclusive(m_path + QStringLiteral(".lock"), kLockWaitMs);
    auto all = readAll(m_fs, m_path);
    if (!all.ok())
        return Failure::at(ErrorSite::RunRecords, 20, all.error);
    bool found = false;
    for (auto& [list, record] : all.value) {
        if (list == listPath) {
            change(record);
            found = true;
        }
    }
    // The first change for a list starts from a default record, added at the end so that the
    // others keep their order.
    if (!found) {
        RunRecord record;
        change(record);
        all.value.append({listPath, record});
    }
    QJsonArray lists;
    for (const auto& [list, record] : all.value)
        lists.append(toJson(list, record));
    QJsonObject root;
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("lists"), lists);
    if (const FsError e = m_fs.writeFile(m_path, QJsonDocument(root).toJson(), true))
        return Failure::at(ErrorSite::RunRecords, 30, e);
    return {};
}

Failure RunRecords::record(const QString& listPath, const RunEnd& end)
{
    // The callback runs before update returns, so capturing end by reference is sound.
    return update(listPath, [&](RunRecord& r) {
        const QDateTime at = end.at.toUTC();
        if (!r.firstRun.isValid())
            r.firstRun = at;
        // Set whatever the status, so the record names the destination of the latest run.
        r.destination = end.destination;
        if (end.status == RunStatus::Ok) {
            r.lastComplete = at;
            r.missingSince = QDateTime();
            return;
        }
        r.lastFailure = at;
        r.destinationMissing = end.destinationMissing;
        // missingSince marks the start of an unbroken stretch: if runs on Monday and Tuesday both
        // miss the destination it stays at Monday, a Wednesday run that fails with the destination
        // present clears it, and a miss on Thursday starts again from Thursday.
        if (!end.destinationMissing)
            r.missingSince = QDateTime(); // it was there this time
        else if (!r.missingSince.isValid())
            r.missingSince = at;
    });
}

Failure RunRecords::noteAlert(const QString& listPath, const QDateTime& at)
{
    // For a list without a record this creates one holding just the alert time; firstRun is left
    // for record to fill in.
    return update(listPath, [&](RunRecord& r) { r.lastAlert = at.toUTC(); });
}

} // namespace harbex
