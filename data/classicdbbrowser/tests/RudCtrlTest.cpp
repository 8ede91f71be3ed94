/*
 * Exercises the metadata definition reader from raw bytes up to the explorer root: grammar, typed
 * reads, per-root lookups, encodings, the version check, loading, the registry and the value
 * cache. Grammar and lookup tests feed text to a private TMDManager and compare what its read
 * methods return, while the version and root tests work on the process's single manager and cache.
 * That shared state has to be released or rebuilt between tests, which the fixtures take care of.
 * Dialogs are never answered by hand: messages are read back from the recorded dialog script.
 */
#include "classicdbbrowser/RudCtrl.h"

#include "classicdbbrowser/ExploreProperties.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "vqe/MetaLists.h"

#include "ClassicUnits.h"
#include "RaisedText.h"

#include <QFile>
#include <QResource>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace RudCtrl;

namespace {

// Returns a manager that this function owns. Each call deletes the one handed out before, so a
// pointer from an earlier call must not be used after the next one; the last manager lives until
// the process ends.
TMDManager* parsed(const QString& text)
{
    static TMDManager* m = nullptr;
    delete m;
    // A new manager already holds the project's definitions, as the load tests show. LoadFromText
    // replaces them, so a test sees nothing but its own text.
    m = new TMDManager;
    m->LoadFromText(text);
    return m;
}

// A root that answers fixed ids.
struct Ids : TMDRootIds {
    // The lookups take the specific id first and ask for the base id when the specific one has no
    // answer. Tests set both directly to steer that order.
    QString specific, base;
    QString RootId(bool b) const override { return b ? base : specific; }
};

TEST(RudCtrlGrammar, LinesAndSectionsAsTheReaderParsesThem)
{
    // Line endings are mixed on purpose within one text: the " Spaced " section ends its lines
    // with CR LF, and X must still read as "1" without a trailing CR.
    TMDManager* m = parsed(QStringLiteral("Stray=before any section\n"
                                          "[Version]\n"
                                          "; a comment=1\n"
                                          "\n"
                                          "RuDVersion = 3.00\n"
                                          "rudname=lower\n"
                                          "Empty=\n"
                                          "NoEquals\n"
                                          "A=b=c\n"
                                          "[ Spaced ]\r\n"
                                          "X=1\r\n"
                                          "[version]\n"
                                          "rudname=second section\n"
                                          "[Open\n"
                                          "[]\n"
                                          "Z=in the nameless section\n"));
    // "[Open" has no closing bracket and so starts no section, while "[]" starts one whose name is
    // empty. "[version]" is listed as written although lookups match it to "[Version]" and stop at
    // the first.
    EXPECT_EQ(m->ReadSections(), (QStringList{"Version", " Spaced ", "version", ""}));
    struct Case {
        const char* section;
        const char* name;
        const char* expected;
    } cases[] = {
        {"Version", "RuDVersion", "<default>"}, // the name is "RuDVersion "
        {"Version", "RuDVersion ", " 3.00"},    // nothing is trimmed
        {"VERSION", "RUDNAME", "lower"},        // any case; the first section wins
        {"Version", "Empty", ""},               // present but empty: not the default
        {"Version", "A", "b=c"},                // the name ends at the first "="
        {"Version", "NoEquals", "<default>"},
        {"Version", "Stray", "<default>"}, // lines before the first section are dropped
        {"Version", "; a comment", "<default>"},
        {" Spaced ", "X", "1"}, // section names are not trimmed
        {"Spaced", "X", "<default>"},
        {"", "Z", "in the nameless section"},
        {"Missing", "X", "<default>"},
    };
    // No entry holds the text "<default>", so getting it back proves that the name was not found,
    // as opposed to found with an empty value.
    for (const Case& c : cases)
        EXPECT_EQ(m->ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.name), QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.name;
    // Values come back as whole lines in file order, without the comment and the blank line. The
    // second "[version]" section adds nothing: its "rudname=second section" is absent.
    EXPECT_EQ(m->ReadSectionValues(QStringLiteral("version")),
              (QStringList{"RuDVersion = 3.00", "rudname=lower", "Empty=", "NoEquals", "A=b=c"}));
    // A line without "=" has no name.
    EXPECT_EQ(m->ReadSection(QStringLiteral("Version")), (QStringList{"RuDVersion ", "rudname", "Empty", "", "A"}));
}

TEST(RudCtrlGrammar, IntegersBooleansAndNumberedKeys)
{
    // Both "0x" and "$" introduce hexadecimal digits: 0x1F is 31 and $10 is 16. The key2 line
    // stands last in the text, after Key3, to show that numbered lists follow the numbers and not
    // the position of the lines.
    TMDManager* m = parsed(
        QStringLiteral("[S]\nDec=42\nNeg=-7\nHex=0x1F\nHexUp=0X1f\nDollar=$10\nShortHex=0x\nBad=12a\nBig=$FFFFFFFF\n"
                       "Zero=0\nOne=1\n"
                       "Key1=first\nKey3=third\nGap1=a\nGap2=\nGap3=c\nkey2=x\n"));
    // -99 appears nowhere in the text, so it marks a fallback. A bare "0x" and "12a" are not
    // accepted in part but give the default as a whole. $FFFFFFFF sets all 32 bits, which reads as
    // -1 in a signed int.
    struct Case {
        const char* name;
        int expected;
    } cases[] = {
        {"Dec", 42},       {"Neg", -7},  {"Hex", 31},      {"HexUp", 31}, {"Dollar", 16},
        {"ShortHex", -99}, {"Bad", -99}, {"Missing", -99}, {"Big", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->ReadInteger(QStringLiteral("S"), QString::fromUtf8(c.name), -99), c.expected) << c.name;
    // Where the text holds a usable value, the default passed is the opposite of the expected
    // result, so falling back to it would fail the test. Missing and Bad are given the very
    // default they must return.
    EXPECT_FALSE(m->ReadBool(QStringLiteral("S"), QStringLiteral("Zero"), true));
    EXPECT_TRUE(m->ReadBool(QStringLiteral("S"), QStringLiteral("One"), false));
    EXPECT_TRUE(m->ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
    EXPECT_FALSE(m->ReadBool(QStringLiteral("S"), QStringLiteral("Bad"), false));
    // Numbered keys are found in any case; Gap stops at its empty Gap2.
    EXPECT_EQ(m->ReadStringList(QStringLiteral("S"), QStringLiteral("Key")), (QStringList{"first", "x", "third"}));
    // Gap3 has a value but is never reached: an empty entry ends the list just as an absent one
    // does.
    EXPECT_EQ(m->ReadStringList(QStringLiteral("S"), QStringLiteral("Gap")), (QStringList{"a"}));
    EXPECT_TRUE(m->ReadStringList(QStringLiteral("S"), QStringLiteral("None")).isEmpty());
}

// The count starts at 1 and ends at the first number without an entry, with MaxNumberedKeys as the
// upper limit even when more entries follow.
TEST(RudCtrlGrammar, NumberedKeysStopAtTheFirstGap)
{
    TMDManager* m = parsed(QStringLiteral("[S]\nKey1=one\nKey3=three\n"));
    EXPECT_EQ(m->ReadStringList(QStringLiteral("S"), QStringLiteral("Key")), (QStringList{"one"}));
    QString many = QStringLiteral("[S]\n");
    // Writes two entries beyond the limit, K1 to K258 for a limit of 256. A single arg call
    // replaces both "%1" marks, giving lines such as "K5=v5".
    for (int i = 1; i <= MaxNumberedKeys + 2; ++i) many += QStringLiteral("K%1=v%1\n").arg(i);
    // The assignment is needed, not just convenient: this call deletes the manager m pointed to
    // until now.
    m = parsed(many);
    const QStringList all = m->ReadStringList(QStringLiteral("S"), QStringLiteral("K"));
    // Stops the test on a wrong size, because last() below may not be called on an empty list.
    ASSERT_EQ(all.size(), MaxNumberedKeys);
    EXPECT_EQ(all.last(), QStringLiteral("v256"));
}

// Covers two kinds of fallback. GetSection chooses one whole section, whereas GetItem and GetItems
// fall back key by key, so a root's own section can override a few entries and inherit the others.
TEST(RudCtrlLookups, PerRootSectionsFallBackToTheBaseId)
{
    TMDManager* m = parsed(QStringLiteral("[MYDB Queries]\nq=1\n"
                                          "[BASE Queries]\nq=base\n"
                                          "[BASE Types]\nt=base\n"
                                          "[Queries]\nq=none\n"
                                          "[MYDB Properties]\n"
                                          "Table:Category=ecDataset\n"
                                          "Table:Name=TABLE_NAME\n"
                                          "Table:Attrs1=A=x,B=y\n"
                                          "Table:Attrs2=C=z,\n"
                                          "Split:Attrs=,a,,b,\n"
                                          "Long:Text1=select\n"
                                          "Long:Text2=*\n"
                                          "Long:Text3=from t\n"
                                          "[BASE Properties]\n"
                                          "Table:Category=ecNone\n"
                                          "Table:Order=ORD\n"
                                          "Column:Name=OWNER,TABLE,COLUMN\n"));
    Ids ids;
    ids.specific = QStringLiteral("MYDB");
    ids.base = QStringLiteral("BASE");
    // The MYDB section hides the BASE one completely; the two are not merged, so "q=base" is
    // missing. Types exists only under BASE and is taken from there. A null root has no id, and
    // the plain name "Queries" is read.
    EXPECT_EQ(m->GetSection(&ids, QStringLiteral("Queries")), (QStringList{"q=1"}));
    EXPECT_EQ(m->GetSection(&ids, QStringLiteral("Types")), (QStringList{"t=base"}));
    EXPECT_EQ(m->GetSection(nullptr, QStringLiteral("Queries")), (QStringList{"q=none"}));
    EXPECT_TRUE(m->GetSection(&ids, QStringLiteral("Nothing")).isEmpty());

    // Category is in both Properties sections and the specific one wins. Order is only in BASE and
    // is still found, although MYDB has a Properties section of its own.
    EXPECT_EQ(m->GetItem(&ids, QStringLiteral("Table:Category")), QStringLiteral("ecDataset"));
    EXPECT_EQ(m->GetItem(&ids, QStringLiteral("Table:Order")), QStringLiteral("ORD"));
    // Text1, Text2 and Text3 are gathered by number and joined with single spaces, which lets a
    // long statement be spread over several lines.
    EXPECT_EQ(m->GetItem(&ids, QStringLiteral("Long:Text")), QStringLiteral("select * from t"));
    EXPECT_EQ(m->GetItem(&ids, QStringLiteral("Missing")), QString());

    // The numbered lines are split at commas and run together into one list, so the comma that
    // ends Attrs2 must not leave an empty item.
    EXPECT_EQ(m->GetItems(&ids, QStringLiteral("Table:Attrs")), (QStringList{"A=x", "B=y", "C=z"}));
    // Only the empty piece after the last comma is dropped. ",a,,b," keeps the empty item before
    // "a" and the one between "a" and "b", giving four items.
    EXPECT_EQ(m->GetItems(&ids, QStringLiteral("Split:Attrs")), (QStringList{"", "a", "", "b"}));
    // An entry without a number is split the same way, and here it is also inherited from BASE.
    EXPECT_EQ(m->GetItems(&ids, QStringLiteral("Column:Name")), (QStringList{"OWNER", "TABLE", "COLUMN"}));
    EXPECT_TRUE(m->GetItems(&ids, QStringLiteral("Missing")).isEmpty());
    EXPECT_EQ(MDKey({QStringLiteral("Table"), QStringLiteral("Category")}), QStringLiteral("Table:Category"));
}

// The same two values must come out of five byte forms. Three carry a byte order mark; plain UTF-8
// and the ANSI bytes have none and must be told apart by their content alone.
TEST(RudCtrlEncodings, ByteOrderMarksAndTheAnsiCodePage)
{
    // The accented letter and the euro sign lie outside ASCII, so a wrong choice of encoding
    // changes the name. The version would read alike in UTF-8 and ANSI and could not reveal it.
    const QString text = QStringLiteral("[Version]\nRuDVersion=3.00\nRuDName=Caf\u00e9 \u20ac\n");
    QByteArray utf8Bom = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // Each byte order gets its own encoder, since an encoder writes its mark only at the start of
    // its output.
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    const QByteArray utf16le = le.encode(text);
    const QByteArray utf16be = be.encode(text);
    // Windows-1252: e acute 0xE9, the euro sign 0x80.
    const QByteArray ansi("[Version]\r\nRuDVersion=3.00\r\nRuDName=Caf\xE9 \x80\r\n");
    for (const QByteArray& bytes : {utf8Bom, text.toUtf8(), utf16le, utf16be, ansi}) {
        // A fresh manager for each form, so that values read from the previous bytes cannot hide a
        // failed load.
        TMDManager m;
        m.LoadFromBytes(bytes);
        EXPECT_EQ(m.ReadString(QStringLiteral("Version"), QStringLiteral("RuDVersion"), QString()),
                  QStringLiteral("3.00"));
        EXPECT_EQ(m.ReadString(QStringLiteral("Version"), QStringLiteral("RuDName"), QString()),
                  QStringLiteral("Caf\u00e9 \u20ac"));
    }
}

// The version check reads the process's manager and reports through the
// dialog service.
class RudCtrlVersion : public ::testing::Test {
protected:
    // The manager belongs to the process, so one left by another test would otherwise be checked
    // here. Releasing it again afterwards keeps this fixture's odd versions away from later tests.
    void SetUp() override
    {
        kx::DialogScript::clear();
        ReleaseMDManager();
    }
    void TearDown() override
    {
        ReleaseMDManager();
        kx::DialogScript::clear();
    }
    // The message shown, or "" when the check passed.
    static QString check(const QByteArray& bytes)
    {
        ReleaseMDManager();
        RequiresMDManager()->LoadFromBytes(bytes);
        kx::DialogScript::clearAsked();
        try {
            CheckMDVersion();
        } catch (const EAbort&) {
            const auto asked = kx::DialogScript::asked();
            if (asked.size() != 1) return QStringLiteral("<%1 dialogs>").arg(asked.size());
            EXPECT_EQ(asked.first().type, mtError);
            EXPECT_EQ(asked.first().buttons, TMsgDlgButtons(mbOK));
            return asked.first().text;
        }
        // Reached only when nothing was thrown. A check that showed its message but let the caller
        // go on would fail here.
        EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
        return QString();
    }
};

// The version is compared as text, not as a number: "3.0" and "3.00 " with a trailing space are
// both mismatches, and the message quotes the value exactly as found.
TEST_F(RudCtrlVersion, OnlyVersionThreeHundredPasses)
{
    const QString notFound = QStringLiteral("RuD.DbI was not found or identified.  It is needed to explore databases");
    // An absent and an empty version share the not-found message. With spaces around "=", the
    // entry's name is "RuDVersion " and so counts as absent. With two Version sections the first
    // decides, hence "found 2.00". The binary case states its length, 8, because it contains zero
    // bytes that would otherwise end the text at once.
    struct Case {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"[Version]\nRuDVersion=3.00\n", QString()},
        {"[version]\nrudversion=3.00\n", QString()},
        {"[Version]\nRuDVersion=3.0\n", QStringLiteral("RuD.DbI version mismatch: expecting 3.00, found 3.0")},
        {"[Version]\nRuDVersion=3.00 \n", QStringLiteral("RuD.DbI version mismatch: expecting 3.00, found 3.00 ")},
        {"[Version]\nRuDVersion = 3.00\n", notFound},
        {"[Version]\nRuDVersion=\n", notFound},
        {"[Other]\nRuDVersion=3.00\n", notFound},
        {"", notFound},
        {QByteArray("\x00\x01\xff\xfe[\x00\x80\x81", 8), notFound},
        {"[Version]\nRuDVersion=2.00\n[Version]\nRuDVersion=3.00\n",
         QStringLiteral("RuD.DbI version mismatch: expecting 3.00, found 2.00")},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.bytes), c.expected) << c.bytes.toStdString();
}

TEST_F(RudCtrlVersion, TheUnitFailsAndLeavesNothingBehind)
{
    // The package's own file beside its module is read when the unit starts.
    RudCtrl::initialization();
    // Starting the unit creates the manager and the value cache together, and stopping it releases
    // both. The assertions stop the test before either null pointer would be used.
    ASSERT_NE(MDManager(), nullptr);
    ASSERT_NE(CachedValues(), nullptr);
    EXPECT_EQ(MDManager()->ReadString(QStringLiteral("Version"), QStringLiteral("RuDVersion"), QString()),
              QStringLiteral("3.00"));
    RudCtrl::finalization();
    EXPECT_EQ(MDManager(), nullptr);
    EXPECT_EQ(CachedValues(), nullptr);

    // A manager already holding another version: the unit raises the
    // silent abort and keeps nothing.
    RequiresMDManager()->LoadFromText(QStringLiteral("[Version]\nRuDVersion=9.99\n"));
    // The unit checks the manager that already exists and does not replace it, which is why 9.99
    // makes it fail. After the failure both globals are null, so a later start begins afresh.
    EXPECT_THROW(RudCtrl::initialization(), EAbort);
    EXPECT_EQ(MDManager(), nullptr);
    EXPECT_EQ(CachedValues(), nullptr);
}

// The project's own definition file: beside the package's module, and the
// embedded copy before it.
TEST(RudCtrlLoad, TheEmbeddedCopyWinsOverTheFile)
{
    {
        // No resource is registered at this point, so the constructor can only have read the file
        // beside the module.
        TMDManager fromFile;
        EXPECT_EQ(fromFile.ReadString(QStringLiteral("Version"), QStringLiteral("RuDVersion"), QString()),
                  QStringLiteral("3.00"));
        EXPECT_FALSE(fromFile.ReadString(QStringLiteral("Version"), QStringLiteral("RuDName"), QString()).isEmpty());
    }
    // The path of the compiled resource comes from the build. It is registered before the next
    // manager is constructed, because construction itself loads the definitions.
    const QString rcc = QStringLiteral(KX_RUD_TEST_RCC);
    ASSERT_TRUE(QResource::registerResource(rcc)) << rcc.toStdString();
    {
        TMDManager embedded;
        EXPECT_EQ(embedded.ReadString(QStringLiteral("Version"), QStringLiteral("RuDVersion"), QString()),
                  QStringLiteral("3.00"));
        EXPECT_EQ(embedded.ReadString(QStringLiteral("Version"), QStringLiteral("RuDName"), QString()),
                  QStringLiteral("embedded copy"));
        // Load keeps the present sections when neither is found; here it
        // reads the embedded copy again over parsed text.
        embedded.LoadFromText(QStringLiteral("[Version]\nRuDName=text\n"));
        // The name passes from "text" back to "embedded copy", which shows that Load replaces
        // parsed text and does not merge with it.
        embedded.Load();
        EXPECT_EQ(embedded.ReadString(QStringLiteral("Version"), QStringLiteral("RuDName"), QString()),
                  QStringLiteral("embedded copy"));
    }
    // Registration holds for the whole process: left in place, it would make managers in later
    // tests read the embedded copy.
    EXPECT_TRUE(QResource::unregisterResource(rcc));
}

// The project's definitions describe the engine's metadata lists as data
// sets, field by field in the lists' order, for every engine-native kind.
TEST(RudCtrlLoad, TheDatasetDescriptionsFollowTheMetadataLists)
{
    // Pairs the class name used in the definition keys with the engine list it describes. "Table"
    // reads the items of "Table:Dataset" and compares them with the layout of the Tables list.
    const struct {
        const char* objectClass;
        TVqeList list;
    } lists[] = {
        {"Database", TVqeList::Databases},
        {"Table", TVqeList::Tables},
        {"Procedure", TVqeList::StoredProcs},
        {"TableType", TVqeList::TableTypes},
        {"IndexType", TVqeList::IndexTypes},
        {"FieldType", TVqeList::FieldTypes},
        {"Column", TVqeList::Fields},
        {"Index", TVqeList::Indexes},
        {"ValCheck", TVqeList::ValChecks},
        {"Reference", TVqeList::RefIntegrity},
        {"Security", TVqeList::Security},
        {"Family", TVqeList::Families},
        {"FormalParameter", TVqeList::StoredProcParams},
    };
    TMDManager definitions;
    for (const char* kind : {"STANDARD", "MSACCESS", "ODBC"}) {
        // A root whose own id has no section reads its driver's.
        Ids ids;
        ids.specific = QStringLiteral("No such identity");
        ids.base = QString::fromLatin1(kind);
        for (const auto& l : lists) {
            SCOPED_TRACE(std::string(kind) + " " + l.objectClass);
            const QStringList items =
                definitions.GetItems(&ids, QString::fromLatin1(l.objectClass) + QStringLiteral(":Dataset"));
            const QList<TVqeListField>& layout = VqeListLayout(l.list);
            // Equal sizes are required before the loop, which uses one index for both lists.
            ASSERT_EQ(items.size(), layout.size());
            for (int i = 0; i < items.size(); ++i) {
                // A new definition for each field, so that a name, type or size the text fails to
                // set cannot be carried over from the field before.
                TEPropertyDef def(nullptr);
                QString text = items.at(i);
                def.GetFieldInfoText(text);
                EXPECT_EQ(def.Name(), layout.at(i).Name);
                EXPECT_EQ(def.DataType(), layout.at(i).Type) << def.Name().toStdString();
                EXPECT_EQ(def.DataSize(), layout.at(i).Size) << def.Name().toStdString();
            }
        }
    }
}

// ---- The root and the explorer registry -----------------------------------

class TBranch : public TExploreObject {
public:
    static TExploreObjectClass StaticClass()
    {
        // A class is identified by the address of this one static descriptor, which names its
        // parent class. The registry test compares these addresses, so there must be exactly one
        // for each class.
        static const TExploreClass cls{"TBranch", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    explicit TBranch(TExploreObject* parent) : TExploreObject(parent)
    {
        SetName(QStringLiteral("Branch"));
        ChangeStaticAttrs({eaRefresh}, {});
    }
    // Adds no children and only counts. The root tests use the two counters to see which branches
    // an operation reached.
    void DoLoadChildren() override { ++loads; }
    void DoRefresh() override { ++refreshes; }
    int loads = 0;
    int refreshes = 0;
};

class TOtherBranch : public TBranch {
public:
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TOtherBranch", TBranch::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    // The base constructor has already named the object "Branch"; this replaces the name, so the
    // two kinds can be told apart in the tree.
    explicit TOtherBranch(TExploreObject* parent) : TBranch(parent) { SetName(QStringLiteral("Other")); }
};

class RudCtrlRoot : public ::testing::Test {
protected:
    // Sets up what the tests below take for granted: they use MDManager() and CachedValues()
    // without creating either.
    classictest::ClassicUnits units;
};

TEST_F(RudCtrlRoot, OneRootWithoutOwner)
{
    EXPECT_EQ(RuDRoot(), nullptr);
    // The constructor makes the new object the process's root when it is given no owner. The
    // variable is kept because the test must release it itself.
    auto* root = new TRuDRoot;
    EXPECT_EQ(RuDRoot(), root);
    EXPECT_EQ(root->Name(), QStringLiteral("TRuDRoot"));
    EXPECT_EQ(root->PathName(), QStringLiteral("/"));
    EXPECT_TRUE(root->Attributes().contains(eaRefresh));
    // The refused constructor throws, so no second object remains, and the first root stays in
    // force.
    EXPECT_EQ(classictest::raised([] { new TRuDRoot; }), QStringLiteral("Internal error: RuDRoot already exists"));
    EXPECT_EQ(RuDRoot(), root);
    // A root below another object is not the single root.
    auto* inner = new TRuDRoot(root);
    inner->Unlock(lsNone); // made: the tree holds it now
    EXPECT_EQ(RuDRoot(), root);
    EXPECT_EQ(inner->Owner(), root);
    // Releasing the root clears the global pointer, which is what allows another one to be made
    // below.
    root->Release();
    EXPECT_EQ(RuDRoot(), nullptr);
    auto* again = new TRuDRoot;
    EXPECT_EQ(RuDRoot(), again);
    again->Release();
}

TEST_F(RudCtrlRoot, BranchesInRegistrationOrderAndRefresh)
{
    RegisterExplorer(TOtherBranch::StaticClass(), [](TExploreObject* p) { return new TOtherBranch(p); });
    RegisterExplorer(TBranch::StaticClass(), [](TExploreObject* p) { return new TBranch(p); });
    RegisterExplorer(TExploreObject::StaticClass(), [](TExploreObject* p) { return new TExploreObject(p); });
    // Unregistering goes by the exact class. TExploreObject is the base of both other classes, yet
    // they stay registered.
    UnregisterExplorer(TExploreObject::StaticClass());
    EXPECT_EQ(RegisteredExplorers(), (QList<TExploreObjectClass>{TOtherBranch::StaticClass(), TBranch::StaticClass()}));

    auto* root = new TRuDRoot;
    root->Children()->Load();
    ASSERT_EQ(root->Children()->Count(), 2);
    // Both casts hold because TOtherBranch derives from TBranch, and the order of the children is
    // the order of registration.
    auto* other = static_cast<TBranch*>(root->Children()->Items(0));
    auto* branch = static_cast<TBranch*>(root->Children()->Items(1));
    EXPECT_EQ(other->Name(), QStringLiteral("Other"));
    EXPECT_EQ(branch->Name(), QStringLiteral("Branch"));
    // The root's path "/", a "/" and the name.
    EXPECT_EQ(branch->PathName(), QStringLiteral("//Branch"));

    // Refresh reloads the definitions and empties the value-list cache.
    CachedValues()->Add(QStringLiteral("Root:List:Values"), new TEStringValues);
    // A null value is a real entry of the cache, so there are two to clear.
    CachedValues()->Add(QStringLiteral("Root:None:Values"), nullptr);
    // Replaces the version in memory only. Reading "3.00" after Refresh therefore proves that the
    // definitions were loaded again.
    MDManager()->LoadFromText(QStringLiteral("[Version]\nRuDVersion=edited\n"));
    root->Refresh();
    EXPECT_EQ(CachedValues()->Count(), 0);
    EXPECT_EQ(MDManager()->ReadString(QStringLiteral("Version"), QStringLiteral("RuDVersion"), QString()),
              QStringLiteral("3.00"));
    EXPECT_EQ(branch->refreshes, 1);
    EXPECT_EQ(other->refreshes, 1);

    // SystemObjects refreshes only the branches whose children are loaded.
    branch->Children()->Load();
    root->SetSystemObjects(true);
    EXPECT_TRUE(root->SystemObjects());
    EXPECT_EQ(branch->refreshes, 2);
    EXPECT_EQ(other->refreshes, 1);
    root->SetSystemObjects(true);
    EXPECT_EQ(branch->refreshes, 2);
    root->Release();
}

// Find reports through its result whether the key is known, and through the pointer what is
// stored. A key stored with null is found and gives null, which differs from a key that was never
// added.
TEST_F(RudCtrlRoot, TheCacheMatchesKeysWithoutCase)
{
    TEPropertyEditor* editor = nullptr;
    EXPECT_FALSE(CachedValues()->Find(QStringLiteral("A:B:Values"), &editor));
    auto* values = new TEStringValues;
    CachedValues()->Add(QStringLiteral("A:B:Values"), values);
    CachedValues()->Add(QStringLiteral("A:C:Values"), nullptr);
    ASSERT_TRUE(CachedValues()->Find(QStringLiteral("a:b:values"), &editor));
    EXPECT_EQ(editor, values);
    // editor still points to the first entry here, so the null checked next must have been written
    // by this call.
    ASSERT_TRUE(CachedValues()->Find(QStringLiteral("A:C:Values"), &editor));
    EXPECT_EQ(editor, nullptr);
}

} // namespace
