// The table designer over an SQLite connection: rows bound to the table
// model, untouched rows dropped before saving and previewing, the name
// asked on the first save, the tab renamed to its "Alter" caption and
// altering from then on, the DDL preview, removing rows and edit actions;
// every table checked by SQLite's own catalog.
#include "dbviewquilldriver/DataViewFrameForm.h"
#include "dbviewquilldriver/FieldEditFrameForm.h"
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/TableAdmin.h"
#include "dbviewquilldriver/TableEditFrameForm.h"

#include "QuillTestSupport.h"
#include "dbservers/DbServers.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/RegistrationHandles.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>

namespace {

using FieldEditFrameForm::TFieldEditFrame;
using TableEditFrameForm::TTableEditFrame;
using namespace TableCreator;
using VeVizerivObjects::TConnectionObject;
using VeVizerivObjects::TTableObject;

class QuillTableDesignerTest : public quilltest::SqliteHomeTest {
protected:
    void SetUp() override
    {
        SqliteHomeTest::SetUp();
        kx::DialogScript::clear();
        sql("CREATE TABLE Lines (OrderId INTEGER NOT NULL, Line INTEGER NOT NULL, Item VARCHAR(30), "
            "PRIMARY KEY (OrderId, Line));\n"
            "CREATE TABLE Parts (PartNo INTEGER NOT NULL, Rev INTEGER NOT NULL, Title TEXT, "
            "PRIMARY KEY (PartNo, Rev));\n");
        service_ = new quilltest::RecordingExplorerService;
        extension_ = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service_)));
        frame_.InitTable("Frames: New Table 1", VEVizerivServices::TVEVizerivServices::GetTableAdmin(conn_));
        frame_.OnTableCreated = [this](TConnectionObject* c, const QString& name) {
            events_ << QStringLiteral("created %1 on %2").arg(name, c ? c->GetName() : QString());
        };
        frame_.OnTableAltered = [this](TConnectionObject* c, const QString& name) {
            events_ << QStringLiteral("altered %1 on %2").arg(name, c ? c->GetName() : QString());
        };
    }
    void TearDown() override
    {
        extension_.reset();
        kx::DialogScript::clear();
        SqliteHomeTest::TearDown();
    }
    static void answerName(const QString& name)
    {
        kx::DialogScript::push(kx::DialogAnswer{.result = mrOk, .text = name});
    }
    static void cancelName() { kx::DialogScript::push(kx::DialogAnswer{.result = mrCancel}); }
    static int asked()
    {
        int n = 0;
        for (const kx::DialogRecord& r : kx::DialogScript::asked()) n += r.kind == kx::DialogKind::InputQuery ? 1 : 0;
        return n;
    }
    TFieldEditFrame* row(int i) const { return frame_.Fields().at(i); }
    // Types into a row as a person would.
    static void fill(TFieldEditFrame* r, const QString& name, const QString& type)
    {
        r->EditName->setText(name);
        r->ComboBoxTypes->setCurrentIndex(r->ComboBoxTypes->findText(type));
    }
    static QStringList rowNames(const TTableEditFrame& f)
    {
        QStringList names;
        for (TFieldEditFrame* r : f.Fields()) names << QStringLiteral("%1@%2").arg(r->objectName()).arg(r->y());
        return names;
    }
    QString memo() const { return frame_.SQLFrame()->MemoSQL->toPlainText(); }

    quilltest::RecordingExplorerService* service_ = nullptr;
    kx::ExtensionHandle extension_;
    TTableEditFrame frame_;
    QStringList events_;
};

} // namespace

