// The environment options the service writes for the host's build targets:
// the properties "Profile" and "DefaultProfile" under platform conditions,
// read back by xbuild (an MSBuild evaluator) through a small wrapper
// project.
#include "ProfileTestSupport.h"

#include "hostcore/EnvOptions.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Both strings are also empty when evaluate() cannot open its wrapper file or xbuild does not
// finish in time, because it then returns a default-built value.
struct Evaluated {
    QString profile;
    QString defaultProfile;
};

// $(Profile) and $(DefaultProfile) for one platform, as xbuild sees them.
Evaluated evaluate(const QString& xbuild, const QString& envFile, const QString& platform)
{
    // The directory and the wrapper in it are deleted when dir goes out of scope, so dir has to
    // live until xbuild has finished reading.
    QTemporaryDir dir;
    QFile w(dir.filePath("wrapper.proj"));
    if (!w.open(QIODevice::WriteOnly)) return {};
    // The brackets around each value keep an empty property visible: with neither set the line
    // reads PROFILE=[] DEFAULT=[] and still matches below. The file name is escaped because it
    // lands in an XML attribute.
    w.write(QStringLiteral("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" "
                           "DefaultTargets=\"Show\">\n  <Import Project=\"%1\"/>\n"
                           "  <Target Name=\"Show\"><Message Importance=\"high\" "
                           "Text=\"PROFILE=[$(Profile)] DEFAULT=[$(DefaultProfile)]\"/></Target>\n</Project>\n")
                .arg(envFile.toHtmlEscaped())
                .toUtf8());
    // Closing flushes the buffered text, so that xbuild finds the complete project on disk.
    w.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A property given with /p: is global in MSBuild, so the conditions on $(Platform) in the
    // imported file are evaluated against this platform.
    p.start(xbuild, {"/nologo", "/verbosity:minimal", "/p:Platform=" + platform, w.fileName()});
    if (!p.waitForFinished(120000)) return {};
    const QString out = QString::fromUtf8(p.readAll());
    const auto m = QRegularExpression(R"(PROFILE=\[([^\]]*)\] DEFAULT=\[([^\]]*)\])").match(out);
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and does not compile in
    // a function returning Evaluated.
    EXPECT_TRUE(m.hasMatch()) << qPrintable(out);
    return {m.captured(1), m.captured(2)};
}

class ProfileEnvOptionsTest : public ProfileTest {};

TEST_F(ProfileEnvOptionsTest, ProfilePropertiesPerPlatform)
{
    TRemoteProfileManager mgr(AppIniFile());
    // "mac" is the default of the list that all Apple platforms share, and "mac2" only joins it
    // behind, so each Apple platform must get "mac".
    add(mgr, "mac", "OSX64", true);
    add(mgr, "mac2", "iOSDevice64");
    add(mgr, "lin", "Linux64");
    add(mgr, "droid", "Android");
    mgr.SaveOptions(AppIniFile());
    // An earlier "Profile" goes.
    {
        // No profile here is for Win64, so nothing would overwrite this entry. It can only vanish
        // if WriteEnvOptions() clears old entries first.
        TEnvFileWriter& w = BeginEnvFileSave();
        w.SetProperty("Profile", "stale", "'$(Profile)'=='' And '$(Platform)'=='Win64'");
        EndEnvFileSave();
    }
    mgr.WriteEnvOptions();
    const QString env = EnvOptionsFileName();
    expectWellFormed(env);
    for (const QString& platform : {QString("OSX64"), QString("OSX32"), QString("iOSSimulator"), QString("iOSDevice32"),
                                    QString("iOSDevice64")}) {
        bool found = false;
        EXPECT_EQ(ReadEnvOption("Profile", "'$(Profile)'=='' And '$(Platform)'=='" + platform + "'", &found), "mac")
            << qPrintable(platform);
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(ReadEnvOption("Profile", "'$(Profile)'=='' And '$(Platform)'=='Linux64'"), "lin");
    // The flag starts with the opposite of the expected answer, so the result has to come from the
    // call.
    bool found = true;
    ReadEnvOption("Profile", "'$(Profile)'=='' And '$(Platform)'=='Win64'", &found);
    EXPECT_FALSE(found);
    // "DefaultProfile" empty only where a platform has no profile at all.
    for (const QString& platform : {QString("Win32"), QString("Win64")}) {
        found = false;
        EXPECT_EQ(ReadEnvOption("DefaultProfile", "'$(Platform)'=='" + platform + "'", &found), "");
        EXPECT_TRUE(found) << qPrintable(platform);
    }
    // "droid" exists but Android has no default, so the property is left out altogether, while
    // Win32 and Win64 without profiles get it written empty.
    found = true;
    ReadEnvOption("DefaultProfile", "'$(Platform)'=='Android'", &found);
    EXPECT_FALSE(found);

    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    // The skip leaves the test here; the checks on the file above have run by then and still
    // count.
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    EXPECT_EQ(evaluate(xbuild, env, "iOSDevice64").profile, "mac");
    EXPECT_EQ(evaluate(xbuild, env, "OSX64").profile, "mac");
    EXPECT_EQ(evaluate(xbuild, env, "Linux64").profile, "lin");
    EXPECT_EQ(evaluate(xbuild, env, "Android").profile, "");
    const Evaluated win = evaluate(xbuild, env, "Win32");
    EXPECT_EQ(win.profile, "");
    EXPECT_EQ(win.defaultProfile, "");
}

TEST_F(ProfileEnvOptionsTest, SaveHookTakesTheStoredDefaults)
{
    // SaveEnvironmentOptions() is not given this manager. SaveOptions() has to come first, so that
    // the defaults are in the store when the file is written.
    TRemoteProfileManager mgr(AppIniFile());
    add(mgr, "lin", "Linux64", true);
    add(mgr, "mac", "OSX64", true);
    mgr.SaveOptions(AppIniFile());
    SaveEnvironmentOptions();
    EXPECT_EQ(ReadEnvOption("DefaultProfile", "'$(Platform)'=='Linux64'"), "lin");
    // iOSDevice32 has no profile of its own name and gets the default of the shared OSX64 list.
    EXPECT_EQ(ReadEnvOption("DefaultProfile", "'$(Platform)'=='iOSDevice32'"), "mac");
    bool found = false;
    EXPECT_EQ(ReadEnvOption("DefaultProfile", "'$(Platform)'=='Win32'", &found), "");
    EXPECT_TRUE(found);

    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    EXPECT_EQ(evaluate(xbuild, EnvOptionsFileName(), "Linux64").defaultProfile, "lin");
    EXPECT_EQ(evaluate(xbuild, EnvOptionsFileName(), "iOSSimulator").defaultProfile, "mac");
}

} // namespace
