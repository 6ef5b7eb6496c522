/*
 * Tests RegistryStore, which keeps registry-like roots, backslash-separated keys and named text
 * values in one file, and the KeyValueStore that reads the same file. The fixture changes and
 * reads values through api, then opens a second store on the file to see what was really saved.
 * Deletions and the lower store answer with reg status codes, while a read through api that finds
 * nothing gives empty text. Faults are injected through tc.fs.failWhen, which stays in force until
 * a test resets it.
 */
#include "TestContext.h"
#include "core/BuildInfo.h"
#include "core/system/KeyValueStore.h"
#include "core/system/RegistryStore.h"
#include "core/util/PathBytes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace harbex {
namespace {

const QString kRun = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

// A file that cannot be opened gives the same empty result as an empty one. It reads with QFile
// and not through tc.fs, so failWhen has no effect on it.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RegistryTest : public ::testing::Test {
protected:
    test::TestContext tc;
    // Built from members of tc, so it has to be declared after it.
    RegistryStore api{tc.fs, tc.ctx.folders};

    QString storeFile() const { return KeyValueStore::defaultFile(tc.ctx.folders); }
    // Puts raw bytes where the store expects its file, without going through the store. A failing
    // ASSERT here leaves this helper but not the test that called it.
    void putStoreFile(const QByteArray& bytes)
    {
        const QString file = storeFile();
        ASSERT_FALSE(makeFolderPath(tc.fs, file.left(file.lastIndexOf(QLatin1Char('/')))));
        ASSERT_FALSE(tc.fs.writeFile(file, bytes, false));
    }
    // A store of its own on the same file: sees only what was saved.
    KeyValueStore freshStore() { return KeyValueStore(tc.fs, storeFile()); }
    // Gives no status to the caller, so a test notices a refused write by reading the value back
    // or by looking at the file.
    void set(const QString& key, const QString& name, const QString& data)
    {
        api.setValue(kLocalMachine, key, name, data);
    }
    QString get(const QString& key, const QString& name) { return api.value(kLocalMachine, key, name); }
};

TEST_F(RegistryTest, StoreFileLiesInTheCompanyFolderOfTheConfigHome)
{
    set(kRun, QStringLiteral("harbex"), QStringLiteral("x"));
    EXPECT_EQ(storeFile(),
              tc.ctx.folders.configHome + QLatin1Char('/') + QString::fromUtf8(BuildInfo::companyName)
                  + QStringLiteral("/registry"));
    EXPECT_TRUE(QFile::exists(storeFile()));
}

TEST_F(RegistryTest, ValuesSurviveANewInstanceExactly)
{
    // One value each for quotes with a blank, text outside Latin, bytes that are not UTF-8, and
    // control characters with quotes and a backslash. Each has to survive being written to the
    // file and read again.
    const QString values[] = {
        QStringLiteral("\"/usr/bin/harbex\" /S"),
        QStringLiteral("هاربكس"),
        pathFromBytes(QByteArray("/data/\xff\xfe-not-utf8")),
        QStringLiteral("line\nbreak\ttab \"quoted\" back\\slash"),
    };
    int i = 0;
    for (const QString& v : values)
        set(kRun, QStringLiteral("v%1").arg(i++), v);
    // Counting starts again so that the names v0 to v3 meet the same values as in the writing
    // loop.
    i = 0;
    for (const QString& v : values) {
        const QString name = QStringLiteral("v%1").arg(i++);
        // A new RegistryStore for each value has nothing in memory from the writes, so the answer
        // has to come from the file.
        EXPECT_EQ(RegistryStore(tc.fs, tc.ctx.folders).value(kLocalMachine, kRun, name), v) << name.toStdString();
        QString raw;
        ASSERT_EQ(freshStore().readValue(kLocalMachine, kRun, name, &raw), reg::kSuccess);
        // Compared as path bytes too, since a path with 0xff 0xfe in it must lead to the same file
        // after a round trip.
        EXPECT_EQ(pathToBytes(raw), pathToBytes(v));
    }
}