// A new table: the first row a non-nullable primary key of the default
// type, the name asked on the first save, the table created, the tab
// renamed, and the next save an ALTER of the same table.
TEST_F(QuillTableDesignerTest, SaveCreatesRenamesTheTabAndThenAlters)
{
    EXPECT_FALSE(frame_.ButtonSave->isEnabled());
    frame_.AddNewField();
    frame_.AddNewField();
    ASSERT_EQ(frame_.Fields().size(), 2);
    EXPECT_TRUE(frame_.ButtonSave->isEnabled());
    EXPECT_EQ(row(0)->ComboBoxTypes->currentText(), "TEXT");
    EXPECT_EQ(row(0)->EditPrecision->text(), "10");
    EXPECT_EQ(row(0)->EditScale->text(), "0");
    EXPECT_FALSE(row(0)->CheckBoxNullable->isChecked());
    EXPECT_TRUE(row(0)->CheckBoxPrimaryKey->isChecked());
    EXPECT_TRUE(row(1)->CheckBoxNullable->isChecked());
    EXPECT_FALSE(row(1)->CheckBoxPrimaryKey->isChecked());
    EXPECT_FALSE(row(0)->IsModified());
    fill(row(0), "Id", "INTEGER");
    fill(row(1), "Note", "TEXT");
    EXPECT_TRUE(row(0)->IsModified());
    EXPECT_EQ(row(0)->ColumnInfo()->GetTypeName(), "INTEGER");

    answerName("Things");
    frame_.OnSaveClick();
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(sql("SELECT name, type, \"notnull\", pk FROM pragma_table_info('Things');"),
              "Id|INTEGER|1|1\nNote|TEXT|0|0");
    EXPECT_EQ(frame_.TableName(), "Things");
    EXPECT_EQ(frame_.Caption(), "Frames: New Table 1");
    EXPECT_EQ(service_->calls.filter("RenameTab"),
              QStringList({"RenameTab Frames: New Table 1 -> Frames: Alter Things"}));
    EXPECT_EQ(events_, QStringList({"created Things on Frames"}));
    EXPECT_FALSE(frame_.ButtonSave->isEnabled());

    row(1)->EditName->setText("Notes");
    EXPECT_TRUE(frame_.ButtonSave->isEnabled());
    frame_.OnSaveClick();
    EXPECT_EQ(asked(), 1) << "an alter asks no name";
    EXPECT_EQ(sql("SELECT name FROM pragma_table_info('Things');"), "Id\nNotes");
    EXPECT_EQ(events_.last(), "altered Things on Frames");
    EXPECT_EQ(service_->calls.filter("RenameTab").size(), 1);
}

// One default row never touched: Save asks for a name, drops the row, and
// the create fails; the next save asks again.  Cancelling the name ends
// the save.
TEST_F(QuillTableDesignerTest, AnUntouchedRowIsDroppedAndTheCreateFails)
{
    frame_.AddNewField();
    cancelName();
    frame_.OnSaveClick();
    EXPECT_EQ(frame_.Fields().size(), 1);
    answerName("Empty");
    try {
        frame_.OnSaveClick();
        FAIL() << "created";
    } catch (const ERudTableException& e) {
        EXPECT_EQ(e.Message(), RUDExplorerResStrs::sMinimumOneField);
    }
    EXPECT_EQ(frame_.Fields().size(), 0);
    EXPECT_EQ(frame_.TableName(), "");
    EXPECT_TRUE(service_->calls.filter("RenameTab").isEmpty());
    EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name = 'Empty';"), "0");
    answerName("");
    frame_.OnSaveClick();
    EXPECT_EQ(asked(), 3);
}

// Altering an existing table: its rows count as changed, Save starts
// disabled; a type the connection does not know is appended and chosen;
// letters in the precision read 0; the first added row is a non-nullable
// primary key here too.
TEST_F(QuillTableDesignerTest, AlterLoadsTheTableAndKeepsOddValues)
{
    TTableObject lines(conn_, "Lines", "");
    frame_.AddFields(&lines);
    EXPECT_EQ(frame_.TableName(), "Lines");
    ASSERT_EQ(frame_.Fields().size(), 3);
    EXPECT_FALSE(frame_.ButtonSave->isEnabled());
    EXPECT_TRUE(row(2)->IsModified());
    QComboBox* types = row(2)->ComboBoxTypes;
    EXPECT_EQ(types->count(), 6);
    EXPECT_EQ(types->itemText(5), "VARCHAR");
    EXPECT_EQ(types->currentText(), "VARCHAR");
    EXPECT_EQ(row(2)->EditPrecision->text(), "30");
    for (const char* text : {"abc", "", "  "}) {
        row(2)->EditPrecision->setText("7");
        row(2)->EditPrecision->setText(text);
        EXPECT_EQ(row(2)->ColumnInfo()->GetPrecision(), 0) << text;
    }
    EXPECT_TRUE(frame_.ButtonSave->isEnabled());

    frame_.AddNewField();
    EXPECT_FALSE(row(3)->CheckBoxNullable->isChecked());
    EXPECT_TRUE(row(3)->CheckBoxPrimaryKey->isChecked());
    frame_.AddNewField();
    EXPECT_FALSE(row(4)->CheckBoxPrimaryKey->isChecked());
}

