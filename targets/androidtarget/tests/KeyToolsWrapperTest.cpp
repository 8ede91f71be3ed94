// The key tool wrapper against a scripted tool: the listing parser, the
// command vectors with passwords only in the child's environment, the rerun
// and error rules, time-out and large output, a missing tool, the check on
// a private copy and the password cache.
#include "KeyToolsWrapper.h"

#include "KeyToolsTestSupport.h"

#include "hostcore/HostExceptions.h"
#include "kxtest/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace KeyToolsWrapper;
using keytooltest::ScriptedKeyTool;

namespace {

// These tests drive TKeyTools against a shell script that stands in for the real tool and then
// read back what each child process was given. A test sets the script's behaviour, calls a wrapper
// method, and compares the return value, LastError() and the recorded run files. Run numbers
// matter throughout: the script counts its starts in its folder, so a rerun by the wrapper shows
// up as run 2 until reset() removes the counter. The listing parser is a plain function and is
// tested without any process. The two passwords here hold spaces, quotes, a dollar sign and a
// non-ASCII letter, so a trip through a shell or a wrong encoding would change them.
const QString kStorePass = QStringLiteral("store pw \"$HOME\" ä");
const QString kKeyPass = QStringLiteral("key 'pw' $x");

// One listing text and the records expected from it, in order. The members of each record are the
// alias name, the creation date and the validity text; what goes into the failure message.
struct ListingCase {
    const char* what;
    QString output;
    QList<TAliasRec> expected;
};

} // namespace

TEST(KeyToolsListing, ParsesRecordsAsTheToolPrintsThem)
{
    // The label may stand anywhere in a line and is cut out once, with the text around it kept. In
    // the last case "x " and " alias name: g" are joined, which is why the expected name has two
    // spaces after the x. In the second case the value d1 must come out without the carriage
    // return that ends its line.
    const QList<ListingCase> cases = {
        {"nothing", QString(), {}},
        {"lines before the first alias are ignored",
         QStringLiteral(
             "Creation date: early\nValid from: x\nAlias name: a\nCreation date: d1\r\nValid from: v1 until: v2\n"),
         {{QStringLiteral("a"), QStringLiteral("d1"), QStringLiteral("v1 until: v2")}}},
        {"labels in any case, later lines overwrite",
         QStringLiteral("ALIAS NAME:  b \nvalid FROM: first\nValid from: second\nalias name: c\n"),
         {{QStringLiteral("b"), QString(), QStringLiteral("second")}, {QStringLiteral("c"), QString(), QString()}}},
        {"an empty name opens a record that is never added",
         QStringLiteral("Alias name:\nCreation date: lost\nAlias name: d\nCreation date: kept\n"),
         {{QStringLiteral("d"), QStringLiteral("kept"), QString()}}},
        {"a name listed twice keeps its place with the later values",
         QStringLiteral("Alias name: e\nCreation date: 1\nAlias name: f\nAlias name: e\nCreation date: 2\n"),
         {{QStringLiteral("e"), QStringLiteral("2"), QString()}, {QStringLiteral("f"), QString(), QString()}}},
        {"only the first label is removed",
         QStringLiteral("x alias name: alias name: g"),
         {{QStringLiteral("x  alias name: g"), QString(), QString()}}},
    };
    for (const ListingCase& c : cases) EXPECT_EQ(ParseAliasListing(c.output), c.expected) << c.what;
}

TEST(KeyToolsListing, FirstLineStopsAtEitherLineBreak)
{
    // The carriage return must go as well as the line feed, or an error text from a CRLF listing
    // would end in a stray character. Text without a break comes back whole, and empty text stays
    // empty.
    EXPECT_EQ(FirstLine(QStringLiteral("one\r\ntwo")), QStringLiteral("one"));
    EXPECT_EQ(FirstLine(QStringLiteral("one\ntwo")), QStringLiteral("one"));
    EXPECT_EQ(FirstLine(QStringLiteral("only")), QStringLiteral("only"));
    EXPECT_EQ(FirstLine(QString()), QString());
}

