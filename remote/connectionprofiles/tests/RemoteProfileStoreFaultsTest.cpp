// The store when a profile cannot be written: a name too long for a file
// name, a password the stored encoding cannot hold; and names that are
// MSBuild text in the environment options file.
#include "ProfileTestSupport.h"

#include "hostdesign/HostBuild.h"
#include "hostdesign/MSBuildEval.h"
#include "remoteagentclient/RACipher.h"
#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

const QString kStoreSection = QStringLiteral("RemoteProfiles");

class StoreFaultsTest : public ProfileTest {
protected:
    TRegistryIniFile* ini() { return AppIniFile(); }
    // A name of `bytes` bytes in UTF-8 ("é" takes two).
    static QString nameOfBytes(qsizetype bytes, bool wide = false)
    {
        return wide ? QString(bytes / 2, QChar(0xE9)) + QString(bytes % 2, QLatin1Char('x'))
                    : QString(bytes, QLatin1Char('n'));
    }
};

// The longest name whose file ("<name>.profile") can still be saved
// through a temporary file beside it, and one byte more, in one-byte and
// in two-byte characters.
TEST_F(StoreFaultsTest, TheNameRuleRefusesANameTooLongForAFileName)
{
    TRemoteProfileManager mgr(nullptr);
    const qsizetype longest = kx::atomicFileNameLimit() - qsizetype(sizeof(".profile") - 1);
    struct Case {
        QString name;
        TProfileNameValidationError error;
    };
    const Case cases[] = {
        {nameOfBytes(longest), pnveNone},
        {nameOfBytes(longest + 1), pnveBadFileName},
        {nameOfBytes(longest - longest % 2, true), pnveNone},
        {nameOfBytes(longest - longest % 2 + 2, true), pnveBadFileName},
        {nameOfBytes(4000), pnveBadFileName},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(mgr.InternalValidateProfileName(c.name, message), c.error) << c.name.size();
        if (c.error == pnveNone) {
            // It really can be saved.
            EXPECT_NO_THROW(
                TRemoteProfileManager::SaveProfileFile({}, c.name, "Linux64", "h", 1, {}, {}, {}, {}, {}, {}));
            EXPECT_TRUE(QFileInfo::exists(GetProfileFileName(c.name)));
        } else {
            EXPECT_TRUE(message.contains(QLatin1String("too long for a file name"))) << qPrintable(message);
            EXPECT_THROW(add(mgr, c.name, "Linux64"), ENonAIRException);
            // A rename on the options page asks the same rule.
            EXPECT_FALSE(mgr.ValidateProfileName(c.name));
        }
    }
}

// A stored profile whose name is too long for its file (made before the
// rule) stops nothing: every other profile is saved, the failure is
// reported with its name, and after the next start all are there, the
// long one from its store keys.
TEST_F(StoreFaultsTest, AProfileThatCannotBeWrittenLosesNoOther)
{
    const QString tooLong = nameOfBytes(300);
    for (const QString& name : {QString("aaa"), tooLong, QString("zzz")}) {
        ini()->WriteString(kStoreSection + "\\" + name, "Platform", "Linux64");
        ini()->WriteString(kStoreSection + "\\" + name, "HostName", name.left(8) + ".example");
    }
    ini()->WriteString(kStoreSection + "\\mac", "Platform", "OSX64");
    {
        TRemoteProfileManager mgr(ini());
        ASSERT_TRUE(mgr.GetProfile(tooLong));
        EXPECT_EQ(mgr.GetProfileCount("Linux64"), 3);
        try {
            mgr.SaveOptions(ini());
            ADD_FAILURE() << "the save reported nothing";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(tooLong)) << qPrintable(e.Message());
            EXPECT_FALSE(e.Message().contains(QLatin1String("zzz:"))) << qPrintable(e.Message());
        }
    }
    for (const char* name : {"aaa", "zzz", "mac"}) EXPECT_TRUE(QFileInfo::exists(GetProfileFileName(name))) << name;
    TRemoteProfileManager again(ini());
    for (const QString& name : {QString("aaa"), tooLong, QString("zzz"), QString("mac")})
        EXPECT_TRUE(again.GetProfile(name)) << qPrintable(name.left(20));
    EXPECT_EQ(again.GetProfile(tooLong)->GetHostName(), "nnnnnnnn.example");
}

