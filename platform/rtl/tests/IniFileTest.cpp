/*
 * Exercises TMemIniFile in memory and against a file on disk. Text goes in through SetText,
 * SetStrings or a path given to the constructor, and typed reads fall back to the caller's default
 * when a value is missing or does not parse. Edits are followed by UpdateFile, after which the raw
 * file is compared and a second object loads it again. Section and key names are matched without
 * regard to case throughout.
 */
#include "rtl/FileUtils.h"
#include "rtl/IniFiles.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Holds the awkward cases on purpose: a comment, a key before the first section, spaces around a
// name and its value, a hexadecimal number, a word where a flag is expected, and a line with no
// equals sign.
const char* const kSample = "; a comment\n"
                            "stray=before any section\n"
                            "[Main]\n"
                            "  Name = Value with spaces  \n"
                            "Count=42\n"
                            "Hex=0x1F\n"
                            "\n"
                            "[Other Section]\n"
                            "Flag=1\n"
                            "Off=0\n"
                            "Word=true\n"
                            "Path=C:\\dir\\file.txt\n"
                            "noequals\n";

TEST(MemIniFile, ReadsTheClassLibraryForm)
{
    TMemIniFile ini;
    ini.SetText(QString::fromLatin1(kSample));
    // The stray key in front of [Main] creates no section of its own, not even an unnamed one.
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Main", "Other Section"}));
    // Both names differ in case from the text, and the spaces around the key and the value are
    // dropped while those inside the value stay.
    EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("NAME"), QString()),
              QStringLiteral("Value with spaces"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("missing"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("nosection"), QStringLiteral("Name"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Count"), 0), 42);
    // The 0x prefix is understood: 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Hex"), 0), 31);
    // The value exists but is not a number, so the default comes back instead of an exception.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Name"), -1), -1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other Section"), QStringLiteral("Path"), QString()),
              QStringLiteral("C:\\dir\\file.txt"));

    // Flags are read as numbers. "Word=true" is no number and yields the default, which is why it
    // is tried with both defaults: with one alone, a fixed answer could pass.
    const struct {
        const char* key;
        bool defaultValue;
        bool expected;
    } bools[] = {
        {"Flag", false, true}, {"Off", true, false},    {"Word", false, false},
        {"Word", true, true},  {"Missing", true, true},
    };
    for (const auto& b : bools) {
        SCOPED_TRACE(b.key);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("Other Section"), QString::fromLatin1(b.key), b.defaultValue),
                  b.expected);
    }

    // The line without an equals sign is not reported as a key.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("other section")), (QStringList{"Flag", "Off", "Word", "Path"}));
    // The pairs come back without the spaces around the equals sign, so they are not the lines as
    // they stood in the text.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Main")),
              (QStringList{"Name=Value with spaces", "Count=42", "Hex=0x1F"}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("MAIN")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("stray")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("count")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("stray")));
}

