/*
 * Checks the settings store through two front ends, the registry-like TRegistry and the
 * section-based TRegistryIniFile from AppIniFile(), and through the JSON file beneath them.
 * Several cases write values, reset the shared SettingsStore instance so that its memory is
 * dropped, and compare what comes back from disk. Others work the other way round: they put
 * damaged, foreign or newer content on disk and watch how loading reports and preserves it. The
 * store is one instance per process and takes its path from KPX_SETTINGS_FILE, so the variable and
 * the file must be in place before the store is reset and read.
 */
#include "hostcore/Settings.h"
#include "hostcore/MessageView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

using kx::SettingsStore;
using kx::SettingsValue;

namespace {

// How many test cases ran in this process (ctest runs each in its own).
int& casesInProcess()
{
    // A static inside the function lives as long as the process, so the count runs on across the
    // fixture objects, of which each case gets a new one.
    static int n = 0;
    return n;
}

// Gives a case a freshly reset store and raw access to its file. The first case in a process uses
// the path already in the environment; the second gets .config/case2/settings.json below
// KX_TEST_HOME, the third case3, and so on.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run by hand, several cases share a process: each still gets a
        // store file of its own.
        if (++casesInProcess() > 1)
            qputenv("KPX_SETTINGS_FILE", QStringLiteral("%1/.config/case%2/settings.json")
                                             .arg(qEnvironmentVariable("KX_TEST_HOME"))
                                             .arg(casesInProcess())
                                             .toLocal8Bit());
        // Must come after the path is set: the store then forgets the previous case's values and
        // loads from the new file.
        SettingsStore::instance().reset();
    }
    // Looks the variable up on each call, so it follows the path SetUp has just chosen.
    static QString file() { return qEnvironmentVariable("KPX_SETTINGS_FILE"); }
    // Gives empty bytes for a file that cannot be opened, so a missing file fails a content check
    // and does not stop the case.
    static QByteArray readFile()
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray& bytes)
    {
        // A new case folder does not exist yet, and opening a file for writing does not create its
        // parent folders.
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(SettingsTest, TypedValuesRoundTripThroughTheFile)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(rkBaseRegKey + QStringLiteral("\\Typed"), true));
    // Umlauts, quotes, a line break and a backslash all need correct encoding or escaping to
    // survive a trip through JSON.
    reg.WriteString(QStringLiteral("Name"), QStringLiteral("Grüße \"quoted\"\n\\back"));
    reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%\\x"));
    reg.WriteInteger(QStringLiteral("Port"), -64211);
    reg.WriteBool(QStringLiteral("Flag"), true);
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty.
    reg.WriteBinaryData(QStringLiteral("Blob"), QByteArray("\x00\x01\xff", 3));

    SettingsStore::instance().reset(); // read everything back from the file
    TRegistry again;
    // The path is all lower case here while the key was made as "Typed", so keys are found
    // regardless of case. The leading backslash makes it absolute.
    ASSERT_TRUE(again.OpenKeyReadOnly(QStringLiteral("\\software\\vantrel\\kpx\\20.0\\typed")));
    // Value names come back in the order of writing and in their original spelling, not sorted.
    EXPECT_EQ(again.GetValueNames(),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Port"),
                           QStringLiteral("Flag"), QStringLiteral("Blob")}));
    EXPECT_EQ(again.ReadString(QStringLiteral("name")), QStringLiteral("Grüße \"quoted\"\n\\back"));
    EXPECT_EQ(again.GetDataType(QStringLiteral("Path")), rdExpandString);
    EXPECT_EQ(again.ReadString(QStringLiteral("Path")), QStringLiteral("%HOME%\\x"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Port")), -64211);
    EXPECT_TRUE(again.ReadBool(QStringLiteral("Flag")));
    EXPECT_EQ(again.ReadBinaryData(QStringLiteral("Blob")), QByteArray("\x00\x01\xff", 3));
    // Reading a text value as an integer throws, and so does a missing integer; a missing string
    // just reads as empty.
    EXPECT_THROW(again.ReadInteger(QStringLiteral("Name")), ERegistryException);
    EXPECT_THROW(again.ReadInteger(QStringLiteral("Missing")), ERegistryException);
    EXPECT_EQ(again.ReadString(QStringLiteral("Missing")), QString());
    // The key was opened read-only, so a write is refused.
    EXPECT_THROW(again.WriteString(QStringLiteral("Name"), QStringLiteral("x")), ERegistryException);

    QJsonParseError err{};
    QJsonDocument::fromJson(readFile(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError);
    // Masks out the read bits for group and others; both must be clear.
    EXPECT_EQ(QFileInfo(file()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "the store may hold password encodings";
}

TEST_F(SettingsTest, IniViewWithSubsectionsAndEraseWithChildren)
{
    // The same pointer is used on both sides of the resets below, so the view holds no values of
    // its own that a reset would leave stale.
    TRegistryIniFile* ini = AppIniFile();
    ini->WriteString(QStringLiteral("RemoteProfiles"), QStringLiteral("Default_OSX64"), QStringLiteral("mac"));
    ini->WriteString(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("HostName"), QStringLiteral("build1"));
    ini->WriteInteger(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("PortNumber"), 64211);
    ini->WriteBool(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("IncludeSubDir0"), false);
    ini->WriteString(QStringLiteral("RemoteProfiles\\Linux"), QStringLiteral("HostName"), QStringLiteral("b2"));
    ini->WriteString(QStringLiteral("RemoteProfiles\\Linux\\Deep"), QStringLiteral("X"), QStringLiteral("1"));
    ini->WriteString(QStringLiteral("PlatformSDKs"), QStringLiteral("Default_Android"), QStringLiteral("sdk"));

    SettingsStore::instance().reset();
    // Only the top level is listed, and in alphabetical order: RemoteProfiles was written first
    // but comes second.
    EXPECT_EQ(ini->ReadSections(), (QStringList{QStringLiteral("PlatformSDKs"), QStringLiteral("RemoteProfiles")}));
    EXPECT_EQ(ini->ReadSubSections(QStringLiteral("RemoteProfiles")),
              (QStringList{QStringLiteral("Linux"), QStringLiteral("mac")}));
    // With true the listing descends, and a nested section is named relative to the one asked for:
    // "Linux\Deep", directly after its parent.
    EXPECT_EQ(ini->ReadSubSections(QStringLiteral("RemoteProfiles"), true),
              (QStringList{QStringLiteral("Linux"), QStringLiteral("Linux\\Deep"), QStringLiteral("mac")}));
    // Unlike sections, the names inside a section keep the order in which they were written.
    EXPECT_EQ(
        ini->ReadSection(QStringLiteral("RemoteProfiles\\mac")),
        (QStringList{QStringLiteral("HostName"), QStringLiteral("PortNumber"), QStringLiteral("IncludeSubDir0")}));
    EXPECT_EQ(ini->ReadString(QStringLiteral("remoteprofiles\\MAC"), QStringLiteral("hostname"), {}),
              QStringLiteral("build1"));
    // Conversions between text and integers; defaults for what is missing.
    EXPECT_EQ(ini->ReadString(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("PortNumber"), {}),
              QStringLiteral("64211"));
    // "1" was stored as text and still reads as a number. "b2" on the next line is no number, so
    // the default 7 is returned and nothing is thrown.
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("RemoteProfiles\\Linux\\Deep"), QStringLiteral("X"), 7), 1);
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("RemoteProfiles\\Linux"), QStringLiteral("HostName"), 7), 7);
    EXPECT_EQ(ini->ReadInteger(QStringLiteral("RemoteProfiles\\Linux"), QStringLiteral("PortNumber"), 64211), 64211);
    // The default is the opposite of the stored value, so a stored false is told apart from a
    // missing entry.
    EXPECT_FALSE(ini->ReadBool(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("IncludeSubDir0"), true));
    EXPECT_TRUE(ini->ValueExists(QStringLiteral("RemoteProfiles"), QStringLiteral("Default_OSX64")));
    // Lists the section's own values as "name=value"; those of its subsections mac and Linux stay
    // out.
    EXPECT_EQ(ini->ReadSectionValues(QStringLiteral("RemoteProfiles")),
              QStringList{QStringLiteral("Default_OSX64=mac")});

    ini->DeleteKey(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("PortNumber"));
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("RemoteProfiles\\mac"), QStringLiteral("PortNumber")));

    ini->EraseSection(QStringLiteral("RemoteProfiles"));
    // Reloading shows that the erasure reached the file too, including Deep two levels down, while
    // the neighbouring section is untouched.
    SettingsStore::instance().reset();
    EXPECT_FALSE(ini->SectionExists(QStringLiteral("RemoteProfiles")));
    EXPECT_FALSE(ini->SectionExists(QStringLiteral("RemoteProfiles\\Linux\\Deep")));
    EXPECT_TRUE(ini->SectionExists(QStringLiteral("PlatformSDKs")));
    ini->EraseSection(QString()); // never the base key itself
    EXPECT_TRUE(ini->SectionExists(QStringLiteral("PlatformSDKs")));
}