// Gives each test its own scripted tool, temporary folder and small keystore file, so run counts
// and files never carry over from one test to the next. The folders are removed with the members.
class KeyToolsScripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A value inherited from the machine would reach the child in the rerun, where the tests
        // expect the variable to be unset. This changes the environment of the whole test process.
        qunsetenv("JAVA_TOOL_OPTIONS");
        // The space in the name makes the tests cover quoting in error texts and the passing of
        // the path as one argument.
        store = dir.filePath(QStringLiteral("my store.keystore"));
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The CheckValid test compares these bytes afterwards to show that the keystore itself was
        // not written to. The file is closed when f goes out of scope, before the test body runs.
        f.write("original keystore bytes");
    }
    ScriptedKeyTool tool;
    QTemporaryDir dir;
    QString store;
};

// Runs six commands on one TKeyTools and compares the exact argument list and the password
// variables of each.
TEST_F(KeyToolsScripted, EveryCommandCarriesItsPasswordsOnlyInTheChildsEnvironment)
{
    TKeyTools k(tool.path());
    k.SetFilename(store);
    k.SetStorePassWord(kStorePass);
    k.SetCurrentAlias(QStringLiteral("my alias"));
    k.SetCurrentAliasPass(kKeyPass);
    const QString s = QStringLiteral("-storepass:env"), sv = QStringLiteral("KX_KEYTOOL_STOREPASS");
    const QString kp = QStringLiteral("-keypass:env"), kv = QStringLiteral("KX_KEYTOOL_KEYPASS");
    const QString nw = QStringLiteral("-new:env"), nv = QStringLiteral("KX_KEYTOOL_NEWPASS");

    // One wrapper call with what the child must see. An empty key or newPass means that the
    // variable must be unset in the child, not set to an empty text.
    struct Step {
        const char* what;
        std::function<bool()> run;
        QStringList args;
        QString key, newPass;
    };
    // The order counts, because the steps share k. It starts with "my alias" as the current alias,
    // but a successful AddAlias makes "new one" current, and the later alias password and delete
    // steps expect that name.
    const QList<Step> steps = {
        {"list", [&] { return k.GetCertificates(); }, {"-list", "-v", "-keystore", store, s, sv}, {}, {}},
        {"alias info",
         [&] {
             k.GetAliasInfo(store, kStorePass, QStringLiteral("my alias"));
             return k.LastError().isEmpty();
         },
         {"-list", "-keystore", store, s, sv, "-alias", "my alias", "-v"},
         {},
         {}},
        {"add alias",
         [&] {
             return k.AddAlias(QStringLiteral("new one"), QStringLiteral("cn=A B,o=C"), QStringLiteral("90"), kKeyPass);
         },
         {"-genkey",  "-v",   "-keystore", store,        s,         sv,    "-alias",  "new one",
          kp,         kv,     "-dname",    "cn=A B,o=C", "-keyalg", "RSA", "-sigalg", "SHA256withRSA",
          "-keysize", "2048", "-validity", "90"},
         kKeyPass,
         {}},
        {"alias password",
         [&] { return k.RunChangeAliasPassword(QStringLiteral("old key"), QStringLiteral("new key")); },
         {"-keypasswd", "-alias", "new one", kp, kv, nw, nv, "-keystore", store, s, sv, "-v"},
         "old key",
         "new key"},
        {"store password",
         [&] { return k.RunChangePassword(QStringLiteral("old store"), QStringLiteral("new store")); },
         {"-storepasswd", nw, nv, "-keystore", store, s, sv, "-v"},
         {},
         "new store"},
        {"delete",
         [&] { return k.DeleteAlias(); },
         {"-delete", "-alias", "new one", "-keystore", store, s, sv, "-v"},
         {},
         {}},
    };
    for (const Step& step : steps) {
        // Only the counter is removed; run1.txt of the step before stays until the next run
        // overwrites it.
        tool.reset();
        EXPECT_TRUE(step.run()) << step.what;
        // Must stop the test here: without a run, the checks below would read the previous step's
        // run1.txt. Exactly one run also shows that exit code 0 causes no rerun.
        ASSERT_EQ(tool.runs(), 1) << step.what;
        EXPECT_EQ(tool.args(1), step.args) << step.what;
        // The first run asks the Java tool for English output, since the parser and the error
        // rules look for English labels.
        EXPECT_EQ(tool.env(1, QStringLiteral("JTO")), QStringLiteral("-Duser.language=en")) << step.what;
        const QString storeSeen = tool.env(1, QStringLiteral("STORE"));
        // The store password step passes "old store" explicitly, while the earlier steps use the
        // one set on k. The check accepts either for each step.
        EXPECT_TRUE(storeSeen == kStorePass || storeSeen == QLatin1String("old store")) << step.what;
        // The script prints <unset> only for a variable that does not exist; one set to an empty
        // text would read back as empty and fail here.
        EXPECT_EQ(tool.env(1, QStringLiteral("KEY")), step.key.isEmpty() ? QStringLiteral("<unset>") : step.key)
            << step.what;
        EXPECT_EQ(tool.env(1, QStringLiteral("NEW")), step.newPass.isEmpty() ? QStringLiteral("<unset>") : step.newPass)
            << step.what;
        for (const QString& a : tool.args(1)) {
            // The keystore path is skipped because the random part of a temporary folder's name
            // could happen to contain one of the texts searched for.
            if (a == store) continue;
            // Both constants contain "pw" and the old passwords of the change steps contain "old".
            // The new passwords are covered by the exact comparison above, as "new" also occurs in
            // the alias "new one" and in the option -new:env.
            EXPECT_FALSE(a.contains(QLatin1String("pw"))) << step.what;
            EXPECT_FALSE(a.contains(QLatin1String("old"))) << step.what;
        }
        // The variables belong in the child's environment alone. Setting them in this process
        // would hand them to any program it starts later.
        EXPECT_FALSE(qEnvironmentVariableIsSet("JAVA_TOOL_OPTIONS")) << step.what;
        EXPECT_FALSE(qEnvironmentVariableIsSet("KX_KEYTOOL_STOREPASS")) << step.what;
    }
}

