// The SQL components on the palette, the monitor's trace-file row and the
// units a form with monitors needs.
#include "sqldrivereditors/SqlMonitorEditors.h"
#include "sqldrivereditors/SqlPropertyEditors.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"
#include "vevizeriv/SqlMonitor.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
        if (registered) SqlReg::finalization();
        hook.reset();
    }
    QStringList units()
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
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
    for (const TPaletteEntry& e : PaletteEntries(SqlReg::srSQL)) names << QString::fromUtf8(e.Class->ClassName);
    EXPECT_EQ(names, QStringList({"TSQLConnection", "TSQLDataSet", "TSQLQuery", "TSQLStoredProc", "TSQLTable",
                                  "TSqlServerMethod", "TSQLMonitor"}));
    // Another user of the classes (the data explorer) keeps them registered
    // when the package goes.
    RegisterVEVizerivClasses();
    SqlReg::finalization();
    registered = false;
    EXPECT_TRUE(PaletteEntries(SqlReg::srSQL).isEmpty());
    EXPECT_NE(GetClass(QStringLiteral("TSQLMonitor")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TSQLConnection")), nullptr);
    UnregisterVEVizerivClasses();
    EXPECT_EQ(GetClass(QStringLiteral("TSQLMonitor")), nullptr);
}

TEST_F(SqlMonitorEditorsTest, TheTraceFileRowTakesTheChosenFilesFullPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto* monitor = new TSQLMonitor(&root);
    monitor->SetName(QStringLiteral("SQLMonitor1"));
    monitor->FileName = QStringLiteral("old.log");
    TInspectorRows rows;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(monitor);
    rows.SetSelection(IPtr<IPropListBoxSelection>(new TComponentPropInspSelection(designer, selection)));
    const int row = rows.Find(QStringLiteral("FileName"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows.Attributes(row), (TPropertyAttributes{paDialog, paRevertable}));

    const QString chosen = dir.path() + QStringLiteral("/sub/../Zoë trace.log");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    struct Case {
        kx::DialogAnswer answer;
        QString stored;
    } cases[] = {
        {{mrCancel}, QStringLiteral("old.log")},
        {{mrOk, dir.filePath(QStringLiteral("missing/x.log"))}, QStringLiteral("old.log")}, // no such folder
        {{mrOk, chosen}, dir.filePath(QStringLiteral("Zoë trace.log"))},
    };
    for (const Case& c : cases) {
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
        first->OnTraceHandler = c.firstTrace;
        second->OnLogTraceHandler = c.secondLogTrace;
        EXPECT_EQ(units(), c.units) << c.firstTrace.toStdString() << c.secondLogTrace.toStdString();
    }
}