// Show DDL: a cancelled name shows nothing; a given one previews the
// CREATE and is taken back; a named table previews its ALTER.
TEST_F(QuillTableDesignerTest, ShowDDLPreviewsAndTakesThePreviewNameBack)
{
    frame_.AddNewField();
    fill(row(0), "Id", "INTEGER");
    cancelName();
    frame_.ShowDDL1Click();
    EXPECT_FALSE(frame_.PanelBottom->isVisibleTo(&frame_));
    EXPECT_EQ(frame_.TableInfo()->GetTableName(), "");

    answerName("Preview");
    frame_.ShowDDL1Click();
    EXPECT_TRUE(frame_.PanelBottom->isVisibleTo(&frame_));
    EXPECT_EQ(frame_.TableInfo()->GetTableName(), "");
    frame_.TableInfo()->SetTableName("Preview");
    const QString create = frame_.TableAdmin()->GetCreateTableDDL(frame_.TableInfo());
    frame_.TableInfo()->SetTableName("");
    EXPECT_TRUE(create.startsWith("CREATE TABLE \"Preview\"")) << create.toStdString();
    EXPECT_EQ(memo(), QString(create).replace("\r\n", "\n"));
    EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name = 'Preview';"), "0");

    TTableEditFrame alter;
    alter.InitTable("Frames: Alter Lines", VEVizerivServices::TVEVizerivServices::GetTableAdmin(conn_));
    TTableObject lines(conn_, "Lines", "");
    alter.AddFields(&lines);
    alter.Fields().at(2)->EditName->setText("Article");
    alter.ShowDDL1Click();
    EXPECT_EQ(asked(), 2) << "an alter asks no name";
    EXPECT_EQ(alter.SQLFrame()->MemoSQL->toPlainText(), "ALTER TABLE \"Lines\" RENAME COLUMN \"Item\" TO \"Article\"");
}

// A new table like an existing one: unnamed, every row kept; its save
// asks for the name and creates the copy.
TEST_F(QuillTableDesignerTest, NewSimilarCreatesACopy)
{
    TTableObject parts(conn_, "Parts", "");
    frame_.AddSimilarFields(&parts);
    EXPECT_EQ(frame_.TableName(), "");
    EXPECT_EQ(frame_.TableInfo()->GetTableName(), "");
    EXPECT_TRUE(frame_.ButtonSave->isEnabled());
    answerName("Parts Copy");
    frame_.OnSaveClick();
    EXPECT_EQ(sql("SELECT name, \"notnull\", pk FROM pragma_table_info('Parts Copy');"),
              "PartNo|1|1\nRev|1|2\nTitle|0|0");
    EXPECT_EQ(frame_.TableName(), "Parts Copy");
}