// The counter is not reset here, so the three commands are runs 1, 2 and 3. This holds only while
// each one exits with 0 and is not repeated.
TEST_F(KeyToolsScripted, AnEmptyStorePasswordListsProtectedAndCreatesWithoutStoreOption)
{
    TKeyTools k(tool.path());
    k.SetFilename(store);
    EXPECT_TRUE(k.GetCertificates());
    // With no password to give, -protected takes the place of the -storepass:env pair. It belongs
    // to listing: the create and delete commands below must not carry it.
    EXPECT_EQ(tool.args(1), QStringList({"-list", "-v", "-keystore", store, "-protected"}));
    EXPECT_EQ(tool.env(1, QStringLiteral("STORE")), QStringLiteral("<unset>"));
    EXPECT_TRUE(k.AddAlias(QStringLiteral("a"), QStringLiteral("cn=x"), QStringLiteral("1"), QString()));
    // An empty key password drops its option in the same way, so neither password pair appears.
    EXPECT_EQ(tool.args(2),
              QStringList({"-genkey", "-v", "-keystore", store, "-alias", "a", "-dname", "cn=x", "-keyalg", "RSA",
                           "-sigalg", "SHA256withRSA", "-keysize", "2048", "-validity", "1"}));
    EXPECT_TRUE(k.DeleteAlias());
    EXPECT_FALSE(tool.args(3).contains(QStringLiteral("-protected")));
}

// The script fails both times with different texts, which shows which run the error is taken from.
TEST_F(KeyToolsScripted, AFailureRunsOnceMoreWithoutTheLanguageSwitchAndKeepsItsFirstLine)
{
    tool.behave(QStringLiteral(
        "if [ $n = 1 ]; then echo 'Picked up JAVA_TOOL_OPTIONS'; echo 'keytool error: first'; exit 1; fi\n"
        "printf 'keytool error: java.lang.Exception: second\\r\\nmore\\n'; exit 1"));
    TKeyTools k(tool.path());
    k.SetFilename(store);
    EXPECT_FALSE(k.AddAlias(QStringLiteral("a"), QStringLiteral("cn=x"), QStringLiteral("1"), kKeyPass));
    EXPECT_EQ(tool.runs(), 2);
    // The rerun differs from the first run in this variable alone: arguments and password
    // variables must be the same, or it would be a different command.
    EXPECT_EQ(tool.env(2, QStringLiteral("JTO")), QStringLiteral("<unset>"));
    EXPECT_EQ(tool.args(2), tool.args(1));
    EXPECT_EQ(tool.env(2, QStringLiteral("KEY")), kKeyPass);
    // Taken from the second run and cut at the CR LF, so neither "first" nor "more" appears.
    EXPECT_EQ(k.LastError(), QStringLiteral("keytool error: java.lang.Exception: second"));
    // A failed AddAlias must not make the alias current, as it does not exist in the keystore.
    EXPECT_TRUE(k.CurrentAlias().isEmpty());
}

// A tool behaviour with the number of runs it must cause and the exact LastError() afterwards. An
// empty error means that the call succeeds.
struct ExitCase {
    const char* what;
    QString behaviour;
    int runs;
    QString error;
};