TEST_F(SettingsTest, UpdateBracketWritesOnceAtTheEnd)
{
    {
        // While this object lives, changes stay in memory; its destructor at the closing brace
        // writes them out together. The inner block exists to end its life before the file is
        // read.
        kx::SettingsUpdate batch;
        AppIniFile()->WriteString(QStringLiteral("Batch"), QStringLiteral("A"), QStringLiteral("1"));
        EXPECT_FALSE(QFileInfo::exists(file())) << "written inside the bracket";
        AppIniFile()->WriteString(QStringLiteral("Batch"), QStringLiteral("B"), QStringLiteral("2"));
    }
    EXPECT_TRUE(readFile().contains("\"B\""));
}

// The two cases below each write a marker and must not see the other's:
// every case runs in a process of its own with its own store.  The suite is
// isolated (one ctest process per case, see CMakeLists.txt); only a run by
// hand of several cases at once skips them.
class SettingsIsolation : public SettingsTest {};

TEST_F(SettingsIsolation, First)
{
    if (casesInProcess() > 1) GTEST_SKIP() << "needs a process of its own (run through ctest)";
    const QString home = qEnvironmentVariable("KX_TEST_HOME");
    ASSERT_FALSE(home.isEmpty());
    // Both spellings of the home folder are accepted, since the store's file name may have
    // symbolic links resolved or not.
    EXPECT_TRUE(SettingsStore::instance().fileName().startsWith(QDir(home).canonicalPath() + QLatin1Char('/'))
                || SettingsStore::instance().fileName().startsWith(home + QLatin1Char('/')));
    // Looks for the other case's marker before leaving its own. With a shared store, whichever
    // case ran later would find the earlier marker and fail.
    EXPECT_FALSE(AppIniFile()->ValueExists(QStringLiteral("Isolation"), QStringLiteral("Second")));
    AppIniFile()->WriteString(QStringLiteral("Isolation"), QStringLiteral("First"), QStringLiteral("x"));
}

