// The producers' registrations: the palette page, the editors the
// inspector finds, the component editor's verb, the column field names and
// the structure-view nodes with their problems and parents.
#include "webdataeditors/InetDbReg.h"
#include "hostdesign/PropertyFrameworks.h"
#include "webdataeditors/HtColEdt.h"
#include "webdataeditors/NetDBConst.h"

#include "data/DataSet.h"
#include "hostdbdesign/DataSetSprigs.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyCategories.h"
#include "loom/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the design-time registration of the web producers the way the host would: a test
// registers into a fresh registry, builds a root component with producers, and then asks the
// registry for editor classes, property rows or a tree of sprigs. The fixture registers before
// each test and finalizes after it, so a test that finalizes midway registers again before it
// ends. The small data set here supplies three string fields for the tests that need field names
// or a parent node.
class TRegDataSet : public TComponent, public TDataSet {
public:
    using TComponent::TComponent;

protected:
    void InternalOpen() override
    {
        // The definitions are added on opening, in an order that is not alphabetical, so the
        // FieldName test can tell that GetValues hands the names over unsorted.
        for (const char* f : {"Title", "Author", "Year"}) AddFieldDef(TFieldDef(QString::fromLatin1(f), ftString, 40));
    }
};

// Gives each test its own registry. The order is strict: the registry is installed before Register
// fills it, and finalization runs while it is still installed.
struct InetDbRegTest : ::testing::Test {
    // Keeps the installed registry in place for the length of one test; resetting it comes last in
    // TearDown.
    kx::RegistrationHandle hook;
    void SetUp() override
    {
        hook = kx::installDesignRegistry();
        InetDbReg::Register();
    }
    void TearDown() override
    {
        InetDbReg::finalization();
        hook.reset();
    }
};

// Collects the property editors for a single selected object, keyed by property name. The map
// holds interface references, so the rows stay usable after the selection is gone. Callers check
// count() before indexing, because operator[] would insert a null row for a missing name.
std::map<QString, IPtr<IProperty>> rows(const IPtr<IDesigner>& designer, TPersistent* selected)
{
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(selected);
    std::map<QString, IPtr<IProperty>> out;
    GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { out[p->GetName()] = p; });
    return out;
}

TEST_F(InetDbRegTest, ThePaletteAndTheEditors)
{
    const QList<TPaletteEntry> entries = PaletteEntries(NetDBConst::sInternet);
    // Fatal on a mismatch, since the next lines index the list up to 2.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].Class, TSQLQueryTableProducer::Class());
    EXPECT_EQ(entries[1].Class, TDataSetTableProducer::Class());
    EXPECT_EQ(entries[2].Class, TDataSetPageProducer::Class());
    EXPECT_TRUE(IsNonActiveX(TDataSetTableProducer::Class()));
    EXPECT_FALSE(IsNonActiveX(TSQLQueryTableProducer::Class()));
    // The lookup takes the property's type name, the owning class and the property name together.
    // The result is compared by address, so another editor with the same behaviour would not pass.
    EXPECT_EQ(
        GetEditorClass(QStringLiteral("THTMLTableColumns"), TSQLQueryTableProducer::Class(), QStringLiteral("Columns")),
        &InetDbReg::THTMLTableColumnsEditor::Class);
    // The type name string is shared by countless properties, so it is the class and the property
    // name that single out this editor.
    EXPECT_EQ(GetEditorClass(QStringLiteral("string"), THTMLTableColumn::Class(), QStringLiteral("FieldName")),
              &InetDbReg::THTMLDSTableColumnFieldEditor::Class);
    EXPECT_EQ(GetEditorClass(QStringLiteral("TFileName"), TDataSetPageProducer::Class(), QStringLiteral("HTMLFile")),
              &THTMLFilePropertyEditor::Class);
    EXPECT_EQ(GetComponentEditorClass(TDataSetTableProducer::Class()), &InetDbReg::THTMLDSTableProducerEditor::Class);
    EXPECT_EQ(GetSprigType(TDataSetTableProducer::Class()), &InetDbReg::TDataSetTableProducerSprig::Class);
    EXPECT_EQ(GetSprigType(TSQLQueryTableProducer::Class()), &InetDbReg::TDSTableProducerSprig::Class);
    EXPECT_EQ(GetSprigType(TDataSetPageProducer::Class()), &InetDbReg::TDataSetPageProducerSprig::Class);
    // One property that belongs to the category and one that does not: putting the whole class
    // into the category would fail the second check.
    EXPECT_TRUE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TSQLQueryTableProducer"),
                                     QStringLiteral("Footer")));
    EXPECT_FALSE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TSQLQueryTableProducer"),
                                      QStringLiteral("MaxRows")));
    // Finalizing must take back the palette page, the component editor and the non-ActiveX mark,
    // not just one of them.
    InetDbReg::finalization();
    EXPECT_TRUE(PaletteEntries(NetDBConst::sInternet).isEmpty());
    EXPECT_FALSE(GetComponentEditorClass(TDataSetTableProducer::Class()));
    EXPECT_FALSE(IsNonActiveX(TDataSetTableProducer::Class()));
    // Puts the registrations back so that TearDown finalizes a registered state, as it does after
    // the other tests.
    InetDbReg::Register();
}