TEST_F(KeyToolsScripted, TheErrorRulesFollowTheExitCodeAndTheSecondRunsOutput)
{
    // The output counts only once the first run has failed: in the first case the same error words
    // are ignored because of exit code 0. After a rerun, an error text in any letter case or a key
    // password prompt is a failure even with exit code 0, and the reported text is the first line
    // of the output. In the third case that is "warning first", not the line that holds the error.
    const QList<ExitCase> cases = {
        {"exit 0 never sets it", QStringLiteral("echo 'keytool error: ignored'; echo 'Enter key password'; exit 0"), 1,
         QString()},
        {"a clean second run", QStringLiteral("[ $n = 1 ] && exit 2; echo fine; exit 0"), 2, QString()},
        {"a second run that exits 0 but reports an error",
         QStringLiteral("[ $n = 1 ] && exit 2; echo 'warning first'; echo 'KeyTool Error: late'; exit 0"), 2,
         QStringLiteral("warning first")},
        {"a prompt for the key password",
         QStringLiteral("[ $n = 1 ] && exit 2; echo 'Enter key password for <a>'; exit 0"), 2,
         QStringLiteral("Enter key password for <a>")},
        {"a silent failure still reports", QStringLiteral("exit 5"), 2,
         QStringLiteral("The key tool ended with exit code 5.")},
    };
    for (const ExitCase& c : cases) {
        // The behaviours branch on n = 1, so the count must start again for each case.
        tool.reset();
        tool.behave(c.behaviour);
        // A new object for each case keeps an earlier LastError() from hiding a missing one.
        TKeyTools k(tool.path());
        k.SetFilename(store);
        k.SetStorePassWord(kStorePass);
        EXPECT_EQ(k.GetCertificates(), c.error.isEmpty()) << c.what;
        EXPECT_EQ(tool.runs(), c.runs) << c.what;
        EXPECT_EQ(k.LastError(), c.error) << c.what;
    }
}

TEST_F(KeyToolsScripted, AHangingToolIsStoppedAtTheTimeOutWithoutARerun)
{
    // With exec the sleep replaces the shell, so stopping the child stops the sleep itself.
    // Otherwise it could live on for a minute and hold on to the output it inherited.
    tool.behave(QStringLiteral("exec sleep 60"));
    TKeyTools k(tool.path());
    k.SetTimeoutSeconds(1);
    k.SetFilename(store);
    k.SetStorePassWord(kStorePass);
    EXPECT_FALSE(k.GetCertificates());
    // The script counts a run before it starts the behaviour, so a stopped run is counted too. A
    // rerun after a time-out would double the wait.
    EXPECT_EQ(tool.runs(), 1);
    EXPECT_TRUE(k.LastError().startsWith(QStringLiteral("The key tool did not end within 1 seconds: ") + tool.path()));
    // The command line in the message names the variable that holds the password, never its value.
    EXPECT_TRUE(k.LastError().contains(QStringLiteral("-storepass:env KX_KEYTOOL_STOREPASS")));
    EXPECT_FALSE(k.LastError().contains(kStorePass));
}

TEST_F(KeyToolsScripted, AToolThatWritesALotIsReadToItsEnd)
{
    // The 3000 alias lines are followed by 8,000,000 letters without a line break, far more than a
    // pipe holds. A caller that waited for the exit before reading would block the tool. The long
    // tail has no label and so must not change the records.
    tool.behave(QStringLiteral("i=0; while [ $i -lt 3000 ]; do echo \"Alias name: a$i\"; i=$((i+1)); done; "
                               "head -c 8000000 /dev/zero | tr '\\0' x; exit 0"));
    TKeyTools k(tool.path());
    k.SetFilename(store);
    EXPECT_TRUE(k.GetCertificates());
    QStringList names;
    k.Populate(names);
    // Populate returns the names in listing order, a0 to a2999.
    ASSERT_EQ(names.size(), 3000);
    EXPECT_EQ(names.first(), QStringLiteral("a0"));
    EXPECT_EQ(names.last(), QStringLiteral("a2999"));
}

