#pragma once

// Stores built in code for the restore tests: copies and comment files
// written the way backup runs write them, older layouts included.

#include "TestContext.h"
#include "TestDir.h"

#include "core/restore/StoredItems.h"
#include "core/store/CommentFile.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace harbex::test {

inline QDateTime day(int d, int hour = 12)
{
    return makeDate(2024, 3, d, hour, 0, 0);
}

class StoreBuilder {
public:
    StoreBuilder(TestContext& t, TestDir& dir) : m_t(t), m_dir(dir) {}

    QString store() const { return m_t.list.destination; }
    QString inStore(const QString& name) const { return store() + QLatin1Char('/') + name; }

    // A file copy with its own date and, unless recorded is nullopt, a
    // comment recording that date and folder.
    QString fileCopy(const QString& name, const QByteArray& content, const QDateTime& date,
                     const std::optional<QString>& recorded)
    {
        const QString path = m_dir.file(inStore(name), content, date);
        if (recorded)
            comment(name, date, *recorded);
        return path;
    }

    // A folder copy holding the files given as relative path -> content.
    QString folderCopy(const QString& name, const QList<std::pair<QString, QByteArray>>& files, const QDateTime& date,
                       const std::optional<QString>& recorded)
    {
        const QString path = m_dir.folder(inStore(name));
        for (const auto& [rel, content] : files)
            m_dir.file(path + QLatin1Char('/') + rel, content, date);
        m_dir.touch(path, date);
        if (recorded)
            comment(name, date, *recorded);
        return path;
    }

    void comment(const QString& name, const QDateTime& date, const QString& recorded)
    {
        ASSERT_FALSE(store::writeComment(m_t.fs, inStore(name), store::commentLine(date, recorded)));
    }

    // The names in the store, sorted; the lock file that keeps jobs on the
    // store apart is no part of it.
    QStringList names() const
    {
        QStringList list =
            QDir(store()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        list.removeAll(QStringLiteral(".harbex-lock"));
        list.sort();
        return list;
    }

    QList<restore::StoredItem> items() const
    {
        const Outcome<QList<restore::StoredItem>> listed = restore::listStoredItems(m_t.fs, store());
        EXPECT_FALSE(listed.failure) << listed.failure.error.text.toStdString();
        return listed.value;
    }

    QList<restore::StoredCopy> copies(const restore::StoredItem& item) const
    {
        const Outcome<QList<restore::StoredCopy>> listed = restore::listCopies(m_t.fs, store(), item);
        EXPECT_FALSE(listed.failure) << listed.failure.error.text.toStdString();
        return listed.value;
    }

    static QStringList keys(const QList<restore::StoredCopy>& copies)
    {
        QStringList out;
        for (const restore::StoredCopy& c : copies)
            out.append(c.key);
        return out;
    }

private:
    TestContext& m_t;
    TestDir& m_dir;
};

// A store of a test's own, with the documents folder its copies come from
// and the two lists of the restore view as last listed.
class StoreFixture : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    StoreBuilder store{t, src};
    QString docs = src.folder("docs");
    QList<restore::StoredItem> items;
    QList<restore::StoredCopy> copies;

    // Lists the store as the window does: every item, and the copies of the
    // one at the row given (none when the store holds no item).
    void list(int item = 0)
    {
        items = store.items();
        copies = items.isEmpty() ? QList<restore::StoredCopy>{} : store.copies(items.at(item));
    }
    // The listed copy of the key ("N02"), or null.
    const restore::StoredCopy* copyOf(const QString& key) const
    {
        for (const restore::StoredCopy& c : copies) {
            if (c.key == key)
                return &c;
        }
        return nullptr;
    }
};

} // namespace harbex::test