TEST_F(RegistryTest, RootsAreSeparate)
{
    set(kRun, QStringLiteral("harbex"), QStringLiteral("machine"));
    // The same key and name were written under kLocalMachine, so a store that dropped the root
    // from its lookup would find "machine" here.
    EXPECT_EQ(api.value(kCurrentUser, kRun, QStringLiteral("harbex")), QString());
    EXPECT_EQ(api.value(kClassesRoot, kRun, QStringLiteral("harbex")), QString());
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QStringLiteral("machine"));
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirOwn)
{
    set(QStringLiteral("Software\\Harbex"), QStringLiteral("LastList"), QStringLiteral("a"));
    EXPECT_EQ(get(QStringLiteral("SOFTWARE\\harbex"), QStringLiteral("lastlist")), QStringLiteral("a"));
    set(QStringLiteral("software\\HARBEX"), QStringLiteral("LASTLIST"), QStringLiteral("b"));
    EXPECT_EQ(get(QStringLiteral("Software\\Harbex"), QStringLiteral("LastList")), QStringLiteral("b"));
    // The first write decides the spelling in the file: the later write to "LASTLIST" changed the
    // data to "b" but left the name as "LastList".
    const QByteArray file = fileBytes(storeFile());
    EXPECT_TRUE(file.contains("\"Software\"")) << file.constData();
    EXPECT_TRUE(file.contains("\"LastList\"")) << file.constData();
    EXPECT_FALSE(file.contains("\"LASTLIST\"")) << file.constData();
}

// An empty name with data is an ordinary value beside the named ones. It takes an empty name and
// empty data together to delete the key.
TEST_F(RegistryTest, EmptyNameHoldsTheDefaultValue)
{
    set(QStringLiteral("A\\B"), QString(), QStringLiteral("default"));
    set(QStringLiteral("A\\B"), QStringLiteral("named"), QStringLiteral("other"));
    EXPECT_EQ(get(QStringLiteral("A\\B"), QString()), QStringLiteral("default"));
    EXPECT_EQ(get(QStringLiteral("A\\B"), QStringLiteral("named")), QStringLiteral("other"));
}

TEST_F(RegistryTest, EmptyNameAndDataDeleteTheWholeKeyTree)
{
    set(QStringLiteral("A\\B"), QString(), QStringLiteral("default"));
    set(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("1"));
    set(QStringLiteral("A\\B\\C"), QStringLiteral("y"), QStringLiteral("2"));
    set(QStringLiteral("A\\Sibling"), QStringLiteral("z"), QStringLiteral("3"));

    set(QStringLiteral("A\\B"), QString(), QString());

    // The keys are looked up before the get calls below, because a read through api creates a
    // missing key (see EmptyReadTest) and would hide whether the deletion worked.
    KeyValueStore store = freshStore();
    EXPECT_EQ(store.openKey(kLocalMachine, QStringLiteral("A\\B")), reg::kFileNotFound);
    EXPECT_EQ(store.openKey(kLocalMachine, QStringLiteral("A\\B\\C")), reg::kFileNotFound);
    EXPECT_EQ(get(QStringLiteral("A\\B"), QStringLiteral("x")), QString());
    EXPECT_EQ(get(QStringLiteral("A\\B\\C"), QStringLiteral("y")), QString());
    // The sibling shares the parent "A", so this shows that the deletion stopped at "A\B" and what
    // lies under it.
    EXPECT_EQ(get(QStringLiteral("A\\Sibling"), QStringLiteral("z")), QStringLiteral("3"));
}

TEST_F(RegistryTest, EmptyDataDeletesTheValueAndStoresNoEmptyOne)
{
    set(kRun, QStringLiteral("harbex"), QStringLiteral("\"/usr/bin/harbex\" /S"));
    set(kRun, QStringLiteral("other"), QStringLiteral("kept"));

    set(kRun, QStringLiteral("harbex"), QString());

    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QString());
    // Reading the status from the lower store tells a deleted value from a stored empty one, which
    // get cannot do: it gives empty text for both.
    QString data;
    EXPECT_EQ(freshStore().readValue(kLocalMachine, kRun, QStringLiteral("harbex"), &data), reg::kFileNotFound);
    EXPECT_EQ(get(kRun, QStringLiteral("other")), QStringLiteral("kept"));
    // Deleting a value leaves its key in place.
    EXPECT_EQ(freshStore().openKey(kLocalMachine, kRun), reg::kSuccess);
}

// The two flags give four starting points, from a key with another value in it to no key at all.
struct EmptyReadCase {
    const char* label;
    bool keyExists;
    bool writeEmptyValue; // writing "" first: removes rather than stores
};

class EmptyReadTest : public RegistryTest, public ::testing::WithParamInterface<EmptyReadCase> {};

