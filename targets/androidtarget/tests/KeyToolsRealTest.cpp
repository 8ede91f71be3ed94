// The key tool wrapper against the JDK's keytool and jarsigner: a keystore
// made, listed, extended, re-passworded and checked through the wrapper,
// a key that signs an archive jarsigner verifies, the store kinds' limits,
// and input that is not a keystore.
#include "KeyToolsWrapper.h"

#include "KeyToolsTestSupport.h"

#include "hostcore/ProcessRunner.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace KeyToolsWrapper;

namespace {

// Blanks, quotes, "$" and a backslash: everything a command line would mangle.
const QString kRealStorePass = QStringLiteral("st ore\"$PATH'\\pw");
// Differs from the store password, so a test can tell which of the two was handed to the tool.
const QString kRealKeyPass = QStringLiteral("k ey $HOME \"q\"");

// Runs the real JDK programs, so results depend on the machine. Each test has its own temporary
// directory, and the keystore does not exist until a test makes it.
class KeyToolsReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool = keytooltest::RealKeyTool();
        // Skipping in SetUp also keeps the test body from running, so the tests can take a
        // non-empty tool path for granted.
        if (tool.isEmpty()) GTEST_SKIP() << "no JDK key tool on this machine";
        // The blank in the name checks that the path reaches the tool as one argument.
        store = dir.filePath(QStringLiteral("release key.keystore"));
    }
    // Runs a JDK tool with passwords in its environment.
    kx::ProcessOutcome Jdk(const QString& name, const QStringList& args, const QList<QPair<QString, QString>>& env = {})
    {
        kx::ProcessRun run;
        run.program = keytooltest::JdkTool(name);
        run.arguments = args;
        // The passwords travel as environment variables and the arguments name only the variable,
        // as in "-storepass:env SP", so quotes and dollar signs need no escaping.
        run.setEnvironment = env;
        return kx::ExecWaitToString(run);
    }
    QString tool;
    QTemporaryDir dir;
    QString store;
};

} // namespace

