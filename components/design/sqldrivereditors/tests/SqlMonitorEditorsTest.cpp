// The SQL components on the palette, the monitor's trace-file row and the
// units a form with monitors needs.
#include "sqldrivereditors/SqlMonitorEditors.h"
#include "sqldrivereditors/SqlPropertyEditors.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ListEditors.h"
#include "hostdesign/ObjectInspector.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"
#include "vevizeriv/SqlMonitor.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Unlike a fixture that always unloads the package in TearDown, this one lets a test unload it
// itself and say so through the registered flag.
class SqlMonitorEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hook = kx::installDesignRegistry();
        SqlReg::Register();
        kx::DialogScript::clear();
        root.SetName(QStringLiteral("DataModule1"));
        designer = IPtr<IDesigner>(new TRootDesigner(&root));
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        // A test that has already finalized the package clears the flag, so the finalization is
        // not run a second time.
        if (registered) SqlReg::finalization();
        hook.reset();
    }
    // Selects only the first component of root and gathers the units named by every selection
    // editor that applies. Nothing is filtered, so a unit named twice would show up twice in the
    // result.
    QStringList units()
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        // Needs at least one component in root. In the multi-tier test this is the first monitor,
        // even when only the second one has a handler.
        sel->Add(root.Components(0));
        QStringList r;
        for (const auto& e : GetSelectionEditors(sel, designer)) e->RequiresUnits([&](const QString& u) { r << u; });
        return r;
    }
    kx::RegistrationHandle hook;
    TComponent root;
    IPtr<IDesigner> designer;
    bool registered = true;
};

} // namespace