TEST_F(InetDbRegTest, TheVerbAndTheColumnsRowOpenOneEditor)
{
    QTemporaryDir tmp;
    // Qt takes its temporary folder from TMPDIR on Unix. It is set before the editor opens, so
    // that a file made there lands in the folder that goes away with tmp.
    qputenv("TMPDIR", tmp.path().toUtf8());
    // Owns the data set and the producer below, which is why neither is deleted by hand.
    TComponent root;
    auto* ds = new TRegDataSet(&root);
    ds->Open();
    auto* producer = new TSQLQueryTableProducer(&root);
    producer->SetName(QStringLiteral("Books"));
    producer->SetDataSet(ds);
    IPtr<IDesigner> designer(new TRootDesigner(&root));
    IPtr<IComponentEditor> editor = GetComponentEditor(producer, designer);
    ASSERT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), QStringLiteral("Response Editor..."));
    // The verb returns no window, so the form is looked up afterwards by the producer and the
    // property name it edits.
    editor->ExecuteVerb(0);
    auto* form = dynamic_cast<HtColEdt::THTMLTableEditor*>(FindCollectionEditor(producer, QStringLiteral("Columns")));
    ASSERT_TRUE(form);
    // The caption is built from the component's name and the property, here Books and Columns, so
    // the producer has to be named before the editor opens.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Editing Books.Columns"));
    // The inspector's row and a double click reach the same window.
    auto r = rows(designer, producer);
    ASSERT_TRUE(r.count(QStringLiteral("Columns")));
    EXPECT_TRUE(r[QStringLiteral("Columns")]->GetAttributes().contains(paDialog));
    // A Loom-only editor: a Loom form's designer lists it.
    EXPECT_TRUE(r[QStringLiteral("Columns")]->GetAttributes().contains(paLoomOnly));
    r[QStringLiteral("Columns")]->Edit();
    editor->Edit();
    // Two more ways of opening have run by now; getting the same pointer back shows that the
    // existing window was reused.
    EXPECT_EQ(FindCollectionEditor(producer, QStringLiteral("Columns")), form);

    // A column's FieldName lists the data set's fields, sorted by the inspector.
    form->AddCmd->trigger();
    ASSERT_EQ(producer->Columns().Count(), 1);
    // The selected object is now the column itself, not the producer, so the rows are the column's
    // own properties.
    auto c = rows(designer, producer->Columns().Items(0));
    ASSERT_TRUE(c.count(QStringLiteral("FieldName")));
    const TPropertyAttributes a = c[QStringLiteral("FieldName")]->GetAttributes();
    EXPECT_TRUE(a.contains(paValueList) && a.contains(paSortList) && a.contains(paMultiSelect));
    QStringList names;
    c[QStringLiteral("FieldName")]->GetValues([&](const QString& v) { names << v; });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Year")}));
    c[QStringLiteral("FieldName")]->SetValue(QStringLiteral("Author"));
    EXPECT_EQ(producer->Columns().Items(0)->FieldName(), QStringLiteral("Author"));
    // Without a data set: nothing.
    producer->SetDataSet(nullptr);
    names.clear();
    c[QStringLiteral("FieldName")]->GetValues([&](const QString& v) { names << v; });
    EXPECT_TRUE(names.isEmpty());
    // The package going takes its open windows with it.
    QPointer<QWidget> alive(form);
    // Copied out now, because the form that holds the name is gone once finalization has run.
    const QString file = form->FTempFileName;
    InetDbReg::finalization();
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(QFile::exists(file));
    // The producer must have let go of the closed editor as well, or it would keep a pointer to a
    // destroyed window.
    EXPECT_EQ(producer->Editor(), nullptr);
    InetDbReg::Register();
}

