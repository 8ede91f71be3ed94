// Journey: a table producer designed over a DadoVAD query with its columns
// editor.  With every package loaded, the Internet page lists the three
// producers; on a web module opened with File > Open a person drops a
// connection to an SQLite file, a query and a data-set table producer and
// ties them together in the Object Inspector.  "Response Editor..." opens the columns editor (a
// preview file of someone else's in the temporary folder is passed over,
// never touched); the preview shows the query's rows, markup in the data as
// plain text.  "Add All Fields" makes one column per field without asking;
// a column's title typed in the inspector and a border typed in the
// attributes (letters first, which store -1) show in the list and the
// preview at once; asking again brings the same window forward; "Add All
// Fields" on the changed columns asks, and No appends.  In the structure
// view the producer sits under its query.  Closing the editor removes its
// preview file.  The columns editor is a Loom one: the Object Inspector
// window shows its Columns row for the producer on the web module, and
// leaves it out for a producer on a ZUV form, whose other rows stay.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "dadovad/Connection.h"
#include "duvevidar/Producers.h"
#include "hostdbdesign/DataSetSprigs.h"
#include "hostdesign/CollectionEditor.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/SqliteShell.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <utility>

namespace journeys {
namespace {

// What the preview shows, once it shows `expected` (the loop turns until
// then, a bounded number of times).
QString previewShowing(QWidget* editor, const QString& expected)
{
    auto* view = editor->findChild<QTextBrowser*>();
    if (!view) return {};
    for (int i = 0; i < 500 && !view->toPlainText().contains(expected); ++i) QCoreApplication::processEvents();
    return view->toPlainText();
}

QStringList listed(QWidget* editor)
{
    QStringList items;
    auto* list = editor->findChild<QListWidget*>(QStringLiteral("ListView"));
    for (int i = 0; list && i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

void type(QLineEdit* edit, const QString& text, int key)
{
    edit->setText(text);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
}

} // namespace

TEST(Journey, AProducersColumnsEditorShowsItsTableLiveAndKeepsItsPreviewFileToItself)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString db = work.filePath(QStringLiteral("library.sqlite"));
    kxtest::RunSqliteShell(db, "CREATE TABLE Books (Title TEXT, Author TEXT);\n"
                               "INSERT INTO Books VALUES ('Dune', 'Herbert');\n"
                               "INSERT INTO Books VALUES ('Tags', '<script>alert(1)</script>');\n");
    const QString definitions = work.filePath(QStringLiteral("definitions.dvdef"));
    {
        QFile f(definitions);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Library]\nDriverID=SQLite\nDatabase=%1\n").arg(db).toUtf8());
    }
    qputenv("KPX_DADOVAD_DEFINITIONS", QFile::encodeName(definitions));
    qputenv("KPX_DADOVAD_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.dvdef"))));
    const QString temp = work.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    // Another program's preview file is already there.
    {
        QFile other(temp + QStringLiteral("/htctmp1.html"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("<p>not ours</p>");
    }
    // The web module's form and a ZUV form, as files.
    const QString moduleFile = work.filePath(QStringLiteral("WebModuleUnit1.ofm"));
    const QString zuvFile = work.filePath(QStringLiteral("ZuvUnit1.zuv"));
    for (const auto& [file, text] : {std::pair{moduleFile, "object WebModule1: TWebModule1\nend\n"},
                                     std::pair{zuvFile, "object Form1: TForm\nend\n"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    host.app().showMainWindow();
    kx::DialogScript::clear();

    // The palette's Internet page: the producers, in order, among what
    // other packages put there.
    QList<TPaletteEntry> internet;
    for (const TPaletteEntry& e : PaletteEntries(QStringLiteral("Internet")))
        if (e.Package == QStringLiteral("webdataeditors")) internet << e;
    ASSERT_EQ(internet.size(), 3);
    EXPECT_EQ(internet[0].Class->ClassName, QByteArray("TSQLQueryTableProducer"));
    EXPECT_EQ(internet[1].Class->ClassName, QByteArray("TDataSetTableProducer"));
    EXPECT_EQ(internet[2].Class->ClassName, QByteArray("TDataSetPageProducer"));

    // A web module opened with File > Open in its designer, with a
    // connection, a query and a table producer, tied in the Object
    // Inspector (View > Object Inspector).
    const IPtr<IRoot> root = openFormWithFileMenu(host, moduleFile);
    ASSERT_TRUE(root);
    TComponent& module = *root->GetRootComponent();
    EXPECT_EQ(module.Name(), QStringLiteral("WebModule1"));
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);
    TObjectInspector* inspector = showObjectInspector(host);
    ASSERT_TRUE(inspector);
    TInspectorRows& rows = inspector->Rows();
    // What follows asks nothing but where it says so (the open dialog was asked).
    kx::DialogScript::clearAsked();
    const TPersistentClass connectionClass = GetClass(QStringLiteral("TDVConnection"));
    const TPersistentClass queryClass = GetClass(QStringLiteral("TDVQuery"));
    ASSERT_TRUE(connectionClass && queryClass);
    TComponent* connection = designer->CreateComponent(connectionClass);
    designer->SelectComponent(connection);
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("ConnectionDefName"), QStringLiteral("Library")), QString());
    auto* query = dynamic_cast<TDVQuery*>(designer->CreateComponent(queryClass));
    ASSERT_TRUE(query);
    designer->SelectComponent(query);
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("Connection"), connection->Name()), QString());
    query->SQL = QStringLiteral("select Title, Author from Books");
    query->Open();
    auto* producer = dynamic_cast<TDataSetTableProducer*>(designer->CreateComponent(internet[1].Class));
    ASSERT_TRUE(producer);
    designer->SelectComponent(producer);
    ASSERT_GE(rows.Find(QStringLiteral("DataSet")), 0);
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("DataSet"), query->Name()), QString());
    EXPECT_EQ(producer->DataSet(), static_cast<TDataSet*>(query));

    // The component editor's verb opens the columns editor.
    IPtr<IComponentEditor> componentEditor = GetComponentEditor(producer, designer);
    ASSERT_EQ(componentEditor->GetVerbCount(), 1);
    EXPECT_EQ(componentEditor->GetVerb(0), QStringLiteral("Response Editor..."));
    componentEditor->ExecuteVerb(0);
    QPointer<TCollectionEditor> editor = FindCollectionEditor(producer, QStringLiteral("Columns"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/htctmp2.html")));
    {
        QFile other(temp + QStringLiteral("/htctmp1.html"));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), QByteArray("<p>not ours</p>"));
    }
    QString shown = previewShowing(editor, QStringLiteral("Herbert"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Dune"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<script>alert(1)</script>"))) << shown.toStdString();

    // Add All Fields: the default columns, without a question.
    auto* addAll = editor->findChild<QAction*>(QStringLiteral("AddAllFieldsCmd"));
    ASSERT_TRUE(addAll && addAll->isEnabled());
    addAll->trigger();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(listed(editor), (QStringList{QStringLiteral("0 - Title"), QStringLiteral("1 - Author")}));

    // The first column's field and title through the inspector.
    TPersistent* column = producer->Columns().Items(0);
    designer->SelectComponent(column);
    ASSERT_GE(rows.Find(QStringLiteral("FieldName")), 0);
    EXPECT_EQ(rows.Values(rows.Find(QStringLiteral("FieldName"))),
              (QStringList{QStringLiteral("Title"), QStringLiteral("Author")}));
    EXPECT_EQ(typeIntoInspector(*inspector, QStringLiteral("Title"), QStringLiteral("Book")), QString());
    shown = previewShowing(editor, QStringLiteral("Book"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Book"))) << shown.toStdString();
    EXPECT_EQ(listed(editor).value(0), QStringLiteral("0 - Book"));

    // Table attributes: letters in the border store -1, a number shows in the table.
    auto* border = editor->findChild<QLineEdit*>(QStringLiteral("TableBorderEdit"));
    ASSERT_TRUE(border);
    type(border, QStringLiteral("thick"), Qt::Key_Return);
    EXPECT_EQ(producer->TableAttributes().Border, -1);
    type(border, QStringLiteral("3"), Qt::Key_Return);
    EXPECT_EQ(producer->TableAttributes().Border, 3);
    type(border, QStringLiteral("9"), Qt::Key_Escape);
    EXPECT_EQ(border->text(), QStringLiteral("3"));
    EXPECT_EQ(producer->TableAttributes().Border, 3);

    // Asking again brings the same window; the inspector's Columns row too.
    designer->SelectComponent(producer);
    ASSERT_GE(rows.Find(QStringLiteral("Columns")), 0);
    rows.Edit(rows.Find(QStringLiteral("Columns")));
    componentEditor->Edit();
    EXPECT_EQ(FindCollectionEditor(producer, QStringLiteral("Columns")), editor.data());

    // Changed columns: Add All Fields asks; No keeps them and appends.
    kx::DialogScript::push(mrNo);
    addAll->trigger();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(listed(editor).size(), 4);
    EXPECT_EQ(listed(editor).value(0), QStringLiteral("0 - Book"));

    // The structure view: the producer under its query, with no problem.
    std::unique_ptr<TRootSprig> tree = CreateRootSprig(&module);
    PlaceSprigs(*tree);
    TSprig* producerNode = tree->Find(producer);
    ASSERT_TRUE(producerNode);
    EXPECT_EQ(producerNode->Parent(), tree->Find(query));
    auto* problem = dynamic_cast<IDBSprig*>(producerNode);
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->ItemProblem());
    tree.reset();

    // The Object Inspector window: the Columns row on the Loom web module ...
    designer->SelectComponent(producer);
    EXPECT_GE(rows.Find(QStringLiteral("Columns")), 0);
    EXPECT_GE(rows.Find(QStringLiteral("DataSet")), 0);

    // ... and none for a producer on a ZUV form (opened with File > Open in
    // its designer), which keeps its other rows.
    const IPtr<IRoot> zuvRoot = openFormWithFileMenu(host, zuvFile);
    ASSERT_TRUE(zuvRoot);
    const IPtr<IDesigner> zuvDesigner = Supports<IDesigner>(zuvRoot);
    ASSERT_TRUE(zuvDesigner);
    TComponent* onZuv = zuvDesigner->CreateComponent(internet[1].Class);
    ASSERT_TRUE(onZuv);
    zuvDesigner->SelectComponent(onZuv);
    EXPECT_EQ(rows.Find(QStringLiteral("Columns")), -1);
    EXPECT_GE(rows.Find(QStringLiteral("DataSet")), 0);
    EXPECT_GE(rows.Find(QStringLiteral("Header")), 0);
    zuvDesigner->ClearSelection();

    // Closing the editor removes its preview file and nothing else.
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/htctmp2.html")));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/htctmp1.html")));
    EXPECT_EQ(producer->Editor(), nullptr);
    kx::DialogScript::clear();
}

} // namespace journeys