// A typed password that the stored encoding cannot hold is refused at the
// save with the client's message, profile by profile and all or nothing:
// a refused profile leaves its settings and its file as they were before
// the save (its earlier version, or none), the other profiles of the same
// save are written whole, and after a restart the store and the files
// agree.  Several refused profiles in one save, a refused change of a
// profile saved earlier, and a password file the encoding has nothing to
// do with.
TEST_F(StoreFaultsTest, APasswordTheEncodingCannotHoldIsNotStored)
{
    const QString cyrillic = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    const QString greek = QStringLiteral("\u03ba\u03c9\u03b4\u03b9\u03ba\u03cc");
    const QString good = QStringLiteral("p\u00e4ss\u20ac");
    struct Case {
        QString name;
        QString earlier; // the password saved by an earlier save; empty: no earlier version
        TOTARemoteProfileCredential now;
        bool refused;
    };
    const Case cases[] = {
        {"new-cyrillic", QString(), password(cyrillic), true},
        {"new-greek", QString(), password(greek), true},
        {"old-cyrillic", QStringLiteral("old"), password(cyrillic), true},
        {"new-good", QString(), password(good), false},
        {"old-good", QStringLiteral("old"), password(good), false},
        {"old-file", QStringLiteral("old"), {QStringLiteral("/keys/\u043f.passfile"), false, true}, false},
    };
    // The earlier save.
    {
        TRemoteProfileManager mgr(ini());
        for (const Case& c : cases)
            if (!c.earlier.isEmpty())
                mgr.AddProfile(c.name, "Linux64", "old.example", 1, password(c.earlier), "/old", {}, false);
        ASSERT_NO_THROW(mgr.SaveOptions(ini()));
    }
    QMap<QString, QByteArray> filesBefore;
    QMap<QString, QStringList> sectionsBefore;
    for (const Case& c : cases) {
        filesBefore[c.name] = readFile(GetProfileFileName(c.name));
        sectionsBefore[c.name] = ini()->ReadSectionValues(kStoreSection + "\\" + c.name);
    }
    // The save with the new values: one report naming every refused profile.
    {
        TRemoteProfileManager mgr(ini());
        for (const Case& c : cases) {
            if (const OTAProfile old = mgr.GetProfile(c.name)) mgr.RemoveProfile(old);
            mgr.AddProfile(c.name, "Linux64", "new.example", 2, c.now, "/new", {item("/inc", "*.h", rpptInclude)},
                           false);
        }
        try {
            mgr.SaveOptions(ini());
            ADD_FAILURE() << "the save reported nothing";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("These connection profiles could not be saved:\r\n")))
                << qPrintable(e.Message());
            for (const Case& c : cases) {
                const QString line = c.name + ": " + RACipher::PasswordEncodingError(c.now.PasswordOrPassFile);
                EXPECT_EQ(e.Message().contains(line), c.refused) << qPrintable(c.name) << qPrintable(e.Message());
            }
        }
    }
    for (const Case& c : cases) {
        const QString section = kStoreSection + "\\" + c.name;
        if (c.refused) {
            EXPECT_EQ(readFile(GetProfileFileName(c.name)), filesBefore[c.name]) << qPrintable(c.name);
            EXPECT_EQ(ini()->ReadSectionValues(section), sectionsBefore[c.name]) << qPrintable(c.name);
        } else {
            EXPECT_EQ(ini()->ReadString(section, "HostName", ""), "new.example") << qPrintable(c.name);
            EXPECT_EQ(ini()->ReadInteger(section, "PathCount", 0), 1) << qPrintable(c.name);
            EXPECT_TRUE(QFileInfo::exists(GetProfileFileName(c.name))) << qPrintable(c.name);
        }
    }
    // The restart: every profile is the earlier version, the new one or
    // none, from the store and its file alike.
    TRemoteProfileManager again(ini());
    for (const Case& c : cases) {
        const OTAProfile p = again.GetProfile(c.name);
        if (c.refused && c.earlier.isEmpty()) {
            EXPECT_FALSE(p) << qPrintable(c.name);
            continue;
        }
        ASSERT_TRUE(p) << qPrintable(c.name);
        TOTARemoteProfileCredential expected = c.refused ? password(RACipher::Encrypt(c.earlier), true) : c.now;
        if (expected.IsPassword && !expected.IsEncrypted)
            expected = password(RACipher::Encrypt(expected.PasswordOrPassFile), true);
        EXPECT_EQ(p->GetCredential(), expected) << qPrintable(c.name);
        EXPECT_EQ(p->GetHostName(), c.refused ? "old.example" : "new.example") << qPrintable(c.name);
        QString name = c.name, platform, host, root;
        int port = 0;
        TOTARemoteProfileCredential fromFile;
        TOTARemoteProfilePathArray paths;
        ASSERT_TRUE(again.LoadProfileFile(QString(), name, platform, host, port, fromFile, root, paths, false));
        EXPECT_EQ(fromFile, expected) << qPrintable(c.name);
        EXPECT_EQ(host, p->GetHostName()) << qPrintable(c.name);
    }
}

