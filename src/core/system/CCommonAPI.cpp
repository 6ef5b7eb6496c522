/*
 * Offers registry-style calls over a KeyValueStore and reads or writes autostart entries by name.
 * The registry methods open a key by creating it, so even a read can add a missing key to the
 * store. Each step is a separate store call that works on the file anew. The autostart methods use
 * the free functions of Autostart.h directly and show failures in the error box, while the
 * registry methods show nothing.
 */
#include "core/system/CCommonAPI.h"

#include "core/runtime/Context.h"
#include "core/runtime/ErrorBox.h"
#include "core/system/Autostart.h"

#include <cerrno>

namespace harbex {

namespace {

const QString kClassName = QStringLiteral("CCommonAPI");
const QString kAutostartProcedure = QStringLiteral("ApplicationSartup");

} // namespace

CCommonAPI::CCommonAPI(Context& ctx)
    : m_ctx(ctx)
    , m_store(*ctx.fs, KeyValueStore::defaultFile(ctx.folders))
{
}

QString CCommonAPI::RegValue(quint32 RegRootKey, const QString& sRegistryKey, const QString& sValueName,
                             quint32 RegDataType)
{
    Q_UNUSED(RegDataType); // every value is text
    if (sRegistryKey.isEmpty())
        return {};
    // Creating an existing key changes nothing; a missing one is added with its parents, and the
    // read then ends at valueSize.
    if (m_store.createKey(RegRootKey, sRegistryKey) != reg::kSuccess)
        return {};
    qint64 size = 0;
    // The size counts one byte beyond the text, so an empty value has size 1 and "a" has 2. Below
    // 2 there is no data to fetch.
    if (m_store.valueSize(RegRootKey, sRegistryKey, sValueName, &size) != reg::kSuccess || size < 2)
        return {};
    QString data;
    if (m_store.readValue(RegRootKey, sRegistryKey, sValueName, &data) != reg::kSuccess)
        return {};
    return data;
}

void CCommonAPI::setRegValue(quint32 RegRootKey, const QString& sRegistryKey, const QString& sValueName,
                             quint32 RegDataType, const QString& sValueData)
{
    Q_UNUSED(RegDataType); // every value is kept as text
    if (sRegistryKey.isEmpty())
        return;
    // Tested before createKey, which would otherwise create the key only to have it deleted.
    if (sValueName.isEmpty() && sValueData.isEmpty()) {
        RegDeleteKeyVB(RegRootKey, sRegistryKey);
        return;
    }
    if (m_store.createKey(RegRootKey, sRegistryKey) != reg::kSuccess)
        return;
    // An empty name with data is allowed and stores a value under the empty name.
    if (!sValueData.isEmpty())
        m_store.writeValue(RegRootKey, sRegistryKey, sValueName, sValueData);
    else
        RegDeleteValue(RegRootKey, sRegistryKey, sValueName);
}

int CCommonAPI::RegDeleteKeyVB(quint32 RegRootKey, const QString& sRegistryKey)
{
    // "A\B" has the parent "A". A path with a single component has no parent here, so a key
    // directly under a root is left in place.
    const qsizetype cut = sRegistryKey.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return reg::kSuccess;
    const QString parent = sRegistryKey.left(cut);
    if (m_store.createKey(RegRootKey, parent) != reg::kSuccess)
        return reg::kSuccess;
    return m_store.deleteKeyTree(RegRootKey, sRegistryKey);
}

int CCommonAPI::RegDeleteValue(quint32 RegRootKey, const QString& sRegistryKey, const QString& sValueName)
{
    if (sRegistryKey.isEmpty() || sValueName.isEmpty())
        return reg::kBadKey;
    // Success is 0, so a nonzero status ends the call. The key stays created even when the value
    // turns out to be missing.
    if (const int status = m_store.createKey(RegRootKey, sRegistryKey))
        return status;
    return m_store.deleteValue(RegRootKey, sRegistryKey, sValueName);
}

bool CCommonAPI::ApplicationSartup(const QString& ApplicationName, const QString& sCommandLine)
{
    Q_UNUSED(sCommandLine);
    if (!isEntryName(ApplicationName))
        return false;
    const FsResult<QString> command = readAutostartCommand(*m_ctx.fs, m_ctx.folders, ApplicationName);
    if (!command.ok()) {
        showErrorBox(m_ctx, ErrorInfo::fromFs(command.error, 10, kAutostartProcedure, ErrorInfo::kClass,
                                              kClassName));
        return false;
    }
    return !command.value.trimmed().isEmpty();
}

bool CCommonAPI::setApplicationSartup(const QString& ApplicationName, const QString& sCommandLine,
                                      bool bStatup)
{
    // Switching off becomes an empty command, so the one test below covers both ways to remove the
    // entry.
    const QString command = bStatup ? sCommandLine : QString();
    if (ApplicationName.isEmpty())
        return true;
    if (!isEntryName(ApplicationName)) {
        showErrorBox(m_ctx, ErrorInfo{EINVAL, 20,
                                      QStringLiteral("The autostart entry name is not a plain file name"),
                                      kAutostartProcedure, ErrorInfo::kClass, kClassName});
        return false;
    }
    // No delay is passed, so the entry gets none. For the program's own entry,
    // Autostart::refreshDelay writes the settings' delay later.
    const FsError failure = command.isEmpty()
        ? removeAutostartEntry(*m_ctx.fs, m_ctx.folders, ApplicationName)
        : writeAutostartEntry(*m_ctx.fs, m_ctx.folders, ApplicationName, command);
    if (failure) {
        showErrorBox(m_ctx, ErrorInfo::fromFs(failure, 30, kAutostartProcedure, ErrorInfo::kClass, kClassName));
        return false;
    }
    return true;
}

} // namespace harbex