TEST_F(SettingsIsolation, Second)
{
    if (casesInProcess() > 1) GTEST_SKIP() << "needs a process of its own (run through ctest)";
    const QString home = qEnvironmentVariable("KX_TEST_HOME");
    EXPECT_TRUE(SettingsStore::instance().fileName().startsWith(home + QLatin1Char('/')));
    // The counterpart of the check in First, so the sharing is noticed in either order of running.
    EXPECT_FALSE(AppIniFile()->ValueExists(QStringLiteral("Isolation"), QStringLiteral("First")));
    AppIniFile()->WriteString(QStringLiteral("Isolation"), QStringLiteral("Second"), QStringLiteral("x"));
}

TEST_F(SettingsTest, CorruptFileIsReportedKeptAsideAndNotOverwritten)
{
    // The text breaks off inside an array, so it is not even valid JSON.
    const QByteArray garbage = "{\"format\": \"kpx-settings\", \"root\": {\"keys\": [ truncated";
    writeFile(garbage);
    // Counted before the store is first touched, because loading is what posts the message;
    // messages[before] is then the first new one.
    const int before = kx::MessageView().Messages().size();

    // The store works, empty, and the damaged bytes are kept.
    EXPECT_FALSE(AppIniFile()->SectionExists(QStringLiteral("RemoteProfiles")));
    // This write creates a new file under the usual name, so the damaged bytes must already have
    // been put aside by then.
    AppIniFile()->WriteString(QStringLiteral("After"), QStringLiteral("V"), QStringLiteral("ok"));
    EXPECT_EQ(AppIniFile()->ReadString(QStringLiteral("After"), QStringLiteral("V"), {}), QStringLiteral("ok"));

    auto& store = SettingsStore::instance();
    EXPECT_FALSE(store.loadError().isEmpty());
    const QString aside = store.corruptCopy();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_TRUE(aside.startsWith(file() + QStringLiteral(".corrupt-")));
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);

    const auto messages = kx::MessageView().Messages();
    ASSERT_GT(messages.size(), before);
    const QString text = messages[before].text;
    EXPECT_TRUE(text.contains(file())) << text.toStdString();
    EXPECT_TRUE(text.contains(aside)) << text.toStdString();
    // The word "offset" stands for the position at which parsing failed.
    EXPECT_TRUE(text.contains(QStringLiteral("offset"))) << "names the cause: " << text.toStdString();

    // The new file is a good one holding only what was written since.
    store.reset();
    EXPECT_EQ(AppIniFile()->ReadString(QStringLiteral("After"), QStringLiteral("V"), {}), QStringLiteral("ok"));
    EXPECT_TRUE(store.loadError().isEmpty());
}