TEST_F(InetDbRegTest, TheNodesSitUnderTheirDataSetsAndMarkProblems)
{
    QTemporaryDir tmp;
    TComponent root;
    root.SetName(QStringLiteral("WebModule1"));
    auto* ds = new TRegDataSet(&root);
    ds->SetName(QStringLiteral("Books"));
    auto* table = new TDataSetTableProducer(&root);
    table->SetName(QStringLiteral("BookTable"));
    auto* query = new TSQLQueryTableProducer(&root);
    query->SetName(QStringLiteral("QueryTable"));
    auto* page = new TDataSetPageProducer(&root);
    page->SetName(QStringLiteral("BookPage"));
    // Yields null both when the tree has no node for the item and when the node is not an
    // IDBSprig, so the first use is asserted before any result is dereferenced.
    auto node = [](TRootSprig& r, TPersistent* item) { return dynamic_cast<IDBSprig*>(r.Find(item)); };

    {
        // First state: no producer has a data set, and all three nodes must report a problem. The
        // block ends this tree before the producers are changed.
        std::unique_ptr<TRootSprig> r = CreateRootSprig(&root);
        ASSERT_TRUE(node(*r, table) && node(*r, query) && node(*r, page));
        EXPECT_TRUE(node(*r, table)->ItemProblem());
        EXPECT_TRUE(node(*r, query)->ItemProblem());
        EXPECT_TRUE(node(*r, page)->ItemProblem());
        EXPECT_EQ(PlaceSprigs(*r), 0);
    }

    table->SetDataSet(ds);
    query->SetDataSet(ds);
    page->SetDataSet(ds);
    // One content setting for the page producer and the answer expected from it. The data set is
    // assigned in every case, so only the lines and the file decide the outcome.
    struct Case {
        QStringList doc;
        QString file;
        bool problem;
    };
    const QString present = tmp.filePath(QStringLiteral("page.html"));
    QFile f(present);
    // The file is created and left empty, so the third case shows that its existence is enough,
    // whatever it contains.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const Case cases[] = {
        {{}, {}, true},                                        // nothing to produce
        {{QStringLiteral("<p><#Title></p>")}, {}, false},      // lines
        {{}, present, false},                                  // a file
        {{}, tmp.filePath(QStringLiteral("gone.html")), true}, // a file that is not there
    };
    // A new tree is built for each case. In the last one gone.html was never created, so the node
    // reports a problem although HTMLFile is not empty.
    for (const Case& c : cases) {
        page->HTMLDoc = c.doc;
        page->HTMLFile = c.file;
        std::unique_ptr<TRootSprig> r = CreateRootSprig(&root);
        EXPECT_EQ(node(*r, page)->ItemProblem(), c.problem) << c.file.toStdString();
    }
    // The page still names the missing file from the last case; as the parent checks below show, a
    // node with a problem is placed under its data set all the same.
    std::unique_ptr<TRootSprig> r = CreateRootSprig(&root);
    EXPECT_FALSE(node(*r, table)->ItemProblem());
    EXPECT_FALSE(node(*r, query)->ItemProblem());
    // The data-set producers are under their data set once the tree is
    // built; the query producer stays at the root, and nothing is left to move.
    EXPECT_EQ(PlaceSprigs(*r), 0);
    TSprig* dsNode = r->Find(ds);
    EXPECT_EQ(r->Find(table)->Parent(), dsNode);
    EXPECT_EQ(r->Find(page)->Parent(), dsNode);
    EXPECT_EQ(r->Find(query)->Parent(), r.get());
}

TEST_F(InetDbRegTest, TheHTMLFileRowPicksAFile)
{
    TComponent root;
    auto* page = new TDataSetPageProducer(&root);
    IPtr<IDesigner> designer(new TRootDesigner(&root));
    auto r = rows(designer, page);
    ASSERT_TRUE(r.count(QStringLiteral("HTMLFile")));
    EXPECT_TRUE(r[QStringLiteral("HTMLFile")]->GetAttributes().contains(paDialog));
    // The script is shared by the whole program, so answers or records left by earlier tests are
    // dropped first.
    kx::DialogScript::clear();
    // Queues the answer for the next dialog, so Edit runs through without showing a window.
    kx::DialogScript::pushText(QStringLiteral("/srv/site/books.html"));
    r[QStringLiteral("HTMLFile")]->Edit();
    EXPECT_EQ(page->HTMLFile, QStringLiteral("/srv/site/books.html"));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked()[0].filter.contains(QStringLiteral("*.html")));
    // A cancelled dialog must leave the property as it was, so the path from the first run is
    // expected again.
    kx::DialogScript::push(mrCancel);
    r[QStringLiteral("HTMLFile")]->Edit();
    EXPECT_EQ(page->HTMLFile, QStringLiteral("/srv/site/books.html"));
    kx::DialogScript::clear();
}

} // namespace