// Profile names in the environment options file are MSBuild text: they
// are escaped, and an MSBuild evaluator takes them as they are (the host's
// own for every name; xbuild, which unescapes a property's value twice and
// expands it after unescaping, for a name without "%", "$(" and "@(").
TEST_F(StoreFaultsTest, ProfileNamesInTheEnvironmentOptionsReadBackAsTheyAre)
{
    const QString names[] = {QStringLiteral("dollar$(Platform)at@(Items)pct%41"), QStringLiteral("semi;colon'quote")};
    const QString platforms[] = {QStringLiteral("OSX64"), QStringLiteral("Linux64")};
    TRemoteProfileManager mgr(AppIniFile());
    for (int i = 0; i < 2; ++i) add(mgr, names[i], platforms[i], true);
    mgr.SaveOptions(AppIniFile());
    mgr.WriteEnvOptions();
    SaveEnvironmentOptions();
    QTemporaryDir dir;
    QFile w(dir.filePath("wrapper.proj"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(QStringLiteral("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" "
                           "DefaultTargets=\"Show\">\n  <Import Project=\"%1\"/>\n"
                           "  <Target Name=\"Show\"><Message Importance=\"high\" "
                           "Text=\"PROFILE=[$(Profile)] DEFAULT=[$(DefaultProfile)]\"/></Target>\n</Project>\n")
                .arg(EnvOptionsFileName().toHtmlEscaped())
                .toUtf8());
    w.close();
    for (int i = 0; i < 2; ++i) {
        const QString profile = ReadEnvOption("Profile", "'$(Profile)'=='' And '$(Platform)'=='" + platforms[i] + "'");
        const QString byDefault = ReadEnvOption("DefaultProfile", "'$(Platform)'=='" + platforms[i] + "'");
        EXPECT_EQ(profile, MSBuildEscapeText(names[i]));
        EXPECT_EQ(byDefault, MSBuildEscapeText(names[i]));
        const TMSBuildEvaluation e = TMSBuildEvaluation::Evaluate(w.fileName(), {{"Platform", platforms[i]}});
        EXPECT_EQ(MSBuildUnescape(e.Property("Profile")), names[i]);
        EXPECT_EQ(MSBuildUnescape(e.Property("DefaultProfile")), names[i]);
    }
    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xbuild, {"/nologo", "/verbosity:minimal", "/p:Platform=" + platforms[1], w.fileName()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(out.contains("PROFILE=[" + names[1] + "] DEFAULT=[" + names[1] + "]")) << qPrintable(out);
}

} // namespace
