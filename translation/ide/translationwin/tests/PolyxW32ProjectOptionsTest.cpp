// The options of a Win32 resource-module project: the switch line with its
// quoting, the extension, the store.
#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include "translationwin/PolyxW32ProjectOptions.h"

#include "rtl/CustomIniFile.h"

#include <map>
#include <utility>

namespace {

// An ini store in memory that records the order of writes.
class TW32TestIni : public TCustomIniFile {
public:
    TW32TestIni() : TCustomIniFile(QStringLiteral("p.kpxproj")) {}
    // The default is returned only for an absent key; a key stored with an empty text gives back
    // the empty text.
    QString ReadString(const QString& s, const QString& k, const QString& d) override
    {
        const auto it = values.find({s, k});
        return it == values.end() ? d : it->second;
    }
    // Every call is logged, even for a key already present, so a key written twice would show up
    // in the order check.
    void WriteString(const QString& s, const QString& k, const QString& v) override
    {
        values[{s, k}] = v;
        written << k;
    }
    void ReadSectionValues(const QString&, TStringList& l) override { l.Clear(); }
    // The section name is ignored: one stored value makes every section exist, and EraseSection
    // likewise empties the whole store.
    bool SectionExists(const QString&) override { return !values.empty(); }
    bool ValueExists(const QString& s, const QString& k) override { return values.count({s, k}) != 0; }
    void EraseSection(const QString&) override { values.clear(); }
    void DeleteKey(const QString& s, const QString& k) override { values.erase({s, k}); }

    // Keyed by section and key name, both compared with case, unlike a real ini file on Windows.
    std::map<std::pair<QString, QString>, QString> values;
    QStringList written;
};

TEST(PolyxW32QuoteOption, BackslashesDoubledOnlyBeforeAQuote)
{
    const struct {
        const char *value, *quoted;
    } cases[] = {
        {"Acme", R"("Acme")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\keys\a.snk)", R"("C:\keys\a.snk")"}, // single inside
        {R"(C:\out\)", R"("C:\out\\")"},            // before the closing quote
        {R"(C:\out\\)", R"("C:\out\\\\")"},
        {R"(a\"b)", R"("a\\\"b")"}, // before a double quote
        {R"(\\server\share)", R"("\\server\share")"},
        {R"(")", R"("\"")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PolyxW32QuoteOption(QString::fromUtf8(c.value)), QString::fromUtf8(c.quoted)) << c.value;
}

TEST(TPolyxW32Options, OptionsStringW)
{
    TPolyxW32Options o;
    // Empty fields add no switch, so fresh options leave the target kind alone.
    EXPECT_EQ(o.OptionsStringW(), QStringLiteral("/target:lib"));
    o.TargetName = QStringLiteral("..\\Project1.DEU");
    o.Company = QStringLiteral("Acme");
    EXPECT_EQ(o.OptionsStringW(), QStringLiteral(R"(/target:lib /out:"Project1.DEU" /company:"Acme")"));
    EXPECT_EQ(o.GetOptionsString(), o.OptionsStringW());

    // Every key in its place; FileVersion contributes nothing.
    o.Configuration = QStringLiteral("cfg");
    o.Copyright = QStringLiteral("(c) \"A\"");
    o.Description = QStringLiteral("d");
    o.Trademark = QStringLiteral("t");
    o.Product = QStringLiteral("p");
    o.ProductVersion = QStringLiteral("1.0");
    o.Title = QStringLiteral("ti");
    o.FileVersion = QStringLiteral("9.9.9.9");
    o.Evidence = QStringLiteral("ev");
    // Ends in a backslash on purpose, so the expected line shows it doubled before the closing
    // quote.
    o.KeyFile = QStringLiteral("C:\\keys\\");
    o.KeyName = QStringLiteral("kn");
    EXPECT_EQ(o.OptionsStringW(),
              QStringLiteral(R"(/target:lib /out:"Project1.DEU" /company:"Acme" /configuration:"cfg" )"
                             R"(/copyright:"(c) \"A\"" /description:"d" /trademark:"t" /product:"p" )"
                             R"(/productversion:"1.0" /title:"ti" /evidence:"ev" /keyfile:"C:\keys\\" /keyname:"kn")"));
}