TEST_F(SqlMonitorEditorsTest, TheSqlComponentsAndTheMonitorShareOnePalettePageAndStayStreamableAfterUnload)
{
    QStringList names;
    // The entries are compared as an ordered list, so a change in the order of registration fails
    // the test as surely as a missing class.
    for (const TPaletteEntry& e : PaletteEntries(SqlReg::srSQL)) names << QString::fromUtf8(e.Class->ClassName);
    EXPECT_EQ(names, QStringList({"TSQLConnection", "TSQLDataSet", "TSQLQuery", "TSQLStoredProc", "TSQLTable",
                                  "TSqlServerMethod", "TSQLMonitor"}));
    // Another user of the classes (the data explorer) keeps them registered
    // when the package goes.
    RegisterVEVizerivClasses();
    // The classes are now held by two registrations, the package's and the one made just above.
    // Finalizing gives up the package's share: the palette page empties, but the classes can still
    // be found by name.
    SqlReg::finalization();
    registered = false;
    EXPECT_TRUE(PaletteEntries(SqlReg::srSQL).isEmpty());
    EXPECT_NE(GetClass(QStringLiteral("TSQLMonitor")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TSQLConnection")), nullptr);
    // Gives back the second registration. With no holder left, the lookup by name returns null.
    UnregisterVEVizerivClasses();
    EXPECT_EQ(GetClass(QStringLiteral("TSQLMonitor")), nullptr);
}

TEST_F(SqlMonitorEditorsTest, TheTraceFileRowTakesTheChosenFilesFullPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto* monitor = new TSQLMonitor(&root);
    monitor->SetName(QStringLiteral("SQLMonitor1"));
    // The starting value has to differ from every chosen path, so that a refused choice can be
    // told from a stored one.
    monitor->FileName = QStringLiteral("old.log");
    TInspectorRows rows;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(monitor);
    rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
    const int row = rows.Find(QStringLiteral("FileName"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows.Attributes(row), (TPropertyAttributes{paDialog, paRevertable}));

    // The path goes down into sub and up again. The row is expected to store it with that detour
    // removed, as the file directly in the temporary directory, and with the non-ASCII name
    // intact.
    const QString chosen = dir.path() + QStringLiteral("/sub/../Zoë trace.log");
    // The folder is made so that the path with the detour leads through a directory that exists.
    // The trace file itself is never created, so the row accepts a new file in an existing folder.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The order of the cases matters. Each expects the dialog to open on old.log, so the one case
    // that changes the property comes last.
    struct Case {
        kx::DialogAnswer answer;
        QString stored;
    } cases[] = {
        {{mrCancel}, QStringLiteral("old.log")},
        {{mrOk, dir.filePath(QStringLiteral("missing/x.log"))}, QStringLiteral("old.log")}, // no such folder
        {{mrOk, chosen}, dir.filePath(QStringLiteral("Zoë trace.log"))},
    };
    for (const Case& c : cases) {
        // Clears the record of the previous case, so that the count of one below speaks for this
        // edit alone.
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(c.answer);
        rows.Edit(row);
        EXPECT_EQ(monitor->FileName, c.stored);
        const auto asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
        EXPECT_EQ(asked[0].caption, SDlgOpenCaption);
        EXPECT_EQ(asked[0].filter, SDlgFilterTxt);
        EXPECT_EQ(asked[0].value, QStringLiteral("old.log"));
    }
}

TEST_F(SqlMonitorEditorsTest, OnlyAMonitorWithATraceHandlerNeedsTheMultiTierUnit)
{
    auto* first = new TSQLMonitor(&root);
    auto* second = new TSQLMonitor(&root);
    // The third case sets a handler only on the second monitor while the first is selected, which
    // shows that the editor looks at the other monitors of the form too.
    struct Case {
        QString firstTrace, secondLogTrace;
        QStringList units;
    } cases[] = {
        {{}, {}, {}},
        {QStringLiteral("SQLMonitor1Trace"), {}, {"Data.RUDCommon"}},
        {{}, QStringLiteral("SQLMonitor2LogTrace"), {"Data.RUDCommon"}},
        {QStringLiteral("A"), QStringLiteral("B"), {"Data.RUDCommon"}}, // once
    };
    for (const Case& c : cases) {
        // Both handlers are set in each round, empty ones included, so no case inherits a handler
        // from the one before.
        first->OnTraceHandler = c.firstTrace;
        second->OnLogTraceHandler = c.secondLogTrace;
        EXPECT_EQ(units(), c.units) << c.firstTrace.toStdString() << c.secondLogTrace.toStdString();
    }
}

TEST_F(SqlMonitorEditorsTest, TheConnectionsParamsAreEditedAsKeysAndValuesWithThePasswordMasked)
{
    auto* connection = new TSQLConnection(&root);
    connection->SetName(QStringLiteral("SQLConnection1"));
    // The password itself contains an equals sign, so a key has to end at the first one:
    // Password=s3cr%t=x gives the value s3cr%t=x.
    connection->Params.Assign(QStringList{"Database=/data/shop.db", "User_Name=Zoë", "Password=s3cr%t=x"});
    TInspectorRows rows;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(connection);
    rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
    const int row = rows.Find(QStringLiteral("Params"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows.Attributes(row), (TPropertyAttributes{paDialog, paRevertable}));

    // The cases form a chain, each starting from the parameters the previous one stored. The third
    // leaves Database, Password and HostName, which is why the fourth finds the password in row 1.
    struct Case {
        const char* what;
        std::function<void(QTableWidget*)> edit;
        const char* button;
        QStringList stored;
    } cases[] = {
        {"cancel",
         [](QTableWidget* t) { t->item(0, 1)->setText("/elsewhere.db"); },
         "CancelButton",
         {"Database=/data/shop.db", "User_Name=Zoë", "Password=s3cr%t=x"}},
        {"edit a value, keep the mask",
         [](QTableWidget* t) { t->item(0, 1)->setText("/data/other.db"); },
         "OkButton",
         {"Database=/data/other.db", "User_Name=Zoë", "Password=s3cr%t=x"}},
        {"add a row, delete one, drop an empty key",
         [](QTableWidget* t) {
             auto* form = t->window();
             // Row 1 is User_Name at this point. Once it is deleted, Password moves up into row 1.
             t->setCurrentCell(1, 0);
             form->findChild<QPushButton*>("DeleteButton")->click();
             // Inserting puts the new row after the current one, so with Password current in row 1
             // the new row is row 2.
             t->setCurrentCell(1, 0);
             form->findChild<QPushButton*>("InsertButton")->click();
             t->item(2, 0)->setText("HostName");
             t->item(2, 1)->setText("db.example");
             // This row is left without a key. It is missing from the stored list, so accepting
             // the dialog drops such rows.
             form->findChild<QPushButton*>("InsertButton")->click();
         },
         "OkButton",
         {"Database=/data/other.db", "Password=s3cr%t=x", "HostName=db.example"}},
        {"a new password",
         [](QTableWidget* t) { t->item(1, 1)->setText("n3w"); },
         "OkButton",
         {"Database=/data/other.db", "Password=n3w", "HostName=db.example"}},
    };
    for (const Case& c : cases) {
        QString shownPassword;
        kx::DialogAnswer answer;
        answer.onForm = [&](QWidget* form) {
            auto* table = form->findChild<QTableWidget*>("ValueTable");
            ASSERT_TRUE(table);
            // The password cell is read before the case makes its edit, so shownPassword holds
            // what the dialog displayed on opening, not what the test typed.
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->item(r, 0)->text() == "Password") shownPassword = table->item(r, 1)->text();
            c.edit(table);
        };
        answer.press = {QString::fromLatin1(c.button)};
        kx::DialogScript::push(answer);
        rows.Edit(row);
        // Accepting with the mask untouched must keep the real password. In the second case the
        // cell still shows the mask, yet s3cr%t=x is what stays stored.
        EXPECT_EQ(connection->Params.toQStringList(), c.stored) << c.what;
        EXPECT_EQ(shownPassword, TValueListEditDlg::Mask) << c.what;
    }
    EXPECT_TRUE(designer->IsModified());
}
