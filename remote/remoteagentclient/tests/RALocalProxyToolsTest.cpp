// The local agent's packaging and signing commands: their exact arguments
// (stand-ins that record them), and the real aapt, keytool, jarsigner,
// zipalign and strip of this machine.
#include "LocalAgentTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace RALocalProxy;
using namespace localagenttest;

namespace {

// The password decrypter is installed through a free function and not on the agent object, so it
// outlives a single test's agent. This fixture therefore clears it after each test, including
// tests that never set one.
class LocalTools : public LocalAgentTest {
protected:
    void SetUp() override
    {
        LocalAgentTest::SetUp();
        // The JDK tools start faster without their optimizing compiler.
        qputenv("JAVA_TOOL_OPTIONS", "-XX:TieredStopAtLevel=1 -XX:+UseSerialGC -XX:-UsePerfData");
    }
    void TearDown() override
    {
        // An empty function takes out whatever lambda the test installed; otherwise the next test
        // would decipher with the rules of the previous one.
        SetHostPasswordDecrypter({});
        LocalAgentTest::TearDown();
    }
};

// Gives an empty string when the program is not on the PATH, which the tests use to skip
// themselves. Links are resolved, so the path that appears in an expected error message is the
// path of the real file.
QString SystemTool(const QString& name)
{
    const QString p = QStandardPaths::findExecutable(name);
    return p.isEmpty() ? p : QFileInfo(p).canonicalFilePath();
}

// Runs a program and gives its exit code (-1 when it did not run) and output.
int Exec(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    // Standard error goes into the same output, so a failed check can print the tool's complaint
    // along with its normal text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // The wait fails both when the program never started and when it is still running after 20
    // seconds; both cases become -1 and leave `output` untouched.
    if (!p.waitForFinished(20000)) return -1;
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    // After a crash the exit code has no meaning, so a crash is reported as -1 too.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// ---- arguments ------------------------------------------------------------------------------------

TEST_F(LocalTools, AndroidPackageArguments)
{
    FakeTool aapt(Dir("sdk"), "aapt");
    // One call and the arguments it adds after the fixed head. An empty `res`, `asset` or
    // `classes` must drop its argument altogether, option name included, and not pass an empty
    // one.
    struct Case {
        QString res, asset, classes;
        bool debug;
        QStringList tail;
    } cases[] = {
        {"", "", "", false, {Dir("src")}},
        {"res",
         "assets",
         "classes",
         true,
         {"-S", Dir("res"), "-A", Dir("assets"), "--debug-mode", "--error-on-failed-insert", Dir("src"),
          Dir("classes")}},
        {"res", "", "", false, {"-S", Dir("res"), Dir("src")}},
    };
    // The call gets relative names while the expected arguments are absolute, so the working
    // directory must be the test folder. It belongs to the whole process and is put back after the
    // loop.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(Dir());
    for (const Case& c : cases) {
        // Relative paths and "\" separators are fixed up; the base is passed unchanged.
        EXPECT_TRUE(agent.CreateAndroidPackageFile("sdk\\aapt", "src", c.classes, c.res, c.asset,
                                                   "proj\\AndroidManifest.xml", "base\\android.jar", "out\\a.apk",
                                                   c.debug));
        // For example "proj\\AndroidManifest.xml" must arrive as the absolute path with "/", while
        // "base\\android.jar" keeps its backslash. The tail follows in a fixed order: resources,
        // assets, the two debug flags, sources, classes.
        EXPECT_EQ(aapt.Calls().last(), QStringList({"package", "-f", "-M", Dir("proj/AndroidManifest.xml"), "-F",
                                                    Dir("out/a.apk"), "-I", "base\\android.jar"})
                                           + c.tail);
    }
    QDir::setCurrent(cwd);
}

TEST_F(LocalTools, SigningAndKeyArguments)
{
    FakeTool jarsigner(Dir("jdk"), "jarsigner");
    // With both algorithm names empty, neither -sigalg nor -digestalg is passed. The alias "my
    // key" must arrive as one argument despite its space.
    EXPECT_TRUE(
        agent.JarSignApplication(jarsigner.Path(), Dir("a.apk"), "my key", Dir("ks.p12"), "", "", "sp", "kp", false));
    EXPECT_EQ(jarsigner.Calls().last(),
              QStringList({"-keystore", Dir("ks.p12"), "-storepass", "sp", "-keypass", "kp", Dir("a.apk"), "my key"}));
    // The quotes around "s p" group the words on the command line and are gone when the tool sees
    // the value.
    EXPECT_TRUE(agent.JarSignApplication(jarsigner.Path(), Dir("a.apk"), "k", Dir("ks.p12"), "SHA256withRSA", "SHA-256",
                                         "\"s p\"", "kp", false));
    EXPECT_EQ(jarsigner.Calls().last(),
              QStringList({"-keystore", Dir("ks.p12"), "-storepass", "s p", "-keypass", "kp", "-sigalg",
                           "SHA256withRSA", "-digestalg", "SHA-256", Dir("a.apk"), "k"}));
    // Stored passwords are deciphered by the host first.
    SetHostPasswordDecrypter([](const QString& s) { return s.startsWith("enc:") ? s.mid(4) : QString(); });
    // The last argument, true, asks for deciphering: "enc:one" loses its first four characters and
    // arrives as "one". The lambda gives an empty string for text without the prefix, so
    // deciphering a plain password would show up here as an empty argument.
    EXPECT_TRUE(agent.JarSignApplication(jarsigner.Path(), Dir("a.apk"), "k", Dir("ks.p12"), "", "", "enc:one",
                                         "enc:two", true));
    EXPECT_EQ(jarsigner.Calls().last(),
              QStringList({"-keystore", Dir("ks.p12"), "-storepass", "one", "-keypass", "two", Dir("a.apk"), "k"}));

    FakeTool keytool(Dir("jdk"), "keytool");
    // The decrypter is still installed, yet "kp" and "sp" must arrive as given, since key
    // generation takes plain passwords. The quoted name has to stay one argument although it holds
    // a comma and a space.
    EXPECT_TRUE(agent.GenerateKeyPair(keytool.Path(), "alias1", "RSA", 2048, "SHA256withRSA", "\"CN=Test, O=Org\"",
                                      "kp", 10000, Dir("new.p12"), "sp"));
    EXPECT_EQ(keytool.Calls().last(),
              QStringList({"-genkey", "-alias", "alias1", "-keyalg", "RSA", "-keysize", "2048", "-sigalg",
                           "SHA256withRSA", "-dname", "CN=Test, O=Org", "-keypass", "kp", "-validity", "10000",
                           "-keystore", Dir("new.p12"), "-storepass", "sp"}));
}

TEST_F(LocalTools, AlignStripAndStorePackageArguments)
{
    FakeTool zipalign(Dir("bt"), "zipalign");
    // The folder new/folder does not exist before this call; the check after it expects the call
    // to have made it.
    EXPECT_TRUE(agent.ZipAlignApplication(zipalign.Path(), Dir("a.apk"), Dir("new/folder/b.apk"), 4));
    EXPECT_EQ(zipalign.Calls().last(), QStringList({"4", Dir("a.apk"), Dir("new/folder/b.apk")}));
    EXPECT_TRUE(QFileInfo(Dir("new/folder")).isDir());

    FakeTool strip(Dir("ndk"), "strip");
    // An empty output path means stripping in place, so no -o is passed. With a path, as in the
    // next call, -o comes after the input and the output folder is made.
    EXPECT_TRUE(agent.StripDebug(strip.Path(), Dir("lib.so"), ""));
    EXPECT_EQ(strip.Calls().last(), QStringList({"--strip-debug", "--strip-unneeded", Dir("lib.so")}));
    EXPECT_TRUE(agent.StripDebug(strip.Path(), Dir("lib.so"), Dir("stripped/lib.so")));
    EXPECT_EQ(strip.Calls().last(),
              QStringList({"--strip-debug", "--strip-unneeded", Dir("lib.so"), "-o", Dir("stripped/lib.so")}));
    EXPECT_TRUE(QFileInfo(Dir("stripped")).isDir());

    FakeTool makeappx(Dir("win"), "makeappx");
    // The method takes the package before the map file, but the tool expects them the other way
    // round, each behind its own option.
    EXPECT_TRUE(agent.CreateUWPPackageFile(makeappx.Path(), Dir("p.appx"), Dir("map.txt")));
    EXPECT_EQ(makeappx.Calls().last(), QStringList({"pack", "-f", Dir("map.txt"), "-p", Dir("p.appx")}));

    FakeTool signtool(Dir("win"), "signtool");
    SetHostPasswordDecrypter([](const QString& s) { return s.startsWith("enc:") ? s.mid(4) : QString(); });
    // An empty password leaves out -p entirely. There is no flag for deciphering here: in the next
    // call "enc:pfx pass" is deciphered to "pfx pass" without being asked for.
    EXPECT_TRUE(agent.SignUWPPackage(signtool.Path(), Dir("p.appx"), Dir("c.pfx"), "SHA256", ""));
    EXPECT_EQ(signtool.Calls().last(), QStringList({"sign", "-f", Dir("c.pfx"), "-fd", "SHA256", Dir("p.appx")}));
    EXPECT_TRUE(agent.SignUWPPackage(signtool.Path(), Dir("p.appx"), Dir("c.pfx"), "SHA256", "enc:pfx pass"));
    EXPECT_EQ(signtool.Calls().last(),
              QStringList({"sign", "-f", Dir("c.pfx"), "-p", "pfx pass", "-fd", "SHA256", Dir("p.appx")}));
}

TEST_F(LocalTools, AFailingSignToolShowsNoPassword)
{
    FakeTool signtool(Dir("win"), "signtool");
    // The fake tool repeats the deciphered password in its own error text, so masking the command
    // line alone would not be enough to pass.
    signtool.Rule({{"stderr", "SignTool Error: password pfx pass is wrong\n"}, {"exit", 1}});
    SetHostPasswordDecrypter([](const QString& s) { return s.mid(4); });
    EXPECT_FALSE(agent.SignUWPPackage(signtool.Path(), Dir("p.appx"), Dir("c.pfx"), "SHA256", "enc:pfx pass"));
    std::int32_t n = 0;
    const QString text = agent.GetLastError(n);
    EXPECT_EQ(n, 8);
    // Both places show the password as eight asterisks, whatever its length. The tool's "\n" comes
    // back as "\r\n", and the code 1 in the text is the tool's exit code, while 8 is the agent's
    // own error number.
    EXPECT_EQ(text,
              QStringLiteral("Unable to execute '\"%1\" sign -f \"%2\" -p \"********\" -fd SHA256 \"%3\"' (Error 1)"
                             "\r\nSignTool Error: password ******** is wrong\r\n")
                  .arg(signtool.Path(), Dir("c.pfx"), Dir("p.appx")));
}

// ---- targets and launcher --------------------------------------------------------------------------

TEST_F(LocalTools, AndroidTargets)
{
    FakeTool android(Dir("tools"), "android");
    // Four lines go in and two names come out: the add-on line does not begin with "android-", and
    // android-21 must lose its "\r" as well as its "\n".
    android.On({"list", "targets", "-c"}, "android-19\nGoogle Inc.:Google APIs:19\nandroid-21\r\nandroid-23");
    const auto targets = agent.GetAndroidTargets(android.Path());
    ASSERT_TRUE(targets.has_value());
    // A last line without a line end is not read.
    EXPECT_EQ(*targets, QStringList({"android-19", "android-21"}));

    FakeTool broken(Dir("tools2"), "android");
    // The target name stands on standard error of a failing run, so it must not be taken for a
    // result. Failure still gives a list, an empty one, and only the error number tells it from a
    // tool that found no targets.
    broken.Rule({{"stderr", "android-99 is not a target\n"}, {"exit", 1}});
    const auto none = agent.GetAndroidTargets(broken.Path());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(agent.LastErrNo(), 8);

    // No program exists at this path. Error 4 marks a tool that could not be found, as against 8
    // for one that ran and failed.
    const auto missing = agent.GetAndroidTargets(Dir("tools3/android"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->isEmpty());
    EXPECT_EQ(agent.LastErrNo(), 4);
}

TEST_F(LocalTools, LauncherMarkers)
{
    EXPECT_EQ(agent.GetAndroidLauncher("/sdk\\platform-tools/adb", "", false),
              QStringLiteral("/sdk/platform-tools/adb"));
    // The device name follows its marker, and the debug marker ends with a space. Without a
    // device, as in the next check, that marker goes together with its value.
    EXPECT_EQ(agent.GetAndroidLauncher("/sdk/adb", "emulator-5554", true),
              QStringLiteral("/sdk/adb %androiddevice% emulator-5554 %@debugmode% "));
    EXPECT_EQ(agent.GetAndroidLauncher("/sdk/adb", "", true), QStringLiteral("/sdk/adb %@debugmode% "));
}

// ---- the real tools ------------------------------------------------------------------------------------

TEST_F(LocalTools, RealPackageSignAndAlign)
{
    const QString aapt = SystemTool("aapt"), keytool = SystemTool("keytool"), jarsigner = SystemTool("jarsigner"),
                  zipalign = SystemTool("zipalign");
    if (aapt.isEmpty() || keytool.isEmpty() || jarsigner.isEmpty() || zipalign.isEmpty())
        GTEST_SKIP() << "aapt, keytool, jarsigner or zipalign missing";

    WriteFile(
        Dir("proj/AndroidManifest.xml"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"com.example.tiny\"/>\n");
    WriteFile(Dir("proj/res/values/strings.xml"), "<resources><string name=\"app\">Tiny</string></resources>\n");
    WriteFile(Dir("proj/assets/data.txt"), "asset\n");
    WriteFile(Dir("proj/src/hello.txt"), "hello\n");
    // An empty archive stands in for the platform's base package.
    WriteFile(Dir("base.jar"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    // Packaging gets a folder that already exists; only `final`, the target of the alignment step
    // below, is left for the agent to make.
    QDir().mkpath(Dir("out"));
    ASSERT_TRUE(agent.CreateAndroidPackageFile(aapt, Dir("proj/src"), "", Dir("proj/res"), Dir("proj/assets"),
                                               Dir("proj/AndroidManifest.xml"), Dir("base.jar"),
                                               Dir("out/unsigned.apk"), false))
        << qPrintable(agent.LastErrorText());
    ASSERT_TRUE(QFileInfo(Dir("out/unsigned.apk")).size() > 0);

    SetHostPasswordDecrypter([](const QString& s) { return s.startsWith("enc:") ? s.mid(4) : QString(); });
    QDir().mkpath(Dir("keys")); // keytool does not make the key store's folder
    // The password has spaces, so this also proves the quoting against a real command line. Store
    // and key share it because a PKCS12 store made by keytool does not support different ones.
    ASSERT_TRUE(agent.GenerateKeyPair(keytool, "tiny", "EC", 256, "SHA256withECDSA", "\"CN=Tiny Test, O=Example\"",
                                      "store pass 1", 365, Dir("keys/release.p12"), "store pass 1"))
        << qPrintable(agent.LastErrorText());
    ASSERT_TRUE(agent.JarSignApplication(jarsigner, Dir("out/unsigned.apk"), "tiny", Dir("keys/release.p12"),
                                         "SHA256withECDSA", "SHA-256", "enc:store pass 1", "enc:store pass 1", true))
        << qPrintable(agent.LastErrorText());
    QString out;
    EXPECT_EQ(Exec(jarsigner, {"-verify", Dir("out/unsigned.apk")}, &out), 0);
    EXPECT_TRUE(out.contains("jar verified.")) << qPrintable(out);

    // Alignment has to come after jarsigner, which rewrites the archive and would shift entries
    // that were already aligned.
    ASSERT_TRUE(agent.ZipAlignApplication(zipalign, Dir("out/unsigned.apk"), Dir("final/tiny.apk"), 4))
        << qPrintable(agent.LastErrorText());
    EXPECT_EQ(Exec(zipalign, {"-c", "4", Dir("final/tiny.apk")}, &out), 0) << qPrintable(out);
}

TEST_F(LocalTools, RealJarSignerWithAWrongPasswordFailsWithoutShowingIt)
{
    const QString keytool = SystemTool("keytool"), jarsigner = SystemTool("jarsigner");
    if (keytool.isEmpty() || jarsigner.isEmpty()) GTEST_SKIP() << "keytool or jarsigner missing";
    ASSERT_TRUE(agent.GenerateKeyPair(keytool, "k", "EC", 256, "SHA256withECDSA", "CN=K", "right-pass", 30,
                                      Dir("k.p12"), "right-pass"))
        << qPrintable(agent.LastErrorText());
    // These 22 bytes, a four-byte signature and 18 zeros, are a ZIP end record without entries.
    // The length is given explicitly for both parts, as a plain C string would stop at the first
    // zero.
    WriteFile(Dir("a.jar"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_FALSE(agent.JarSignApplication(jarsigner, Dir("a.jar"), "k", Dir("k.p12"), "", "", "wrong-pass",
                                          "wrong-pass", false));
    std::int32_t n = 0;
    const QString text = agent.GetLastError(n);
    EXPECT_EQ(n, 8);
    // Only the beginning is compared, because the text after the first line is jarsigner's own and
    // may differ between JDKs. The search for the password below covers that remainder.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Unable to execute '\"%1\" -keystore \"%2\" -storepass ******** "
                                               "-keypass ******** \"%3\" \"k\"' (Error 1)\r\n")
                                    .arg(jarsigner, Dir("k.p12"), Dir("a.jar"))))
        << qPrintable(text);
    EXPECT_FALSE(text.contains("wrong-pass"));
}

// Section names of an ELF file, read with the system's readelf.
QStringList Sections(const QString& file)
{
    QString out;
    // A failed run gives an empty list, so callers must check for that before they conclude that a
    // section is absent.
    if (Exec(SystemTool("readelf"), {"-S", "-W", file}, &out) != 0) return {};
    QStringList names;
    // From "  [ 1] .text PROGBITS ..." this takes ".text". The heading "[Nr] Name" has no digits
    // and is passed over; the nameless entry 0 yields its type, "NULL".
    static const QRegularExpression row(QStringLiteral("^\\s*\\[\\s*\\d+\\]\\s+(\\S+)"));
    for (const QString& line : out.split('\n')) {
        const auto m = row.match(line);
        if (m.hasMatch()) names << m.captured(1);
    }
    return names;
}

TEST_F(LocalTools, RealStripRemovesDebugInformation)
{
    const QString strip = SystemTool("strip");
    if (strip.isEmpty() || SystemTool("readelf").isEmpty()) GTEST_SKIP() << "binutils missing";
    const QString sample = Dir("bin/stripsample");
    QDir().mkpath(Dir("bin"));
    ASSERT_TRUE(QFile::copy(EnvPath("KX_STRIPSAMPLE"), sample));
    const QStringList before = Sections(sample);
    // Without debug information and a symbol table in the sample, the checks after stripping would
    // pass without proving anything.
    ASSERT_TRUE(before.contains(".debug_info")) << qPrintable(before.join(' '));
    ASSERT_TRUE(before.contains(".symtab"));

    ASSERT_TRUE(agent.StripDebug(strip, sample, Dir("out/stripped"))) << qPrintable(agent.LastErrorText());
    const QStringList after = Sections(Dir("out/stripped"));
    // An empty list would mean that readelf failed, and the loop below would then check nothing.
    ASSERT_FALSE(after.isEmpty());
    for (const QString& s : after) EXPECT_FALSE(s.startsWith(".debug")) << qPrintable(s);
    EXPECT_FALSE(after.contains(".symtab"));
    EXPECT_TRUE(after.contains(".text"));
    EXPECT_EQ(Sections(sample), before); // the input stays as it was
    QString out;
    // Running the result shows that stripping kept both the code and the right to execute the
    // file.
    EXPECT_EQ(Exec(Dir("out/stripped"), {}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("stripsample 42\n"));

    // In place, without an output path.
    ASSERT_TRUE(agent.StripDebug(strip, sample, ""));
    // The sample itself has changed now, which is why its comparison with `before` had to come
    // earlier.
    EXPECT_FALSE(Sections(sample).contains(".debug_info"));

    // Not an ELF file: the tool's complaint is the message.
    WriteFile(Dir("text.so"), "not an object\n");
    EXPECT_FALSE(agent.StripDebug(strip, Dir("text.so"), ""));
    EXPECT_EQ(agent.LastErrNo(), 8);
    EXPECT_TRUE(agent.LastErrorText().startsWith(
        QStringLiteral("Unable to execute '\"%1\" --strip-debug --strip-unneeded \"%2\"' (Error 1)\r\n")
            .arg(strip, Dir("text.so"))))
        << qPrintable(agent.LastErrorText());
}

} // namespace
