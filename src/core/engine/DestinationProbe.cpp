#include "core/engine/DestinationProbe.h"

#include "core/engine/StoreChange.h"
#include "core/util/FileSystem.h"
#include "core/util/PathBytes.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>

namespace harbex {

namespace {

// The time the probe gives its file: an odd second with nanoseconds, which a
// destination with steps of 2 s, 1 s or 10 ms cannot hold as it is.
constexpr qint64 kProbeSec = 1'000'000'001;
constexpr qint32 kProbeNsec = 123'456'789;

// The steps a destination may keep its times in.
constexpr qint64 kTimeSteps[] = {1, 100, 1'000, 1'000'000, 10'000'000, 1'000'000'000, 2'000'000'000};

const QByteArray kProbeAttribute = QByteArrayLiteral("user.harbex.probe");
const QByteArray kAccessList = QByteArrayLiteral("system.posix_acl_access");

// A POSIX access control list as the kernel takes it in its extended
// attribute: a version, then entries of a tag, permissions and an id. This
// one names one user beside the owner, so that it is more than the
// permission bits and must be stored as a list.
QByteArray accessListFor(quint32 user)
{
    struct Entry {
        quint16 tag;
        quint16 perm;
        quint32 id;
    };
    constexpr quint32 kNone = 0xFFFFFFFFu;
    const Entry entries[] = {{0x01, 6, kNone}, {0x02, 4, user}, {0x04, 4, kNone}, {0x10, 4, kNone}, {0x20, 0, kNone}};
    QByteArray out;
    auto put32 = [&](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    };
    auto put16 = [&](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 2);
    };
    put32(2);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.perm);
        put32(e.id);
    }
    return out;
}

bool holds(const FileSystem& fs, const QString& path, const QByteArray& name)
{
    const FsResult<QList<ExtendedAttribute>> attributes = fs.extendedAttributes(path);
    for (const ExtendedAttribute& a : attributes.value) {
        if (a.name == name)
            return true;
    }
    return false;
}

// Whether a failure says that the file system cannot do what was asked.
bool cannotDo(const FsError& e)
{
    switch (e.code) {
    case EPERM:
    case EACCES:
    case EOPNOTSUPP:
    case ENOSYS:
    case EINVAL:
    case EXDEV:
    case EMLINK:
        return true;
    default:
        return false;
    }
}

qint64 timeStepOf(const EntryInfo& read)
{
    const qint64 seconds = read.mtimeSec - kProbeSec;
    if (std::llabs(seconds) > 2)
        return 0; // the time was not kept at all
    const qint64 off = std::llabs(seconds * 1'000'000'000 + (read.mtimeNsec - kProbeNsec));
    for (const qint64 step : kTimeSteps) {
        if (off < step)
            return step;
    }
    return 0;
}

QString stepText(qint64 step)
{
    if (step >= 1'000'000'000)
        return QCoreApplication::translate("DestinationProbe", "%1 s").arg(step / 1'000'000'000);
    if (step >= 1'000'000)
        return QCoreApplication::translate("DestinationProbe", "%1 ms").arg(step / 1'000'000);
    return QCoreApplication::translate("DestinationProbe", "%1 µs").arg(step / 1'000);
}

} // namespace

ProbeOutcome probeDestination(FileSystem& fs, const QString& folder)
{
    ProbeOutcome out;
    const QString file = joinPath(folder, leftover::freeName(fs, folder, leftover::kProbe));
    if (const FsError e = fs.writeFile(file, QByteArrayLiteral("probe"), false)) {
        out.failure = e;
        return out;
    }
    StoreTraits& t = out.traits;
    // A failure that says the file system cannot do it tells what it keeps;
    // any other (an I/O error) tells nothing, and the full traits stay.
    auto keeps = [](const FsError& e, bool readBack) { return e ? !cannotDo(e) : readBack; };

    if (const FsError e = fs.setModified(file, kProbeSec, kProbeNsec)) {
        t.timeStepNs = cannotDo(e) ? 0 : 1;
    } else {
        const EntryInfo read = fs.linkInfo(file);
        t.timeStepNs = timeStepOf(read);
        t.timesRoundUp = read.mtimeSec > kProbeSec || (read.mtimeSec == kProbeSec && read.mtimeNsec > kProbeNsec);
    }
    {
        const FsError e = fs.setPermissions(file, 0640);
        t.permissions = keeps(e, !e && fs.linkInfo(file).mode == 0640);
    }
    if (fs.givesFilesAway()) {
        const EntryInfo before = fs.linkInfo(file);
        const quint32 owner = before.owner == 1 ? 2 : 1;
        const quint32 group = before.group == 1 ? 2 : 1;
        const FsError e = fs.setOwner(file, owner, group);
        t.owners = keeps(e, !e && fs.linkInfo(file).owner == owner && fs.linkInfo(file).group == group);
    }
    {
        const FsError e = fs.setExtendedAttribute(file, kProbeAttribute, QByteArrayLiteral("1"));
        t.extendedAttributes = keeps(e, !e && holds(fs, file, kProbeAttribute));
    }
    {
        const FsError e = fs.setExtendedAttribute(file, kAccessList, accessListFor(fs.linkInfo(file).owner));
        t.accessLists = keeps(e, !e && holds(fs, file, kAccessList));
    }

    const QString link = file + QStringLiteral(".link");
    // Only a refusal of the file system says it has no hard links; another
    // failure leaves each copy to try.
    out.linkError = fs.linkFile(file, link);
    t.hardLinks = out.linkError ? !refusesHardLinks(out.linkError) : fs.linkInfo(file).links >= 2;
    fs.removeFile(link);
    const QString symlink = file + QStringLiteral(".symlink");
    {
        const FsError e = fs.makeLink(QByteArrayLiteral("probe"), symlink);
        t.symlinks = keeps(e, !e && fs.linkInfo(symlink).kind == EntryKind::Symlink);
    }
    fs.removeFile(symlink);
    fs.removeFile(file);
    return out;
}

QStringList lackingText(const StoreTraits& traits, bool givesFilesAway)
{
    QStringList out;
    if (!traits.hardLinks)
        out.append(QCoreApplication::translate("DestinationProbe", "hard links"));
    if (!traits.symlinks)
        out.append(QCoreApplication::translate("DestinationProbe", "symbolic links"));
    if (!traits.permissions)
        out.append(QCoreApplication::translate("DestinationProbe", "permissions"));
    if (givesFilesAway && !traits.owners)
        out.append(QCoreApplication::translate("DestinationProbe", "owners and groups"));
    if (!traits.extendedAttributes)
        out.append(QCoreApplication::translate("DestinationProbe", "extended attributes"));
    if (!traits.accessLists)
        out.append(QCoreApplication::translate("DestinationProbe", "access control lists"));
    if (traits.timeStepNs == 0)
        out.append(QCoreApplication::translate("DestinationProbe", "modification times"));
    else if (traits.timeStepNs > 1'000)
        out.append(QCoreApplication::translate("DestinationProbe", "modification times finer than %1")
                       .arg(stepText(traits.timeStepNs)));
    return out;
}

} // namespace harbex