TEST(TPolyxW32Options, ExtFromTheTargetName)
{
    TPolyxW32Options o;
    o.TargetName = QStringLiteral("..\\Project1.DEU");
    EXPECT_EQ(o.GetExt(), QStringLiteral(".DEU"));
    // Replaces the extension inside TargetName and keeps the folder in front of it.
    o.SetExt(QStringLiteral(".FRA"));
    EXPECT_EQ(o.TargetName, QStringLiteral("..\\Project1.FRA"));
    // The lower-case name reaches the same property, and the change is then read back through
    // TargetName.
    o.SetProp(QStringLiteral("ext"), QStringLiteral(".dll"));
    EXPECT_EQ(o.GetProp(QStringLiteral("TargetName")).toString(), QStringLiteral("..\\Project1.dll"));
    // The dot in v1.2 belongs to a folder, so there is no extension, and SetExt appends one
    // instead of cutting the path at that dot.
    o.TargetName = QStringLiteral("..\\v1.2\\Project1");
    EXPECT_EQ(o.GetExt(), QString());
    o.SetExt(QStringLiteral(".ITA"));
    EXPECT_EQ(o.TargetName, QStringLiteral("..\\v1.2\\Project1.ITA"));
}

TEST(TPolyxW32Options, StoreWritesAndReadsTheTwelveKeysInOrder)
{
    TPolyxW32Options o;
    o.TargetName = QStringLiteral("C:\\app\\DEU\\Project1_DEU.dll");
    o.Company = QStringLiteral("Acme");
    o.Title = QStringLiteral("T");
    o.FileVersion = QStringLiteral("1.2.3.4");
    o.KeyName = QStringLiteral("K");
    // Set to a value other than 0 so that the check after reading shows it was never stored.
    o.LocaleID = 1031;
    TW32TestIni ini;
    o.WriteOptions(ini);
    EXPECT_FALSE(o.Modified);
    // Three keys come before the twelve text keys. Fields left unset, such as Configuration, are
    // written too, so an empty value replaces whatever the store held.
    EXPECT_EQ(ini.written, QStringList({"BaseLang", "TargetName", "RSCX_IncludePath", "Company", "Configuration",
                                        "Copyright", "Description", "Trademark", "Product", "ProductVersion", "Title",
                                        "FileVersion", "Evidence", "KeyFile", "KeyName"}));
    EXPECT_EQ(ini.values.at({"Options", "FileVersion"}), QStringLiteral("1.2.3.4"));

    TPolyxW32Options back;
    // Reading must overwrite this text with the stored empty one, not merge the store into what
    // the object already holds.
    back.Description = QStringLiteral("left over");
    back.ReadOptions(ini);
    EXPECT_FALSE(back.Modified);
    EXPECT_EQ(back.OptionsStringW(), o.OptionsStringW());
    // Needs its own check, because the switch line compared above leaves the file version out.
    EXPECT_EQ(back.FileVersion, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(back.Description, QString());
    EXPECT_EQ(back.LocaleID, 0u); // not stored

    // A missing key empties its field.
    ini.DeleteKey(QStringLiteral("Options"), QStringLiteral("Title"));
    back.ReadOptions(ini);
    EXPECT_EQ(back.Title, QString());
    EXPECT_EQ(back.Company, QStringLiteral("Acme"));
}

TEST(TPolyxW32Options, PropertiesByName)
{
    TPolyxW32Options o;
    // These are the twelve text properties; the numeric ones are checked separately below.
    const char* texts[] = {"Company",        "Configuration", "Copyright",   "Description", "Trademark", "Product",
                           "ProductVersion", "Title",         "FileVersion", "Evidence",    "KeyFile",   "KeyName"};
    for (const char* name : texts) {
        // Each property gets a value made from its own name, so two names that led to the same
        // field would be noticed.
        o.SetProp(QLatin1String(name), QStringLiteral("v-") + QLatin1String(name));
        EXPECT_EQ(o.PropKind(QLatin1String(name)), TPolyxPropertyObject::pkString) << name;
        // Reads with the name in lower case, so the lookup must ignore case.
        EXPECT_EQ(o.GetProp(QString::fromLatin1(name).toLower()).toString(),
                  QStringLiteral("v-") + QLatin1String(name));
    }
    EXPECT_EQ(o.KeyFile, QStringLiteral("v-KeyFile"));
    o.SetProp(QStringLiteral("LocaleID"), 1036);
    EXPECT_EQ(o.LocaleID, 1036u);
    EXPECT_EQ(o.PropKind(QStringLiteral("LocaleID")), TPolyxPropertyObject::pkInteger);
    EXPECT_EQ(o.PropKind(QStringLiteral("BaseLang")), TPolyxPropertyObject::pkInteger);
    // An unknown name gives an empty optional rather than some default kind.
    EXPECT_FALSE(o.PropKind(QStringLiteral("NoSuch")).has_value());
}

} // namespace
