#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace harbex {

class CancelRequest;
class FileSystem;

// Checks that a store is in order as the backup runs leave it: every stored
// copy has its comment file, nothing is left of a job that ended (the
// temporary names of the store), the copies of each item are numbered 1, 2,
// 3 … without a gap, and the files that copy 2 of a folder shares with its
// copy 1 are still one file (the same inode).
class StoreCheck {
    Q_DECLARE_TR_FUNCTIONS(StoreCheck)

public:
    struct Result {
        QStringList differences;
        QStringList notes; // worth saying, not a fault of the store
        bool cancelled = false;
    };

    StoreCheck(const FileSystem& fs, const CancelRequest& cancel) : m_fs(fs), m_cancel(cancel) {}

    Result check(const QString& store);

private:
    // Files of copy 2 equal to those of copy 1 in size, time, mode and
    // owner: how many are the same file, and the ones that are not.
    void compareSharing(const QString& first, const QString& second, int& shared, QStringList& unshared);

    const FileSystem& m_fs;
    const CancelRequest& m_cancel;
};

} // namespace harbex
