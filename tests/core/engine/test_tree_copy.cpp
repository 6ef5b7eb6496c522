/*
 * Restores stored packages with a real TreeCopy and checks the result on disk: a folder is merged
 * into the one already there, replacing equal names and keeping the rest, while a file lands under
 * its name without the number mark. Failures come back through a callback and are collected, so
 * each test can count them.
 */
#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/TreeCopy.h"
#include "core/runtime/ErrorBox.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

using test::TestContext;
using test::TestDir;

class ExtractTest : public ::testing::Test {
protected:
    TestContext t;
    TestDir src;
    QList<Failure> failures;
    // Declared last because its initialiser uses t, and the callback writes to failures; members
    // are built in the order they are declared.
    TreeCopy copier{t.fs, t.progress, &t.cancel, [this](const Failure& f) { failures.append(f); }};

    QString inStore(const QString& name) const { return t.list.destination + QLatin1Char('/') + name; }
};

TEST_F(ExtractTest, FolderPackageMergesIntoAnExistingFolder)
{
    src.file(inStore("Site«0002»/index.html"), "stored");
    src.file(inStore("Site«0002»/css/main.css"), "css");
    src.file("target/Site/index.html", "current");
    src.file("target/Site/mine.txt", "keep");
    ASSERT_TRUE(copier.extractCopy(inStore("Site«0002»"), src.path("target"), false));
    EXPECT_EQ(src.read("target/Site/index.html"), "stored");
    EXPECT_EQ(src.read("target/Site/css/main.css"), "css");
    EXPECT_EQ(src.read("target/Site/mine.txt"), "keep");
    EXPECT_EQ(t.progress.lines, (QStringList{QStringLiteral("Restoring: : ") + inStore("Site«0002»") + " - "}));
}

TEST_F(ExtractTest, FilePackageTakesTheItemsName)
{
    src.file(inStore("May«0002».doc"), "old");
    EXPECT_FALSE(copier.extractCopy(inStore("May«0002».doc"), src.path("reports"), true));
    EXPECT_EQ(failures.size(), 1); // no such folder: the copy fails
    src.folder("reports");
    ASSERT_TRUE(copier.extractCopy(inStore("May«0002».doc"), src.path("reports"), true));
    EXPECT_EQ(src.read("reports/May.doc"), "old");
    EXPECT_TRUE(t.progress.lines.isEmpty());
}

// Without its number mark the name is "..", which joined to the target would mean the folder above
// it. The copier returns false and reports one failure.
TEST_F(ExtractTest, NameThatWouldLeaveTheFolderIsRefused)
{
    src.file(inStore("..«0001»"), "x");
    EXPECT_FALSE(copier.extractCopy(inStore("..«0001»"), src.path("target"), true));
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
} // namespace harbex