TEST_F(SettingsTest, MalformedContentTable)
{
    // Each entry is well-formed JSON with wrong content: an array at the top, a foreign format
    // name, no root, text as the data of an integer, an unknown value type, sibling keys "a" and
    // "A" that clash because case is ignored, and a key name containing the path separator.
    const QByteArray cases[] = {
        "[]",
        "{\"format\": \"other\", \"version\": 1, \"root\": {}}",
        "{\"format\": \"kpx-settings\", \"version\": 1}",
        "{\"format\": \"kpx-settings\", \"version\": 1, \"root\": {\"values\": [{\"name\": \"a\", \"type\": "
        "\"integer\", "
        "\"data\": \"x\"}]}}",
        "{\"format\": \"kpx-settings\", \"version\": 1, \"root\": {\"values\": [{\"name\": \"a\", \"type\": \"dword\", "
        "\"data\": 1}]}}",
        "{\"format\": \"kpx-settings\", \"version\": 1, \"root\": {\"keys\": [{\"name\": \"a\"}, {\"name\": \"A\"}]}}",
        "{\"format\": \"kpx-settings\", \"version\": 1, \"root\": {\"keys\": [{\"name\": \"a\\\\b\"}]}}",
    };
    for (const QByteArray& c : cases) {
        writeFile(c);
        // Without the reset the store would go on with the result of the previous entry and never
        // look at the new bytes.
        SettingsStore::instance().reset();
        EXPECT_FALSE(SettingsStore::instance().loadError().isEmpty()) << c.constData();
        EXPECT_FALSE(SettingsStore::instance().corruptCopy().isEmpty()) << c.constData();
        // The rejected file is moved away and not merely copied, so nothing remains under the
        // usual name until the next write.
        EXPECT_FALSE(QFileInfo::exists(file())) << c.constData();
    }
}

TEST_F(SettingsTest, FileOfANewerVersionIsLeftAloneAndNotWritten)
{
    // Well formed and of the right format; the version number alone makes it unusable here.
    const QByteArray newer = "{\"format\": \"kpx-settings\", \"version\": 99, \"root\": {}}";
    writeFile(newer);
    AppIniFile()->WriteString(QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("1"));
    // The value can be read back within this process, but it lives in memory only: the file below
    // is unchanged byte for byte.
    EXPECT_EQ(AppIniFile()->ReadString(QStringLiteral("S"), QStringLiteral("V"), {}), QStringLiteral("1"));
    EXPECT_EQ(readFile(), newer);
    // A newer file is not a damaged one, so it stays in its place and no copy is set aside.
    EXPECT_TRUE(SettingsStore::instance().corruptCopy().isEmpty());
}