TEST(MemIniFile, WriteUpdateAndReloadRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The inner scope closes the file, which flushes the sample to disk before TMemIniFile
        // loads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSample);
    }
    const TDateTime when = EncodeDateTime(2023, 11, 5, 14, 7, 9, 321);
    {
        TMemIniFile ini(path);
        // Finds the existing Name key despite the case. The entry keeps its place in the section
        // but takes the new spelling, so the file shows "name=new", while the section heading
        // stays [Main].
        ini.WriteString(QStringLiteral("main"), QStringLiteral("name"), QStringLiteral("new"));
        ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Count"), -7);
        ini.WriteBool(QStringLiteral("New"), QStringLiteral("On"), true);
        ini.WriteBool(QStringLiteral("New"), QStringLiteral("Off"), false);
        ini.WriteFloat(QStringLiteral("New"), QStringLiteral("Ratio"), 0.1);
        ini.WriteDateTime(QStringLiteral("New"), QStringLiteral("When"), when);
        ini.WriteInt64(QStringLiteral("New"), QStringLiteral("Big"), 1LL << 40);
        ini.WriteString(QStringLiteral("New"), QStringLiteral("Text"), QStringLiteral("caf\u00e9"));
        ini.DeleteKey(QStringLiteral("Main"), QStringLiteral("Hex"));
        // Removes the section with all its keys, so neither its heading nor a blank line for it
        // appears in the file.
        ini.EraseSection(QStringLiteral("other section"));
        ini.UpdateFile();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is written anew from the sections held in memory: the comment, the stray key and
    // the original spacing are gone, and a blank line follows each section. Flags are stored as 1
    // and 0, the time keeps its milliseconds, and 1 << 40 is written as 1099511627776. Text
    // outside ASCII is stored as UTF-8.
    EXPECT_EQ(
        QString::fromUtf8(f.readAll()),
        QStringLiteral(
            "[Main]\nname=new\nCount=-7\n\n"
            "[New]\nOn=1\nOff=0\nRatio=0.1\nWhen=2023-11-05 14:07:09.321\nBig=1099511627776\nText=caf\u00e9\n\n"));

    // A fresh object takes its values from the file, so the reads below cannot be answered from
    // the memory of the object that wrote them.
    TMemIniFile back(path);
    EXPECT_EQ(back.ReadString(QStringLiteral("Main"), QStringLiteral("Name"), QString()), QStringLiteral("new"));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("Main"), QStringLiteral("Count"), 0), -7);
    EXPECT_TRUE(back.ReadBool(QStringLiteral("New"), QStringLiteral("On"), false));
    EXPECT_FALSE(back.ReadBool(QStringLiteral("New"), QStringLiteral("Off"), true));
    EXPECT_DOUBLE_EQ(back.ReadFloat(QStringLiteral("New"), QStringLiteral("Ratio"), 0), 0.1);
    EXPECT_DOUBLE_EQ(back.ReadDateTime(QStringLiteral("New"), QStringLiteral("When"), 0), when);
    EXPECT_EQ(back.ReadInt64(QStringLiteral("New"), QStringLiteral("Big"), 0), 1LL << 40);
    EXPECT_EQ(back.ReadString(QStringLiteral("New"), QStringLiteral("Text"), QString()), QStringLiteral("caf\u00e9"));
    // The list mirrors the file line by line, with an empty string for the blank line that closes
    // each section.
    EXPECT_EQ(back.GetStrings(),
              (QStringList{"[Main]", "name=new", "Count=-7", "", "[New]", "On=1", "Off=0", "Ratio=0.1",
                           "When=2023-11-05 14:07:09.321", "Big=1099511627776", "Text=caf\u00e9", ""}));
}

TEST(MemIniFile, DateTimeAndFloatReadingTolerance)
{
    TMemIniFile ini;
    // D1 to D3 cover a date alone, a T between date and time, and a bare number taken as the
    // TDateTime value itself. D4 fits none of these. G has a comma where a decimal point is
    // needed, so it is refused and not read as 1.
    ini.SetStrings(
        QStringList{"[S]", "D1=2020-02-03", "D2=2020-02-03T04:05:06", "D3=43864.5", "D4=garbage", "F=1.5E3", "G=1,5"});
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("D1"), -1), EncodeDate(2020, 2, 3));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("D2"), -1),
                     EncodeDateTime(2020, 2, 3, 4, 5, 6, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("D3"), -1), 43864.5);
    // The default of -1 differs from the values the valid rows give, so getting it back shows that
    // parsing was given up.
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("D4"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 1500.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("G"), -2), -2);
}

TEST(MemIniFile, MissingFileSecretModeAndFailedUpdate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    TMemIniFile ini(path);
    // A path that does not exist yet is no error: the object starts empty and UpdateFile creates
    // the file.
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    // Has to come before UpdateFile, which applies the permissions when it writes the file.
    ini.SetFilePermissions(kx::ownerOnlyPermissions());
    ini.WriteString(QStringLiteral("Secret"), QStringLiteral("Key"), QStringLiteral("v"));
    ini.UpdateFile();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The parent folders do not exist. Construction and WriteString still succeed; the failure
    // comes out of UpdateFile as an EFCreateError, so callers that save must be ready for it
    // there.
    TMemIniFile bad(dir.filePath(QStringLiteral("no/such/dir/x.ini")));
    bad.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_THROW(bad.UpdateFile(), EFCreateError);
}

} // namespace
