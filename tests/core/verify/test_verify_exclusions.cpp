// A verify looks at what the backup run copied: the entries that the list's
// "Exclude:" lines match and cache folders are left out of the comparison as
// the run left them out of the copy.

#include "TestContext.h"
#include "TestDir.h"

#include "core/engine/BackupRun.h"
#include "core/settings/SettingKeys.h"
#include "core/util/DateValues.h"
#include "core/util/PathBytes.h"
#include "core/util/TreeScan.h"
#include "core/verify/VerifyRun.h"

#include <gtest/gtest.h>

namespace harbex {
namespace {

TEST(VerifyExclusions, WhatTheRunLeftOutIsNoDifference)
{
    test::TestContext t;
    test::TestDir src;
    const QDateTime past = makeDate(2024, 3, 1, 12, 0, 0);
    src.file("Site/index.html", "page", past);
    src.file("Site/draft.tmp", "scratch", past);
    src.file("Site/thumbs/CACHEDIR.TAG", kCacheTagSignature, past);
    src.file("Site/thumbs/t.png", "thumbnail", past);
    src.touch("Site/thumbs", past);
    src.touch("Site", past);
    const QByteArray head = "BackupTo: " + pathToBytes(t.list.destination) + "\r\nBackages: 3\r\n";
    const QByteArray item = pathToBytes(src.path("Site")) + "/\r\n";
    const QString list = src.file("list.hxl", head + "Exclude: *.tmp\r\n" + item);
    ASSERT_EQ(BackupRun(t.ctx, t.progress, t.cancel).run({list, t.list.destination, 3}).status, RunStatus::Ok);

    const VerifyResult same = VerifyRun(t.ctx, t.progress, t.cancel).run({list, t.list.destination, false});
    EXPECT_EQ(same.status, RunStatus::Ok) << same.differences.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(same.differences.isEmpty());

    // Without the exclusion, and with cache folders backed up, the copy lacks
    // what is now asked for.
    t.settings.values.insert(setting::kExcludeCacheFolders.name(), QStringLiteral("0"));
    const QString plain = src.file("plain.hxl", head + item);
    const VerifyResult other = VerifyRun(t.ctx, t.progress, t.cancel).run({plain, t.list.destination, false});
    const QString differences = other.differences.join(QLatin1Char('\n'));
    EXPECT_TRUE(differences.contains(QStringLiteral("draft.tmp"))) << differences.toStdString();
    EXPECT_TRUE(differences.contains(QStringLiteral("thumbs"))) << differences.toStdString();
}

} // namespace
} // namespace harbex