TEST_F(KeyToolsReal, AKeystoreLivesThroughTheWrappersOperations)
{
    TKeyTools k(tool);
    k.SetFilename(store);
    k.SetStorePassWord(kRealStorePass);
    // The keystore does not exist yet, so adding the first alias also creates it. The key gets the
    // store's password because the default store kind has no separate ones.
    ASSERT_TRUE(
        k.AddAlias(QStringLiteral("first"), QStringLiteral("cn=Ann Lee,o=Test"), QStringLiteral("30"), kRealStorePass))
        << k.LastError().toStdString();
    EXPECT_EQ(k.CurrentAlias(), QStringLiteral("first"));
    ASSERT_TRUE(k.Open(store, kRealStorePass)) << k.LastError().toStdString();
    QStringList names;
    // Populate replaces the list's contents: the same variable is reused below and must then hold
    // two names, not three.
    k.Populate(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("first")});
    // The date getters answer for the current alias, so one has to be chosen first.
    k.SetCurrentAlias(QStringLiteral("first"));
    EXPECT_FALSE(k.GetCurrentAliasCreationDate().isEmpty());
    EXPECT_TRUE(k.GetCurrentAliasValidFrom().contains(QLatin1String("until:")));

    const QString info = k.GetAliasInfo(store, kRealStorePass, QStringLiteral("first"));
    EXPECT_TRUE(info.contains(QLatin1String("Alias name: first"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("SHA256withRSA"))) << info.toStdString();

    ASSERT_TRUE(k.AddAlias(QStringLiteral("second"), QStringLiteral("cn=Bo"), QStringLiteral("10"), kRealStorePass));
    // Adding an alias does not count as a listing here; the certificates are read again before
    // Populate is asked for the new name.
    ASSERT_TRUE(k.GetCertificates());
    k.Populate(names);
    EXPECT_EQ(names, QStringList({QStringLiteral("first"), QStringLiteral("second")}));

    // Wrong passwords: the tool's reason for the listing, the fixed text for
    // the check; the check never writes the real keystore.
    const QByteArray before = keytooltest::FileBytes(store);
    EXPECT_FALSE(k.Open(store, QStringLiteral("wrong password")));
    EXPECT_TRUE(k.LastError().contains(QLatin1String("keystore password was incorrect")))
        << k.LastError().toStdString();
    // Opens with the right password again, so the check starts from a good state and the next
    // failure is down to the store password alone.
    ASSERT_TRUE(k.Open(store, kRealStorePass));
    k.SetCurrentAlias(QStringLiteral("first"));
    k.SetCurrentAliasPass(kRealStorePass);
    EXPECT_TRUE(k.CheckValid()) << k.LastError().toStdString();
    k.SetStorePassWord(QStringLiteral("wrong password"));
    EXPECT_FALSE(k.CheckValid());
    EXPECT_EQ(k.LastError(), sCheckCertificateFailed);
    EXPECT_EQ(keytooltest::FileBytes(store), before);

    // A new store password, then the old one no longer opens it.
    k.SetStorePassWord(kRealStorePass);
    const QString newPass = QStringLiteral("n3w \"pass\" $1");
    ASSERT_TRUE(k.RunChangePassword(kRealStorePass, newPass)) << k.LastError().toStdString();
    EXPECT_FALSE(k.Open(store, kRealStorePass));
    // Besides proving the new password, this leaves it in the wrapper, where the deletion below
    // needs it.
    ASSERT_TRUE(k.Open(store, newPass));

    k.SetCurrentAlias(QStringLiteral("second"));
    ASSERT_TRUE(k.DeleteAlias()) << k.LastError().toStdString();
    ASSERT_TRUE(k.GetCertificates());
    k.Populate(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("first")});

    // The key signs an archive that jarsigner verifies.
    if (keytooltest::JdkTool(QStringLiteral("jar")).isEmpty()
        || keytooltest::JdkTool(QStringLiteral("jarsigner")).isEmpty())
        GTEST_SKIP() << "no jar or jarsigner";
    const QString content = dir.filePath(QStringLiteral("hello.txt"));
    {
        // The inner block closes the file, and so flushes it, before the jar tool reads it.
        QFile f(content);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello\n");
    }
    const QString jar = dir.filePath(QStringLiteral("small app.jar"));
    // With -C the tool changes to the directory first, so the entry is stored as plain hello.txt.
    ASSERT_EQ(Jdk(QStringLiteral("jar"),
                  {QStringLiteral("cf"), jar, QStringLiteral("-C"), dir.path(), QStringLiteral("hello.txt")})
                  .exitCode,
              0);
    // No key password is given: in this store the key shares the store password, which is newPass
    // by now. A signature made this way also shows that the password change reached the key.
    const kx::ProcessOutcome signing =
        Jdk(QStringLiteral("jarsigner"),
            {QStringLiteral("-keystore"), store, QStringLiteral("-storepass:env"), QStringLiteral("SP"),
             QStringLiteral("-sigalg"), QStringLiteral("SHA256withRSA"), jar, QStringLiteral("first")},
            {{QStringLiteral("SP"), newPass}});
    ASSERT_EQ(signing.exitCode, 0) << signing.output.toStdString();
    const kx::ProcessOutcome verify = Jdk(QStringLiteral("jarsigner"), {QStringLiteral("-verify"), jar});
    EXPECT_EQ(verify.exitCode, 0);
    // The exit code is not enough, since jarsigner -verify also ends with 0 for an unsigned
    // archive; the text makes the difference.
    EXPECT_TRUE(verify.output.contains(QLatin1String("jar verified."))) << verify.output.toStdString();
}

TEST_F(KeyToolsReal, AliasPasswordsFollowTheStoreKind)
{
    // The tool's own default kind (PKCS12) has no alias passwords of its own.
    TKeyTools k(tool);
    k.SetFilename(store);
    k.SetStorePassWord(kRealStorePass);
    ASSERT_TRUE(k.AddAlias(QStringLiteral("a"), QStringLiteral("cn=a"), QStringLiteral("5"), kRealStorePass));
    // The refusal has to come back as a failure with the tool's own reason, not pass as a change
    // that did nothing.
    EXPECT_FALSE(k.RunChangeAliasPassword(kRealStorePass, QStringLiteral("another one")));
    EXPECT_TRUE(k.LastError().contains(QLatin1String("PKCS12"))) << k.LastError().toStdString();

    // A JKS store made by the tool itself, with a key password of its own.
    const QString jks = dir.filePath(QStringLiteral("old kind.jks"));
    // Made with keytool directly, because AddAlias in this test yields the default kind. The store
    // and key passwords go in through two variables, SP and KP, so they can differ.
    const kx::ProcessOutcome made =
        Jdk(QStringLiteral("keytool"),
            {QStringLiteral("-genkeypair"), QStringLiteral("-storetype"), QStringLiteral("JKS"),
             QStringLiteral("-keystore"), jks, QStringLiteral("-storepass:env"), QStringLiteral("SP"),
             QStringLiteral("-alias"), QStringLiteral("k"), QStringLiteral("-keypass:env"), QStringLiteral("KP"),
             QStringLiteral("-dname"), QStringLiteral("cn=k"), QStringLiteral("-keyalg"), QStringLiteral("RSA"),
             QStringLiteral("-keysize"), QStringLiteral("2048")},
            {{QStringLiteral("SP"), kRealStorePass}, {QStringLiteral("KP"), kRealKeyPass}});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    ASSERT_TRUE(k.Open(jks, kRealStorePass)) << k.LastError().toStdString();
    k.SetCurrentAlias(QStringLiteral("k"));
    // The check needs both passwords: Open supplied the store's, and this is the key's own.
    k.SetCurrentAliasPass(kRealKeyPass);
    EXPECT_TRUE(k.CheckValid()) << k.LastError().toStdString();
    const QString newKey = QStringLiteral("new key \"2\"");
    ASSERT_TRUE(k.RunChangeAliasPassword(kRealKeyPass, newKey)) << k.LastError().toStdString();
    // The change alters the keystore but not the alias password held by the wrapper. The old one
    // now fails until the new one is set.
    EXPECT_FALSE(k.CheckValid());
    k.SetCurrentAliasPass(newKey);
    EXPECT_TRUE(k.CheckValid()) << k.LastError().toStdString();
}