TEST_F(KeyToolsScripted, AMissingToolIsReportedWithoutPasswords)
{
    const QString missing = dir.filePath(QStringLiteral("no tool/keytool"));
    TKeyTools k(missing);
    EXPECT_EQ(k.CurrentToolLocation(), missing);
    // Written out instead of EXPECT_THROW because the text of the exception matters: it names the
    // tool's path and nothing of the password passed to Open.
    try {
        k.Open(store, kStorePass);
        ADD_FAILURE() << "no exception";
    } catch (const ENonAIRException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid KeyTool: ") + missing);
    }
    // Only fills the reference parameter; both change calls must throw instead of returning a
    // password.
    QString np;
    EXPECT_THROW(k.AddAlias(QStringLiteral("a"), QStringLiteral("cn=a"), QStringLiteral("1"), kKeyPass),
                 ENonAIRException);
    EXPECT_THROW(k.DeleteAlias(), ENonAIRException);
    EXPECT_THROW(k.GetAliasInfo(store, kStorePass, QStringLiteral("a")), ENonAIRException);
    EXPECT_THROW(k.ChangePassword(np), ENonAIRException);
    EXPECT_THROW(k.ChangeAliasPassword(np), ENonAIRException);
    // These two run without the check and report the runner's failure.
    k.SetFilename(store);
    k.SetStorePassWord(kStorePass);
    EXPECT_FALSE(k.GetCertificates());
    // In the reported command the keystore path is quoted because it contains a space, while the
    // tool's own path is shown as it is, space included.
    EXPECT_EQ(k.LastError(), QStringLiteral("Error running command ") + missing
                                 + QStringLiteral(" -list -v -keystore \"") + store
                                 + QStringLiteral("\" -storepass:env KX_KEYTOOL_STOREPASS"));
    k.SetCurrentAlias(QStringLiteral("a"));
    k.SetCurrentAliasPass(kKeyPass);
    EXPECT_FALSE(k.CheckValid());
    // Only the start is compared, since CheckValid works on a copy whose folder this test does not
    // know. A tool that cannot be started keeps the runner's text here, unlike a tool that runs
    // and fails, which gives sCheckCertificateFailed.
    EXPECT_TRUE(k.LastError().startsWith(QStringLiteral("Error running command ")));
    EXPECT_FALSE(k.LastError().contains(kKeyPass));
    EXPECT_FALSE(k.LastError().contains(kStorePass));
}

