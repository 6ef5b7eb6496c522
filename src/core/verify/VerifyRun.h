#pragma once

#include "core/runtime/RunStatus.h"
#include "core/util/ExcludePatterns.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace harbex {

struct Context;
class CancelRequest;
class ProgressReport;

// What a verify is asked to do: check the stored copies of a list.
struct VerifyJob {
    QString listPath;
    QString destination; // until a "BackupTo:" line says otherwise
    bool quick = false;  // sizes and dates only, no reading of the files' bytes
};

struct VerifyResult {
    RunStatus status = RunStatus::Ok; // 1 for any difference, 2 for an unusable list or a missing destination
    QStringList differences;          // as reported, in order
    int items = 0;                    // items compared with their copy 1
    int filesRead = 0;                // files whose bytes were compared
    bool cancelled = false;
};

// Verifies the backups of a list: copy 1 of every item against the item as it
// is now (VerifyItems: every entry, its size and date, then its bytes), and
// each store the list uses (StoreCheck: comment files, leftovers, numbering,
// shared files). The list is read as a backup run reads it, so each item is
// looked for in the destination in force at its line.
//
// Nothing is written: each store is read under its lock (DestinationLock,
// leaving it as found), so a verify never reads a store that a backup run,
// a restore or a deletion is changing. Every difference goes to the report
// as a line; the closing line counts them. The job reads nothing but the
// file system and the cancel request, so it can run on any thread.
class VerifyRun {
    Q_DECLARE_TR_FUNCTIONS(VerifyRun)

public:
    VerifyRun(Context& ctx, ProgressReport& progress, CancelRequest& cancel);

    VerifyResult run(const VerifyJob& job);

private:
    struct Item {
        QString line;
        ExcludePatterns exclusions; // the "Exclude:" lines above it
    };
    struct Store {
        QString destination;
        QList<Item> items; // the list's item lines, in order
    };
    void difference(const QString& line);
    void verifyStore(const Store& store, bool quick);
    void verifyItem(const Item& listed, const QString& destination, bool quick, qint64 toleranceNs);

    Context& m_ctx;
    ProgressReport& m_progress;
    CancelRequest& m_cancel;
    VerifyResult m_result;
    bool m_leaveOutCaches = true; // the setting, read once per verify
};

} // namespace harbex
