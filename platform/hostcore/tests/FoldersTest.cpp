#include "hostcore/Folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

TEST(FoldersTest, LinuxFormsAndOverrides)
{
    const QString home = qEnvironmentVariable("KX_TEST_HOME");
    EXPECT_EQ(fnAppDataDir(), home + QStringLiteral("/.local/share/Vantrel/KPX/20.0"));
    EXPECT_TRUE(QDir(fnAppDataDir()).exists());
    EXPECT_EQ(fnRootDir(), QDir::cleanPath(fnBinDir() + QStringLiteral("/..")));
    EXPECT_TRUE(fnBaseDocumentsDir().startsWith(home + QLatin1Char('/')));
    EXPECT_TRUE(fnBaseDocumentsDir().endsWith(QStringLiteral("/Brightwork/20.0")));

    qputenv("KPX_DOCUMENTS_DIR", (home + QStringLiteral("/docs")).toLocal8Bit());
    EXPECT_EQ(fnBaseDocumentsDir(true), home + QStringLiteral("/docs"));
    EXPECT_TRUE(QDir(home + QStringLiteral("/docs")).exists());
    qputenv("KPX_ROOT_DIR", "/opt/kpx/../kpx");
    EXPECT_EQ(fnRootDir(), QStringLiteral("/opt/kpx"));
    EXPECT_EQ(fnTemplateDir(), QStringLiteral("/opt/kpx/ObjRepos/Templates"));
    qunsetenv("KPX_ROOT_DIR");
    qunsetenv("KPX_DOCUMENTS_DIR");
}

TEST(FoldersTest, RootMacroExpansionTable)
{
    qputenv("KPX_ROOT_DIR", "/opt/kpx");
    qputenv("KPX_COMMON_DOCUMENTS_DIR", "/srv/common");
    qputenv("KPX_DOCUMENTS_DIR", "/home/u/Documents/Brightwork/20.0");
    qputenv("PUBLIC", "/srv/public");
    qputenv("KX_PLAIN_VAR", "plain");
    EnvironmentList().AddVariable(QStringLiteral("KPXPLATFORMSDKSDIR"), QStringLiteral("/home/u/SDKs"), vutAddOn, true);
    const QString home = QDir::homePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);

    struct Case {
        const char* text;
        const char* extra;
        QString expected;
    };
    const Case cases[] = {
        {"no macro at all", "", QStringLiteral("no macro at all")},
        {"$(KPX)\\lib\\android\\$(Config)\\", "Config=debug;Platform=Android",
         QStringLiteral("/opt/kpx\\lib\\android\\debug\\")},
        {"$(kpx)/bin", "", QStringLiteral("/opt/kpx/bin")},
        {"$(KPXCOMMONDIR)\\styles\\", "", QStringLiteral("/srv/common\\styles\\")},
        {"$(KPXUSERDIR)/x", "", QStringLiteral("/home/u/Documents/Brightwork/20.0/x")},
        {"$(KPXPLATFORMSDKSDIR)\\%s_temp", "", QStringLiteral("/home/u/SDKs\\%s_temp")},
        {"$(PUBLIC)|$(USERPROFILE)|$(APPDATA)", "", QStringLiteral("/srv/public|") + home + QLatin1Char('|') + data},
        {"$(KX_PLAIN_VAR)", "", QStringLiteral("plain")},
        {"$(SDKROOT)/usr/lib/$(GCCVERSION)", "SDKROOT=.", QStringLiteral("./usr/lib/$(GCCVERSION)")},
        {"$(UNKNOWN_MACRO)\\x", "", QStringLiteral("$(UNKNOWN_MACRO)\\x")},
        {"$(KPX", "", QStringLiteral("$(KPX")},
        {"$()$(KPX)", "", QStringLiteral("$()/opt/kpx")},
        {"$(Platform)$(Platform)", "platform=Win64", QStringLiteral("Win64Win64")},
        {"$(NAME)", "NAME=$(KPX)", QStringLiteral("$(KPX)")}, // one pass
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandRootMacro(QString::fromUtf8(c.text), QString::fromUtf8(c.extra)), c.expected) << c.text;

    EXPECT_EQ(RootMacro(), QStringLiteral("$(KPX)"));
    EXPECT_EQ(ExpandEnvironment(QStringLiteral("%KX_PLAIN_VAR%\\%UNSET_ONE%\\100%")),
              QStringLiteral("plain\\%UNSET_ONE%\\100%"));
}

TEST(FoldersTest, EnvironmentListReachesChildProcesses)
{
    EnvironmentList().AddVariable(QStringLiteral("KPXPROFILESDIR"), QStringLiteral("/docs/Profiles"), vutAddOn, true);
    EnvironmentList().AddVariable(QStringLiteral("kpxprofilesdir"), QStringLiteral("/docs/Profiles2"), vutOverride);
    EXPECT_EQ(EnvironmentList().Value(QStringLiteral("KPXPROFILESDIR")), QStringLiteral("/docs/Profiles2"));
    EXPECT_EQ(EnvironmentList().Names().count(QStringLiteral("KPXPROFILESDIR")), 1);
    EXPECT_TRUE(EnvironmentList().Contains(QStringLiteral("KPX")));

    QProcess p;
    p.start(QStringLiteral("/usr/bin/env"), {});
    ASSERT_TRUE(p.waitForFinished(5000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("KPXPROFILESDIR=/docs/Profiles2\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("KPX=") + fnRootDir() + QLatin1Char('\n')));

    EXPECT_TRUE(EnvironmentList().RemoveVariable(QStringLiteral("KPXPROFILESDIR")));
    EXPECT_FALSE(qEnvironmentVariableIsSet("KPXPROFILESDIR"));
    EXPECT_EQ(ExpandRootMacro(QStringLiteral("$(KPXPROFILESDIR)")), QStringLiteral("$(KPXPROFILESDIR)"));
}
