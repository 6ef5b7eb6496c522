// Harbex installed with `cmake --install` into a scratch prefix and run from
// there, as a user who installed it would run it.

#include "ProgramRun.h"
#include "TestContext.h"

#include "core/BuildInfo.h"
#include "core/runtime/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harbex {
namespace {

using test::headlessEnvironment;
using test::ProcessRun;
using test::runProgram;

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The macro must be a string literal, as the compiler joins it with "/data/".
QString sourceData(const QString& rel)
{
    return QStringLiteral(HARBEX_SOURCE_DIR "/data/") + rel;
}

// Installs once for the whole suite, and the tests share that prefix through the static members.
// They only read or run what is in it, so their order does not matter; what a run writes goes to
// the test's own home.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<QTemporaryDir>();
        QProcess install;
        // Puts the error output into the same stream, so that the log read below also tells why an
        // install failed.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(HARBEX_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(HARBEX_BUILD_DIR), QStringLiteral("--prefix"),
                       s_prefix->path()});
        const bool ended = install.waitForFinished(120000);
        s_installLog = install.readAll();
        // All three must hold: waitForFinished() is false after a timeout or a failed start, and
        // the exit code means nothing if the process crashed.
        s_installed = ended && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    // Destroying the QTemporaryDir removes the installed tree, here rather than when the statics
    // go at the program's end.
    static void TearDownTestSuite() { s_prefix.reset(); }

    // A fatal failure in SetUp() skips the test body, so after a failed install each test shows
    // the log instead of errors that merely follow from it.
    void SetUp() override { ASSERT_TRUE(s_installed) << s_installLog.constData(); }

    static QString installed(const QString& rel) { return s_prefix->path() + QLatin1Char('/') + rel; }
    static QString program() { return installed(QStringLiteral("bin/harbex")); }

    // The installed program in the test's own HOME, without a display.
    ProcessRun run(const QStringList& arguments)
    {
        return runProgram(program(), arguments, headlessEnvironment(home), 60000);
    }

    // Made anew for each test, so settings written by one, such as the Arabic edition's, are not
    // seen by the next.
    test::TempHome home;

    static inline std::unique_ptr<QTemporaryDir> s_prefix;
    static inline QByteArray s_installLog;
    static inline bool s_installed = false;
};

TEST_F(InstallTest, EveryFileLandsInItsPlace)
{
    const QStringList files = {
        QStringLiteral("bin/harbex"),
        QStringLiteral("share/harbex/Help/harbex.htm"),
        QStringLiteral("share/harbex/Help/en/harbex.htm"),
        QStringLiteral("share/harbex/translations/harbex_ar.qm"),
        QStringLiteral("share/applications/org.example.harbex.desktop"),
        QStringLiteral("share/metainfo/org.example.harbex.metainfo.xml"),
        QStringLiteral("share/man/man1/harbex.1.gz"),
        QStringLiteral("share/mime/packages/harbex.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/harbex.svg"),
        QStringLiteral("share/icons/hicolor/scalable/actions/harbex-backup.svg"),
        QStringLiteral("share/icons/hicolor/scalable/actions/harbex-file-new.svg"),
        QStringLiteral("share/icons/hicolor/scalable/mimetypes/harbex-item-folder.svg"),
    };
    // EXPECT rather than ASSERT, so that one run names each missing file.
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo(installed(f)).isFile()) << f.toStdString();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // One arg() fills both places of %1: size 48 gives 48x48.
        const QString png = QStringLiteral("share/icons/hicolor/%1x%1/apps/harbex.png").arg(size);
        EXPECT_EQ(contentOf(installed(png)),
                  contentOf(sourceData(QStringLiteral("icons/app/hicolor/%1x%1/apps/harbex.png").arg(size))))
            << png.toStdString();
    }
    EXPECT_TRUE(QFileInfo(program()).isExecutable());
    // Nothing of the build tree or the tests goes along.
    EXPECT_EQ(QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files), QStringList{QStringLiteral("harbex")});
}

TEST_F(InstallTest, TheInstalledProgramFindsItsHelp)
{
    // Runs no program: the folders are worked out from the path of the installed one and the
    // test's own environment.
    const AppFolders folders = AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(), program());
    // The expected path is made canonical because the temporary folder may itself be reached
    // through a link. For a path that does not exist canonicalFilePath() is empty.
    EXPECT_EQ(folders.shareDir, QFileInfo(installed(QStringLiteral("share/harbex"))).canonicalFilePath());
    // False asks for the document under en, true for the one directly in the help folder; both are
    // compared by content with their sources.
    EXPECT_EQ(contentOf(folders.helpDocument(false)), contentOf(sourceData(QStringLiteral("help/en/harbex.htm"))));
    EXPECT_EQ(contentOf(folders.helpDocument(true)), contentOf(sourceData(QStringLiteral("help/harbex.htm"))));
}

// The build tree is laid out as an installation is, so the program built
// there finds its help as well.
TEST_F(InstallTest, TheProgramInTheBuildTreeFindsItsHelpToo)
{
    const AppFolders folders =
        AppFolders::fromEnvironment(QProcessEnvironment::systemEnvironment(), QStringLiteral(HARBEX_EXECUTABLE));
    EXPECT_EQ(contentOf(folders.helpDocument(false)), contentOf(sourceData(QStringLiteral("help/en/harbex.htm"))));
    EXPECT_EQ(contentOf(folders.helpDocument(true)), contentOf(sourceData(QStringLiteral("help/harbex.htm"))));
}

TEST_F(InstallTest, TheInstalledProgramRuns)
{
    const ProcessRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    // Compared whole, so nothing else may appear on standard output; the author's name below is
    // looked for in the error output.
    EXPECT_EQ(version.out, "harbex " + QByteArray(BuildInfo::fullVersion) + "\n");

    const ProcessRun author = run({QStringLiteral("/Author")});
    EXPECT_EQ(author.status, 0) << author.err.constData();
    EXPECT_TRUE(author.err.contains("Author name is '" + QByteArray(BuildInfo::authorName) + "'"))
        << author.err.constData();
}

// The installed program finds its Arabic translation: the notice of a
// failed run comes in the Arabic edition's words.
TEST_F(InstallTest, TheInstalledProgramFindsItsTranslation)
{
    // Names the file inside the test's home by its full path, since a plain QSettings would follow
    // the environment of the test process and not that of the program started.
    QSettings settings(home.path() + QStringLiteral("/.config/") + QString::fromUtf8(BuildInfo::companyName)
                           + QStringLiteral("/harbex.conf"),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("Arabic"), QStringLiteral("-1"));
    // Writes the file now: the settings object is still alive when the program starts and reads
    // it.
    settings.sync();
    // The list was never made in this fresh home, so the run must fail with status 2 and give its
    // notice.
    const ProcessRun r = run({QStringLiteral("/B"), home.path() + QStringLiteral("/missing.hxl")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("تعذر استخدام سطر الأوامر أو القائمة.")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("تقرير التشغيل محفوظ في")) << r.err.constData();
}

} // namespace
} // namespace harbex