// Remove Field: the active row and its column go; with none active only
// the layout is made again.  Rows sit below the toolbar, named by place.
TEST_F(QuillTableDesignerTest, RemoveFieldAndTheRowLayout)
{
    for (int i = 0; i < 3; ++i) frame_.AddNewField();
    const int top = frame_.Panel1->height();
    const int h = TFieldEditFrame::kHeight;
    const QStringList laidOut = {QStringLiteral("TFieldEditFrame0@%1").arg(top),
                                 QStringLiteral("TFieldEditFrame1@%1").arg(top + h),
                                 QStringLiteral("TFieldEditFrame2@%1").arg(top + 2 * h)};
    EXPECT_EQ(rowNames(frame_), laidOut);
    frame_.ButtonSave->setEnabled(false);
    frame_.DeleteField();
    EXPECT_EQ(rowNames(frame_), laidOut);
    EXPECT_FALSE(frame_.ButtonSave->isEnabled());

    TFieldEditFrame* middle = row(1);
    const IPtr<IColumnInfo> column = middle->ColumnInfo();
    TFieldEditFrame stranger(&frame_);
    frame_.SetActive(&stranger);
    EXPECT_EQ(frame_.ActiveFrame(), nullptr) << "only the designer's own rows";
    middle->FrameEnter();
    EXPECT_EQ(frame_.ActiveFrame(), middle);
    frame_.DeleteField();
    EXPECT_EQ(frame_.ActiveFrame(), nullptr);
    EXPECT_TRUE(frame_.ButtonSave->isEnabled());
    EXPECT_EQ(rowNames(frame_), laidOut.mid(0, 2));
    EXPECT_FALSE(frame_.TableInfo()->GetColumns().contains(column));
    EXPECT_EQ(frame_.TableInfo()->GetColumns().size(), 2);
}

// Edit actions go to the active row's focused edit; none active: none.
TEST_F(QuillTableDesignerTest, EditActionsOnTheActiveRow)
{
    EXPECT_EQ(frame_.GetEditState(), 0);
    EXPECT_FALSE(frame_.EditAction(eaSelectAll));
    frame_.AddNewField();
    frame_.show();
    frame_.activateWindow();
    row(0)->EditName->setFocus();
    QApplication::processEvents();
    if (!row(0)->EditName->hasFocus()) GTEST_FAIL() << "the name edit took no focus";
    EXPECT_EQ(frame_.ActiveFrame(), row(0));
    QApplication::clipboard()->setText("Ident");
    EXPECT_TRUE(frame_.EditAction(eaPaste));
    EXPECT_EQ(row(0)->EditName->text(), "Ident");
    EXPECT_EQ(row(0)->ColumnInfo()->GetColumnName(), "Ident");
    EXPECT_TRUE(frame_.EditAction(eaSelectAll));
    EXPECT_EQ(frame_.GetEditState() & (esCanCopy | esCanCut | esCanDelete | esCanUndo),
              esCanCopy | esCanCut | esCanDelete | esCanUndo);
    EXPECT_FALSE(frame_.EditAction(eaRedo));
    EXPECT_FALSE(frame_.EditAction(eaPrint));
    // The type list takes no text.
    row(0)->ComboBoxTypes->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame_.GetEditState(), 0);
}

namespace {

// The designer over an embedded Firebird connection "Fb".
class QuillTableDesignerFirebirdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        dbservers::firebirdEmbeddedEnvironment(dir_.path());
        if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
            GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
        file_ = dir_.filePath("designer.fdb");
        TRegistryFile connections(dir_.filePath("connections.vvreg"));
        TRegistrySection& s = connections.Ensure("Fb");
        s.SetValue("DriverName", "Firebird");
        s.SetValue("Database", file_);
        s.SetValue("User_Name", "SYSDBA");
        connections.Save();
        TRegistryFile drivers(dir_.filePath("drivers.vvreg"));
        drivers.Ensure("Installed Drivers").SetValue("Firebird", "1");
        drivers.Save();
        qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(connections.FileName()));
        qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(drivers.FileName()));
        VeVizerivIntImpl::ReleaseConnectionAdmin();
        VEVizerivServices::TVEVizerivServices::RegisterDriver("Firebird", "Firebird");
        driver_ = std::make_unique<VeVizerivObjects::TDriverObject>("Firebird", "Firebird");
        delete driver_->GetConnectionNodes();
        conn_ = driver_->GetConnectionObject("Fb");
        ASSERT_NE(conn_, nullptr);
    }
    void TearDown() override
    {
        frame_.reset();
        if (conn_) conn_->Close();
        check_.reset();
        driver_.reset();
        VEVizerivServices::TVEVizerivServices::UnregisterDriver("Firebird");
        VeVizerivIntImpl::ReleaseConnectionAdmin();
    }
    // A connection of its own, as another program sees the database.
    TSQLConnection& check()
    {
        if (!check_) {
            check_ = std::make_unique<TSQLConnection>();
            check_->SetDriverName("Firebird");
            check_->Params.AddStrings({"Database=" + file_, "User_Name=SYSDBA", "CreateDatabase=True"});
            check_->LoginPrompt = false;
        }
        return *check_;
    }
    QStringList rows(const QString& sql)
    {
        std::unique_ptr<TDataSet> result;
        check().Execute(sql, nullptr, &result);
        QStringList out;
        for (result->First(); !result->Eof(); result->Next()) {
            QStringList values;
            for (int i = 0; i < result->FieldCount(); ++i) values << result->Fields(i)->AsString().trimmed();
            out << values.join(u'|');
        }
        return out;
    }

    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<TSQLConnection> check_;
    std::unique_ptr<VeVizerivObjects::TDriverObject> driver_;
    TConnectionObject* conn_ = nullptr;
    std::unique_ptr<TTableEditFrame> frame_;
};

} // namespace