// The behaviour file is sourced, so it can walk the tool's own arguments to find the keystore
// path. It notes the access modes while the copy still exists, as they cannot be read after the
// call.
TEST_F(KeyToolsScripted, CheckValidWorksOnAPrivateCopyThatIsRemovedAfterwards)
{
    // The tool reports the copy it was given and writes into it.
    tool.behave(
        QStringLiteral("while [ $# -gt 0 ]; do if [ \"$1\" = -keystore ]; then k=$2; fi; shift; done\n"
                       "stat -c '%a' \"$k\" > \"$d/mode\"; stat -c '%a' \"$(dirname \"$k\")\" > \"$d/dirmode\"\n"
                       "printf '%s' \"$k\" > \"$d/copy\"; echo changed > \"$k\"\n"
                       "[ -f \"$d/fail\" ] && { echo 'keytool error: Cannot recover key'; exit 1; }; exit 0"));
    TKeyTools k(tool.path());
    k.SetFilename(store);
    k.SetStorePassWord(kStorePass);
    k.SetCurrentAlias(QStringLiteral("my alias"));
    k.SetCurrentAliasPass(kKeyPass);
    // The order matters: the "fail" file stays once it is made, so the successful pass has to come
    // first. Both passes check the cleanup, after success and after failure.
    for (bool fail : {false, true}) {
        tool.reset();
        if (fail) {
            QFile f(tool.folder() + QStringLiteral("/fail"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(k.CheckValid(), !fail);
        EXPECT_EQ(k.LastError(), fail ? sCheckCertificateFailed : QString());
        QStringList expected = {"-changealias",  "-alias",       "my alias",           "-destalias",
                                "my alias_test", "-keypass:env", "KX_KEYTOOL_KEYPASS", "-keystore"};
        // The check renames the alias to the same name with "_test" added, which needs the key
        // password and alters the keystore; hence the copy. Comparison stops after eight arguments
        // because the next one is the copy's varying path.
        EXPECT_EQ(tool.args(1).mid(0, 8), expected);
        const QString copy = QString::fromUtf8(keytooltest::FileBytes(tool.folder() + QStringLiteral("/copy")));
        EXPECT_NE(copy, store);
        // The extension is replaced, so "my store.keystore" becomes "my store.$$$".
        EXPECT_TRUE(copy.endsWith(QStringLiteral("/my store.$$$")));
        EXPECT_FALSE(QFileInfo::exists(copy));
        // The folder made for the copy must go too, not just the file in it.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
        // The copy holds the same keys as the keystore, so file and folder must be open to their
        // owner alone.
        EXPECT_EQ(keytooltest::FileBytes(tool.folder() + QStringLiteral("/mode")).trimmed(), QByteArray("600"));
        EXPECT_EQ(keytooltest::FileBytes(tool.folder() + QStringLiteral("/dirmode")).trimmed(), QByteArray("700"));
        EXPECT_EQ(keytooltest::FileBytes(store), QByteArray("original keystore bytes"));
    }
    // No keystore to copy: no run.
    tool.reset();
    // The file must be there before the tool is started, so a missing keystore gives the same
    // error text but leaves the run count at 0.
    k.SetFilename(dir.filePath(QStringLiteral("gone.keystore")));
    EXPECT_FALSE(k.CheckValid());
    EXPECT_EQ(k.LastError(), sCheckCertificateFailed);
    EXPECT_EQ(tool.runs(), 0);
}

// The setters fill the cache: the store password is kept under the file name and the key password
// under the alias name.
TEST_F(KeyToolsScripted, ThePasswordCacheBelongsToOneKeystore)
{
    TKeyTools k(tool.path());
    k.SetFilename(store);
    k.SetStorePassWord(QStringLiteral("s1"));
    k.SetCurrentAlias(QStringLiteral("a"));
    k.SetCurrentAliasPass(QStringLiteral("k1"));
    // An empty name must not become a key; looking it up below still gives an empty text.
    k.SavePassword(QString(), QStringLiteral("nowhere"));
    EXPECT_EQ(k.RecoveryPassword(store), QStringLiteral("s1"));
    EXPECT_EQ(k.RecoveryPassword(QStringLiteral("a")), QStringLiteral("k1"));
    EXPECT_EQ(k.RecoveryPassword(QString()), QString());
    k.SetFilename(store); // the same name keeps the cache
    EXPECT_EQ(k.RecoveryPassword(store), QStringLiteral("s1"));
    // Another file name empties the cache, so a password is never offered for an alias of the same
    // name in a different keystore.
    k.SetFilename(dir.filePath(QStringLiteral("other.keystore")));
    EXPECT_EQ(k.RecoveryPassword(store), QString());
    EXPECT_EQ(k.RecoveryPassword(QStringLiteral("a")), QString());
    // The stored forms read back and do not show the passwords.
    EXPECT_EQ(TKeyTools::DecryptPassword(k.GetEncryptStorePassWord()), QStringLiteral("s1"));
    EXPECT_EQ(TKeyTools::DecryptPassword(k.GetEncryptCurrentAliasPassword()), QStringLiteral("k1"));
    EXPECT_FALSE(k.GetEncryptStorePassWord().contains(QStringLiteral("s1")));
}

TEST_F(KeyToolsScripted, OpenListsAndForgetsTheCurrentAlias)
{
    tool.behave(QStringLiteral("printf 'Alias name: one\\nCreation date: c1\\nValid from: v1\\nAlias name: two\\n'"));
    TKeyTools k(tool.path());
    // Set before Open to show that opening a keystore drops it, as it may not exist in the new
    // one.
    k.SetCurrentAlias(QStringLiteral("one"));
    EXPECT_TRUE(k.Open(store, kStorePass));
    EXPECT_TRUE(k.CurrentAlias().isEmpty());
    EXPECT_EQ(k.FileName(), store);
    EXPECT_EQ(k.RecoveryPassword(store), QString()); // Open does not cache
    // Populate must replace what the list already holds, not append to it.
    QStringList names{QStringLiteral("stale")};
    k.Populate(names);
    EXPECT_EQ(names, QStringList({"one", "two"}));
    // Without a current alias there is no record to read, so the result is empty; the same holds
    // below for a name that is not listed.
    EXPECT_EQ(k.GetCurrentAliasCreationDate(), QString());
    k.SetCurrentAlias(QStringLiteral("one"));
    EXPECT_EQ(k.GetCurrentAliasCreationDate(), QStringLiteral("c1"));
    EXPECT_EQ(k.GetCurrentAliasValidFrom(), QStringLiteral("v1"));
    k.SetCurrentAlias(QStringLiteral("three"));
    EXPECT_EQ(k.GetCurrentAliasValidFrom(), QString());
}
