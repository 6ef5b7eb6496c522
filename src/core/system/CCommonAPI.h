#pragma once

#include "core/system/KeyValueStore.h"

#include <QString>

namespace harbex {

struct Context;

// The program's wrapper around system services: the registry operations over
// the key-value store in the config folder, and the autostart entry. It holds
// nothing but the context, so making one where it is needed is the same as
// sharing one.
class CCommonAPI {
public:
    explicit CCommonAPI(Context& ctx);

    // The text of a value; empty for an empty key path, a missing key (which
    // is created), a missing or empty value, or a store that cannot be used.
    // The data is returned as text whatever the type says.
    QString RegValue(quint32 RegRootKey, const QString& sRegistryKey, const QString& sValueName,
                     quint32 RegDataType);
    // Sets a value, creating the key and its parents. Empty data deletes the
    // value instead (an empty value is never stored); an empty name with empty
    // data deletes the whole key tree. An empty key path does nothing. Store
    // failures are silent: nothing is written. Every value is kept as text.
    void setRegValue(quint32 RegRootKey, const QString& sRegistryKey, const QString& sValueName,
                     quint32 RegDataType, const QString& sValueData);

    // Deletes the last component of the path with everything under it, after
    // opening (creating) its parent; a path without "\" deletes nothing and
    // gives 0, so does a parent that cannot be opened. Otherwise the status
    // of the deletion.
    int RegDeleteKeyVB(quint32 RegRootKey, const QString& sRegistryKey);
    // 1010 for an empty key path or value name; otherwise opens (creates) the
    // key and deletes the value: 0, or 2 when there is no such value.
    int RegDeleteValue(quint32 RegRootKey, const QString& sRegistryKey, const QString& sValueName);

    // Whether the autostart entry named ApplicationName exists with a
    // non-empty command. sCommandLine is not used. A failed read shows the
    // error box and gives false.
    bool ApplicationSartup(const QString& ApplicationName, const QString& sCommandLine);
    // Writes the autostart entry with the command (an Exec command line,
    // arguments quoted as execQuoted does), or removes it when bStatup is
    // false or the command is empty. An empty name does nothing. A failure is
    // shown in the error box and gives false, so that the caller does not
    // record a state that was not reached.
    bool setApplicationSartup(const QString& ApplicationName, const QString& sCommandLine, bool bStatup);

private:
    Context& m_ctx;
    KeyValueStore m_store;
};

} // namespace harbex