TEST_F(KeyToolsReal, PasswordsOutsideAsciiReachTheTool)
{
    const QString pass = QStringLiteral("pässwörd ünïcode");
    // The default kind refuses them: its reason is reported and no store made.
    TKeyTools k(tool);
    k.SetFilename(store);
    k.SetStorePassWord(pass);
    EXPECT_FALSE(k.AddAlias(QStringLiteral("a"), QStringLiteral("cn=a"), QStringLiteral("5"), pass));
    EXPECT_FALSE(k.LastError().isEmpty());
    // The reason shown to the user must not repeat the password.
    EXPECT_FALSE(k.LastError().contains(pass));
    EXPECT_FALSE(QFileInfo::exists(store));
    // A JKS store takes them; the wrapper opens it with the same text.
    const QString jks = dir.filePath(QStringLiteral("umlaut.jks"));
    // The tool is called directly to choose the JKS kind. Here SP serves as both store and key
    // password.
    ASSERT_EQ(Jdk(QStringLiteral("keytool"),
                  {QStringLiteral("-genkeypair"), QStringLiteral("-storetype"), QStringLiteral("JKS"),
                   QStringLiteral("-keystore"), jks, QStringLiteral("-storepass:env"), QStringLiteral("SP"),
                   QStringLiteral("-keypass:env"), QStringLiteral("SP"), QStringLiteral("-alias"), QStringLiteral("u"),
                   QStringLiteral("-dname"), QStringLiteral("cn=u"), QStringLiteral("-keyalg"), QStringLiteral("RSA")},
                  {{QStringLiteral("SP"), pass}})
                  .exitCode,
              0);
    EXPECT_TRUE(k.Open(jks, pass)) << k.LastError().toStdString();
    // A spelled-out form of the same words must fail, which shows that the umlauts themselves
    // count.
    EXPECT_FALSE(k.Open(jks, QStringLiteral("passwoerd uenicode")));
}

TEST_F(KeyToolsReal, AFileThatIsNoKeystoreIsReportedAndLeftAlone)
{
    {
        // The block closes the file, so its text is on disk before the wrapper looks at it.
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a keystore\n");
    }
    TKeyTools k(tool);
    EXPECT_FALSE(k.Open(store, kRealStorePass));
    EXPECT_TRUE(k.LastError().startsWith(QLatin1String("keytool error"))) << k.LastError().toStdString();
    // An alias and a key password are set so that the calls below lack nothing but a real
    // keystore.
    k.SetCurrentAlias(QStringLiteral("x"));
    k.SetCurrentAliasPass(kRealKeyPass);
    EXPECT_FALSE(k.CheckValid());
    EXPECT_FALSE(k.DeleteAlias());
    // For a missing file this call would create a store, so here it must fail rather than replace
    // the existing file.
    EXPECT_FALSE(k.AddAlias(QStringLiteral("x"), QStringLiteral("cn=x"), QStringLiteral("1"), kRealKeyPass));
    // Compared after all four failed operations, so none of them may have rewritten or truncated
    // the file.
    EXPECT_EQ(keytooltest::FileBytes(store), QByteArray("this is not a keystore\n"));
}