// A column removed in the designer and saved goes from the Firebird table,
// also when an index and the key use it; the other columns, their rows, the
// index on what stays and the key on what stays remain.
TEST_F(QuillTableDesignerFirebirdTest, RemovingAnIndexedKeyColumnKeepsEverythingElse)
{
    for (const char* sql :
         {"CREATE TABLE \"Order Lines\" (\"Order\" INTEGER NOT NULL, Line INTEGER NOT NULL, "
          "Item VARCHAR(20), Qty INTEGER, PRIMARY KEY (\"Order\", Line))",
          "CREATE INDEX \"IX Item Line\" ON \"Order Lines\" (Item, Line)",
          "INSERT INTO \"Order Lines\" VALUES (1, 1, 'pen', 3)", "INSERT INTO \"Order Lines\" VALUES (2, 1, 'ink', 5)"})
        check().ExecuteDirect(QString::fromUtf8(sql));
    check().Close();

    frame_ = std::make_unique<TTableEditFrame>();
    frame_->InitTable("Fb: Alter Order Lines", VEVizerivServices::TVEVizerivServices::GetTableAdmin(conn_));
    // The table as the explorer's tree lists it.
    EXPECT_EQ(quilltest::namesOf(conn_->GetTableNodes()), QStringList{"\"Order Lines\""});
    TTableObject* table = conn_->GetTableObject("\"Order Lines\"");
    ASSERT_NE(table, nullptr);
    frame_->AddFields(table);
    ASSERT_EQ(frame_->Fields().size(), 4);
    TFieldEditFrame* line = frame_->Fields().at(1);
    ASSERT_EQ(line->EditName->text(), "LINE");
    line->FrameEnter();
    frame_->DeleteField();
    ASSERT_TRUE(frame_->ButtonSave->isEnabled());
    frame_->OnSaveClick();
    EXPECT_FALSE(frame_->ButtonSave->isEnabled()) << "the save did not happen";

    EXPECT_EQ(rows("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'Order Lines' "
                   "ORDER BY RDB$FIELD_POSITION"),
              (QStringList{"Order", "ITEM", "QTY"}));
    EXPECT_EQ(rows("SELECT * FROM \"Order Lines\" ORDER BY 1"), (QStringList{"1|pen|3", "2|ink|5"}));
    EXPECT_EQ(
        rows("SELECT TRIM(s.RDB$INDEX_NAME), TRIM(s.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS s JOIN RDB$INDICES i "
             "ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME WHERE i.RDB$RELATION_NAME = 'Order Lines' "
             "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
             "ORDER BY 1, s.RDB$FIELD_POSITION"),
        QStringList{"IX Item Line|ITEM"});
    EXPECT_EQ(rows("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$INDEX_SEGMENTS s "
                   "ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE c.RDB$RELATION_NAME = 'Order Lines' "
                   "AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              QStringList{"Order"});
}