// Reading has a side effect: in the missing_key row nothing is written before get, yet the key is
// in the file afterwards.
TEST_P(EmptyReadTest, GivesEmptyTextAndLeavesTheKeyCreated)
{
    const QString key = QStringLiteral("Software\\Harbex\\Probe");
    if (GetParam().keyExists)
        set(key, QStringLiteral("other"), QStringLiteral("1"));
    if (GetParam().writeEmptyValue)
        set(key, QStringLiteral("name"), QString());

    EXPECT_EQ(get(key, QStringLiteral("name")), QString());
    EXPECT_EQ(freshStore().openKey(kLocalMachine, key), reg::kSuccess);
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyReadTest,
                         ::testing::Values(EmptyReadCase{"missing_value", true, false},
                                           EmptyReadCase{"empty_value", true, true},
                                           EmptyReadCase{"missing_key", false, false},
                                           EmptyReadCase{"empty_value_in_new_key", false, true}),
                         [](const auto& p) { return std::string(p.param.label); });

// A key is deleted by way of its parent, and "Solo" has no parent in its path. The call still
// reports success, so the status alone does not prove that something was removed.
TEST_F(RegistryTest, KeyPathWithoutSeparatorDeletesNothing)
{
    set(QStringLiteral("Solo"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(api.deleteKey(kLocalMachine, QStringLiteral("Solo")), reg::kSuccess);
    set(QStringLiteral("Solo"), QString(), QString()); // goes through the same deletion
    EXPECT_EQ(get(QStringLiteral("Solo"), QStringLiteral("x")), QStringLiteral("1"));
}

TEST_F(RegistryTest, DeleteKeyGivesTheStatusOfTheDeletion)
{
    set(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("1"));
    // The order matters: the first call removes the key, so the second one finds nothing to
    // delete.
    EXPECT_EQ(api.deleteKey(kLocalMachine, QStringLiteral("A\\B")), reg::kSuccess);
    EXPECT_EQ(api.deleteKey(kLocalMachine, QStringLiteral("A\\B")), reg::kFileNotFound);
    // The parent was opened, and so created, on the way.
    EXPECT_EQ(api.deleteKey(kLocalMachine, QStringLiteral("New\\Missing")), reg::kFileNotFound);
    EXPECT_EQ(freshStore().openKey(kLocalMachine, QStringLiteral("New")), reg::kSuccess);
}

// An empty string in key or name stands for an argument that was left empty, which gives kBadKey
// and not kFileNotFound.
struct DeleteValueCase {
    const char* label;
    const char* key;
    const char* name;
    int status;
};

class DeleteValueTest : public RegistryTest, public ::testing::WithParamInterface<DeleteValueCase> {};

TEST_P(DeleteValueTest, Status)
{
    set(QStringLiteral("K\\A"), QStringLiteral("x"), QStringLiteral("1"));
    const DeleteValueCase& c = GetParam();
    EXPECT_EQ(api.deleteValue(kLocalMachine, QString::fromUtf8(c.key), QString::fromUtf8(c.name)), c.status);
    // Whatever the row asks for, "x" under "K\A" has to be intact unless the deletion reported
    // success.
    EXPECT_EQ(get(QStringLiteral("K\\A"), QStringLiteral("x")),
              c.status == reg::kSuccess ? QString() : QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteValueTest,
                         ::testing::Values(DeleteValueCase{"empty_key", "", "x", reg::kBadKey},
                                           DeleteValueCase{"empty_name", "K\\A", "", reg::kBadKey},
                                           DeleteValueCase{"both_empty", "", "", reg::kBadKey},
                                           DeleteValueCase{"missing_value", "K\\A", "y", reg::kFileNotFound},
                                           DeleteValueCase{"existing", "K\\A", "x", reg::kSuccess}),
                         [](const auto& p) { return std::string(p.param.label); });

// Neither the write nor the read may leave a trace. With a valid key the read alone would have
// created the key and so the file.
TEST_F(RegistryTest, EmptyKeyPathReadsNothingAndWritesNothing)
{
    set(QString(), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(get(QString(), QStringLiteral("x")), QString());
    EXPECT_FALSE(QFile::exists(storeFile()));
}

TEST_F(RegistryTest, UnknownRootReadsNothingAndWritesNothing)
{
    // This number is not among the roots the store knows, so the call must be dropped and not
    // filed under some other root.
    api.setValue(0x80000007u, kRun, QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(api.value(0x80000007u, kRun, QStringLiteral("x")), QString());
    EXPECT_FALSE(QFile::exists(storeFile()));
}

TEST_F(RegistryTest, KeyPathWithEmptyComponentIsRefused)
{
    // A leading, a doubled and a trailing backslash each leave one component empty.
    for (const QString& key : {QStringLiteral("\\A"), QStringLiteral("A\\\\B"), QStringLiteral("A\\")}) {
        set(key, QStringLiteral("x"), QStringLiteral("1"));
        EXPECT_EQ(get(key, QStringLiteral("x")), QString()) << key.toStdString();
    }
    // Looked at after the loop, so it covers the writes and the reads of all three paths.
    EXPECT_FALSE(QFile::exists(storeFile()));
}

struct GarbageCase {
    const char* label;
    QByteArray bytes;
};

class GarbageStoreTest : public RegistryTest, public ::testing::WithParamInterface<GarbageCase> {};

// A file that is not a store reads as empty, and a change leaves it alone
// rather than replacing whatever it holds.
TEST_P(GarbageStoreTest, ReadsEmptyAndIsNotOverwritten)
{
    putStoreFile(GetParam().bytes);
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QString());
    set(kRun, QStringLiteral("harbex"), QStringLiteral("x"));
    // The refused change must not live on in memory either, or api would report a value that the
    // file does not hold.
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QString());
    EXPECT_EQ(fileBytes(storeFile()), GetParam().bytes);
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

// The binary row passes its length, 5, because QByteArray would otherwise stop at the leading zero
// byte. The later rows come closer and closer to a real store: other_json lacks the format name,
// newer_version differs in the version, number_value holds a number where text belongs, and
// unknown_root has a root name that is not known.
INSTANTIATE_TEST_SUITE_P(
    Cases, GarbageStoreTest,
    ::testing::Values(
        GarbageCase{"text", QByteArray("this is not a store\n")},
        GarbageCase{"binary", QByteArray("\x00\xff\x7f{\x01", 5)}, GarbageCase{"json_array", QByteArray("[1, 2, 3]")},
        GarbageCase{"other_json", QByteArray("{\"roots\": {}}")},
        GarbageCase{"truncated", QByteArray("{\"format\": \"Harbex key-value store\", \"version\": 1, \"ro")},
        GarbageCase{"newer_version", QByteArray("{\"format\": \"Harbex key-value store\", \"version\": 2}")},
        GarbageCase{"number_value",
                    QByteArray("{\"format\": \"Harbex key-value store\", \"version\": 1, \"roots\": "
                               "{\"kLocalMachine\": {\"values\": {\"a\": 5}}}}")},
        GarbageCase{"unknown_root",
                    QByteArray("{\"format\": \"Harbex key-value store\", \"version\": 1, \"roots\": "
                               "{\"HKEY_NOWHERE\": {}}}")}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(RegistryTest, UnreadableStoreReadsEmptyAndWritesNothing)
{
    set(kRun, QStringLiteral("harbex"), QStringLiteral("before"));
    // Taken before the fault is set, as the state that everything below must leave unchanged.
    const QByteArray before = fileBytes(storeFile());
    // The hook is asked with the name of the operation. An error fails that operation, and a
    // default FsError lets it go ahead, so writing would still work here.
    tc.fs.failWhen = [](const char* op, const QString&) {
        return qstrcmp(op, "readFile") == 0 ? FsError::fromErrno(EIO) : FsError{};
    };
    // Empty although "before" was stored through the same api object, so the value is not answered
    // from an earlier read.
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QString());
    set(kRun, QStringLiteral("harbex"), QStringLiteral("after"));
    set(kRun, QString(), QString());
    tc.fs.failWhen = nullptr;
    // The store read as empty while writing was possible. Had the change or the deletion been
    // saved on that basis, the old value would be gone.
    EXPECT_EQ(fileBytes(storeFile()), before);
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QStringLiteral("before"));
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

TEST_F(RegistryTest, UnwritableStoreKeepsItsOldContent)
{
    set(kRun, QStringLiteral("harbex"), QStringLiteral("before"));
    // Reading still works here, so the change gets as far as saving and fails there.
    tc.fs.failWhen = [](const char* op, const QString&) {
        return qstrcmp(op, "writeFile") == 0 ? FsError::fromErrno(EACCES) : FsError{};
    };
    set(kRun, QStringLiteral("harbex"), QStringLiteral("after"));
    set(QStringLiteral("New\\Key"), QStringLiteral("x"), QStringLiteral("1"));
    // Asked while writing still fails: the value that could not be saved must not be visible, not
    // even through the object that tried.
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QStringLiteral("before"));
    tc.fs.failWhen = nullptr;
    EXPECT_EQ(get(kRun, QStringLiteral("harbex")), QStringLiteral("before"));
    EXPECT_EQ(freshStore().openKey(kLocalMachine, QStringLiteral("New\\Key")), reg::kFileNotFound);
    EXPECT_TRUE(tc.dialogs.messages.isEmpty());
}

} // namespace
} // namespace harbex
