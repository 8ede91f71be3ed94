#include "classicdbbrowser/CfgRev.h"
#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/ExploreObject.h"

#include "OdbcFiles.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace DbExplIF;

namespace {

// An alias-like node: its object class is the driver, its properties the
// alias parameters.
class TAliasNode : public TExploreObject {
public:
    static TExploreObjectClass StaticClass()
    {
        // A function-local static gives the class record one address for the whole run; that
        // address is the class reference handed out here and used for registering and finding
        // editors.
        static const TExploreClass cls{"TAliasNode", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    // The node has no parent, so each test releases it itself.
    TAliasNode(const QString& driver, QStringList params)
        : TExploreObject(nullptr), driver_(driver), params_(std::move(params))
    {
        SetName(QStringLiteral("Alias"));
        SetStaticAttrs({eaModify, eaSave, eaCancel});
    }
    // The driver name doubles as the object class, which lets one node type pose as SQLITE,
    // MSACCESS, ORACLE or an ODBC driver.
    QString GetObjectClass() const override { return driver_; }
    void DoLoadProperties() override
    {
        // Each line splits at its first equals sign: "DATABASE NAME=/data/old.mdb" gives the name
        // "DATABASE NAME" and the value "/data/old.mdb". Further equals signs stay in the value,
        // and "SERVER NAME=" gives an empty one.
        for (const QString& line : std::as_const(params_)) {
            auto* p = new TEProperty(Properties());
            p->SetName(line.section(QLatin1Char('='), 0, 0));
            p->SetDataType(ftString);
            p->SetStaticAttrs({paEditable});
            p->ResetValue(Variant(line.section(QLatin1Char('='), 1)));
        }
    }
    TEProperty* prop(const QString& name) { return static_cast<TEProperty*>(Properties()->ByName(name)); }
    TERegisteredPE* editor(const QString& name) { return GetRegisteredPropertyEditor(ClassType(), driver_, name); }

private:
    QString driver_;
    QStringList params_;
};

class AliasEditorsTest : public ::testing::Test {
protected:
    // DbExplIF is finalized first so that registrations left from earlier code do not carry over,
    // and is initialized before CfgRev adds to it. TearDown undoes the two in reverse order.
    void SetUp() override
    {
        ResetSession();
        kx::DialogScript::clear();
        DbExplIF::finalization();
        DbExplIF::initialization();
        CfgRev::initialization();
        CfgRev::RegisterAliasEditors(TAliasNode::StaticClass());
    }
    void TearDown() override
    {
        CfgRev::finalization();
        DbExplIF::finalization();
        kx::DialogScript::clear();
        ResetSession();
    }
};

TEST_F(AliasEditorsTest, LanguageDriversShowTheirDescriptionAndStoreTheirName)
{
    auto* node =
        new TAliasNode(QStringLiteral("SQLITE"), {QStringLiteral("LANGDRIVER=VQ_WIN1252"), QStringLiteral("OTHER=x")});
    TEPropertyEditor* ed = node->editor(QStringLiteral("LANGDRIVER"));
    ASSERT_NE(ed, nullptr);
    TEProperty* p = node->prop(QStringLiteral("LANGDRIVER"));
    EXPECT_EQ(ed->GetText(p, 1), QStringLiteral("Western European (Windows-1252)"));
    QStringList shown;
    ed->GetDisplayTexts(p, [&](const QString& t) { shown << t; });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().isEmpty());
    // Setting goes the other way from GetText: the description is given and the driver's name,
    // VQ_UTF8, is stored.
    ed->SetText(p, 1, QStringLiteral("Unicode (UTF-8)"));
    EXPECT_EQ(p->Value().toString(), QStringLiteral("VQ_UTF8"));
    // A value without an entry shows unchanged and fails the check.
    p->ResetValue(Variant(QStringLiteral("NOSUCH")));
    EXPECT_EQ(ed->GetText(p, 1), QStringLiteral("NOSUCH"));
    // The caller owns the returned error, hence the unique_ptr.
    std::unique_ptr<ERuDError> error(ed->CheckValid(p));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Message(), QStringLiteral("LANGDRIVER cannot have a value of NOSUCH"));
    EXPECT_EQ(node->editor(QStringLiteral("OTHER")), nullptr);
    node->Release();
}

TEST_F(AliasEditorsTest, PickedFilesOverTheLimitAreRefusedAndTheValueKept)
{
    auto* node = new TAliasNode(QStringLiteral("MSACCESS"),
                                {QStringLiteral("DATABASE NAME=/data/old.mdb"), QStringLiteral("SYSTEM DATABASE=")});
    TEPropertyEditor* ed = node->editor(QStringLiteral("DATABASE NAME"));
    ASSERT_NE(ed, nullptr);
    TEProperty* p = node->prop(QStringLiteral("DATABASE NAME"));
    // The path is 140 characters long: 6 for the folder, 130 for the name and 4 for the extension.
    const QString longName = QStringLiteral("/data/") + QString(130, QLatin1Char('n')) + QStringLiteral(".mdb");
    kx::DialogScript::pushFiles({longName});
    ed->Edit(p);
    EXPECT_EQ(p->Value().toString(), QStringLiteral("/data/old.mdb"));
    // Two dialogs were shown: the file dialog, then the message refusing its answer.
    ASSERT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_EQ(kx::DialogScript::asked()[1].kind, kx::DialogKind::Message);
    EXPECT_EQ(kx::DialogScript::asked()[0].filter, QStringLiteral("Access Database (*.mdb)|mdb"));
    kx::DialogScript::pushFiles({QStringLiteral("/data/new.mdb")});
    ed->Edit(p);
    EXPECT_EQ(p->Value().toString(), QStringLiteral("/data/new.mdb"));
    node->Release();
}

TEST_F(AliasEditorsTest, FoldersAndServerListsOfNewAliases)
{
    QTemporaryDir dir;
    auto* node = new TAliasNode(QStringLiteral("ORACLE"),
                                {QStringLiteral("SCHEMA CACHE DIR=/tmp"), QStringLiteral("SERVER NAME="),
                                 QStringLiteral("DLL32=VQORA8.DLL"), QStringLiteral("VENDOR INIT=")});
    TEProperty* cache = node->prop(QStringLiteral("SCHEMA CACHE DIR"));
    kx::DialogScript::pushText(dir.path());
    node->editor(QStringLiteral("SCHEMA CACHE DIR"))->Edit(cache);
    EXPECT_EQ(cache->Value().toString(), dir.path());
    QStringList libs;
    node->editor(QStringLiteral("VENDOR INIT"))
        ->GetDisplayTexts(node->prop(QStringLiteral("VENDOR INIT")), [&](const QString& t) { libs << t; });
    EXPECT_EQ(libs, QStringList{QStringLiteral("OCI.DLL")});
    // A new alias lists no servers (before the settings are even read).
    node->SetState(esNew);
    QStringList servers;
    node->editor(QStringLiteral("SERVER NAME"))
        ->GetDisplayTexts(node->prop(QStringLiteral("SERVER NAME")), [&](const QString& t) { servers << t; });
    EXPECT_TRUE(servers.isEmpty());
    node->Release();
}

TEST_F(AliasEditorsTest, DataSourcesOfTheAliasOdbcDriver)
{
    QTemporaryDir dir;
    // One and Three belong to DrvA and Two to DrvB, so a node whose object class is DrvA must list
    // just the first and third, in file order.
    classictest::UseOdbcFiles("[DrvA]\nDriver=/nonexistent/a.so\n[DrvB]\nDriver=/nonexistent/b.so\n",
                              "[One]\nDriver=DrvA\n[Two]\nDriver=DrvB\n[Three]\nDriver=DrvA\n");
    // Set before the session is reset, so that a session made afterwards finds this path in the
    // environment.
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    ResetSession();
    auto* node = new TAliasNode(QStringLiteral("DrvA"), {QStringLiteral("ODBC DSN=One")});
    QStringList shown;
    node->editor(QStringLiteral("ODBC DSN"))
        ->GetDisplayTexts(node->prop(QStringLiteral("ODBC DSN")), [&](const QString& t) { shown << t; });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    node->Release();
}

} // namespace
