#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostcore/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString kProfileCond = QStringLiteral("'$(Profile)'=='' And '$(Platform)'=='%1'");
const QString kPlatformCond = QStringLiteral("'$(Platform)'=='%1'");

QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(EnvOptionsTest, WriterRemovesAndSetsConditionalPropertiesAndReadsBack)
{
    {
        TEnvFileWriter& w = BeginEnvFileSave();
        w.SetProperty(QStringLiteral("Profile"), QStringLiteral("old"), kProfileCond.arg(QStringLiteral("Linux64")));
        w.SetProperty(QStringLiteral("Other"), QStringLiteral("keep"), kProfileCond.arg(QStringLiteral("Linux64")));
        EndEnvFileSave();
    }
    {
        TEnvFileWriter& w = BeginEnvFileSave();
        EXPECT_EQ(w.RemoveProperty(QStringLiteral("Profile")), 1);
        w.SetProperty(QStringLiteral("Profile"), QStringLiteral("mac"), kProfileCond.arg(QStringLiteral("OSX64")));
        w.OpenPropertyGroup(kPlatformCond.arg(QStringLiteral("Linux64")));
        w.WriteProperty(QStringLiteral("DefaultProfile"), QString());
        w.ClosePropertyGroup();
        TEnvFileWriter& nested = BeginEnvFileSave(); // the same open file
        EXPECT_EQ(&nested, &w);
        EndEnvFileSave();
        EXPECT_FALSE(readFile(EnvOptionsFileName()).contains("mac")) << "written before the outermost end";
        EndEnvFileSave();
    }
    EXPECT_TRUE(EnvOptionsFileName().startsWith(fnAppDataDir()));
    bool found = false;
    EXPECT_EQ(ReadEnvOption(QStringLiteral("Profile"), kProfileCond.arg(QStringLiteral("OSX64")), &found),
              QStringLiteral("mac"));
    EXPECT_TRUE(found);
    ReadEnvOption(QStringLiteral("Profile"), kProfileCond.arg(QStringLiteral("Linux64")), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadEnvOption(QStringLiteral("Other"), kProfileCond.arg(QStringLiteral("Linux64"))),
              QStringLiteral("keep"));
    ReadEnvOption(QStringLiteral("DefaultProfile"), kPlatformCond.arg(QStringLiteral("Linux64")), &found);
    EXPECT_TRUE(found);

    const QByteArray xml = readFile(EnvOptionsFileName());
    EXPECT_TRUE(xml.contains("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("Condition=\"'$(Profile)'=='' And '$(Platform)'=='OSX64'\"")) << xml.constData();
    EXPECT_EQ(xml.count("xmlns="), 1) << xml.constData();

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), EnvOptionsFileName()});
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }
}

TEST(EnvOptionsTest, SaveHooksRunWithTheStoreValues)
{
    AppIniFile()->WriteString(QStringLiteral("PlatformSDKs"), QStringLiteral("Default_Android"),
                              QStringLiteral("sdk25"));
    QStringList ran;
    const int a = RegisterEnvSave([&](TInitializeEnvFileSave& init) {
        ran << QStringLiteral("sdk");
        for (const QString& p : {QStringLiteral("Android"), QStringLiteral("OSX64")}) {
            init.SetCurrentPropertyGroup(kPlatformCond.arg(p));
            init.UpdateEnvFile(QStringLiteral("PlatformSDKs"), QStringLiteral("Default_%1").arg(p),
                               QStringLiteral("DefaultPlatformSDK"), QString());
        }
    });
    const int b = RegisterEnvSave([&](TInitializeEnvFileSave&) {
        ran << QStringLiteral("failing");
        throw Exception(QStringLiteral("hook broke"));
    });
    const int c = RegisterEnvSave([&](TInitializeEnvFileSave& init) {
        ran << QStringLiteral("after");
        EXPECT_TRUE(init.Writer().CurrentCondition().isEmpty()) << "each hook starts without an open group";
    });
    SaveEnvironmentOptions();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("sdk"), QStringLiteral("failing"), QStringLiteral("after")}));
    EXPECT_EQ(ReadEnvOption(QStringLiteral("DefaultPlatformSDK"), kPlatformCond.arg(QStringLiteral("Android"))),
              QStringLiteral("sdk25"));
    bool found = false;
    EXPECT_EQ(ReadEnvOption(QStringLiteral("DefaultPlatformSDK"), kPlatformCond.arg(QStringLiteral("OSX64")), &found),
              QString());
    EXPECT_TRUE(found);
    EXPECT_TRUE(kx::MessageView().Messages().last().text.contains(QStringLiteral("hook broke")));

    UnregisterEnvSave(a);
    UnregisterEnvSave(b);
    UnregisterEnvSave(c);
    ran.clear();
    SaveEnvironmentOptions();
    EXPECT_TRUE(ran.isEmpty());
}

TEST(EnvOptionsTest, DamagedFileIsKeptAsideAndANewOneWritten)
{
    fnAppDataDir();
    {
        QFile f(EnvOptionsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Project><PropertyGroup>");
    }
    TEnvFileWriter& w = BeginEnvFileSave();
    w.SetProperty(QStringLiteral("PlatformSDK"), QStringLiteral("a"), kPlatformCond.arg(QStringLiteral("Win64")));
    EndEnvFileSave();
    EXPECT_EQ(ReadEnvOption(QStringLiteral("PlatformSDK"), kPlatformCond.arg(QStringLiteral("Win64"))),
              QStringLiteral("a"));
    const QString last = kx::MessageView().Messages().last().text;
    EXPECT_TRUE(last.contains(EnvOptionsFileName() + QStringLiteral(".corrupt-"))) << last.toStdString();
}

TEST(EnvOptionsTest, UnknownElementsAreKept)
{
    TEnvOptionsFile f;
    ASSERT_TRUE(f.Parse("<?xml version=\"1.0\"?><Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">"
                        "<Import Project=\"x.targets\"/><PropertyGroup><A>1</A></PropertyGroup></Project>"));
    f.SetProperty(QStringLiteral("B"), QStringLiteral("2"));
    const QByteArray xml = f.ToXml();
    EXPECT_TRUE(xml.contains("<Import Project=\"x.targets\"/>")) << xml.constData();
    EXPECT_EQ(f.PropertyNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // An external entity is never fetched.
    f.Parse("<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Project><PropertyGroup><A>&e;</A>"
            "</PropertyGroup></Project>");
    EXPECT_FALSE(f.ToXml().contains("root:")) << f.ToXml().constData();
}
