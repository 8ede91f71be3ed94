// Real notes files through the "Translation Editor" view, offscreen: the
// resource-script translator is loaded from the package folder, its editor
// form shows a script's notes in the view, the same file is not read again,
// an editor with unsaved changes the user keeps stays open, and closing the
// view gives the form back to its translator.
#include "translationstudio/PolyxQDKProject.h"
#include "translationstudio/PolyxTranslationEditorForm.h"
#include "translationstudio/PolyxTranslatorManager.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxNotes.h"
#include "translationkernel/PolyxTranslatorForm.h"
#include "translationkernel/PolyxTranslatorMgr.h"

#include "hostcore/HostEvents.h"
#include "hostcore/PackageLoader.h"
#include "loom/Dialogs.h"

#include "StudioTestSupport.h"
#include "hostdesign/EditorViews.h"

#include <QPointer>

namespace {

// Notes of resource scripts as the resource-script translator writes them.
class TScriptNotes : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".rc;.orc"); }
    QString GetType() override { return QStringLiteral("cpp"); }
    QString ConvertFromRaw(const QString& text) override { return text; }
    QString ConvertToRaw(const QString& text) override { return text; }
};

class EditorViewNotesTest : public StudioTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(loadTranslators(loader_, {QStringLiteral("resscripttranslator")}));
        script(QStringLiteral("app"), {QStringLiteral("One"), QStringLiteral("Two")});
        script(QStringLiteral("other"), {QStringLiteral("Three")});
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        // Changes left in the editor are discarded when the view closes.
        kx::DialogScript::push(mrNo);
        kx::closeAllEditorViews();
        kx::DialogScript::clear();
        SetPolyxTranslatorFolder(QString());
        StudioTest::TearDown();
    }
    // A script with one string per text and its notes (nothing translated yet).
    void script(const QString& name, const QStringList& texts)
    {
        QByteArray rc = "STRINGTABLE\r\nBEGIN\r\n";
        IPtr<IPolyxNotesFile> notes(new TScriptNotes);
        notes->GetStats()->SetOrigLCID(0x409);
        notes->GetStats()->SetXlatLCID(0x407);
        for (int i = 0; i < texts.size(); ++i) {
            const QString id = QString::number(i + 1), quoted = QLatin1Char('"') + texts[i] + QLatin1Char('"');
            rc += QStringLiteral("  %1, %2\r\n").arg(id, quoted).toLatin1();
            const auto item = notes->CreateNotesItem();
            item->SetID(id);
            item->SetResName(id);
            item->SetOrigText(quoted);
            item->SetXlatText(quoted);
            item->SetStatus(rsUnTranslated);
            notes->GetItems()->Add(IPtr<IInterface>(item));
        }
        writeFile(path(name + QStringLiteral(".rc")), rc + "END\r\n");
        notes->SaveAs(path(name + QStringLiteral(".rcn")));
    }
    // Types a translation into the first row, as a person would.
    static void typeTranslation(TPolyxTranslatorForm* form, const QString& text)
    {
        TPolyxGrid* grid = form->PolyxGrid();
        const int col = form->EnumToCol(idColCurr), row = grid->Model()->GetMgrToRow(0);
        grid->SetCurrentCell(col, row);
        grid->OldValue = grid->GetCells(col, row);
        grid->SetCells(col, row, text);
        ASSERT_TRUE(grid->IsCurrCellOk());
        // The editor notes the change in the host's idle time.
        kx::runIdleHandlers();
    }
    kx::PackageLoader loader_;
};

TEST_F(EditorViewNotesTest, AScriptOpensInTheViewOnceAndAKeptChangeStaysOpen)
{
    const QString app = path(QStringLiteral("app.rc")), other = path(QStringLiteral("other.rc"));
    PolyxOpenFileInTranslationEditor(app);
    EXPECT_EQ(PolyxCurrentTranslationFile(), app);
    QPointer<TPolyxTranslatorForm> form = PolyxCurrentTranslationForm();
    ASSERT_TRUE(form);
    const IPtr<TTranslationEditorView> view = ShowTranslationEditorView();
    EXPECT_EQ(form->parentWidget(), view->Frame()->pnlWorkspace);
    ASSERT_TRUE(form->Mgr());
    EXPECT_EQ(form->Mgr()->GetCount(), 2);

    // The same file again: not read again, the unsaved change stays.
    typeTranslation(form, QStringLiteral("\"Eins\""));
    ASSERT_TRUE(form->IsDirty());
    PolyxOpenFileInTranslationEditor(app);
    EXPECT_TRUE(form->IsDirty());
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    // Another file while the user keeps the change (Cancel): the first stays.
    kx::DialogScript::push(mrCancel);
    PolyxOpenFileInTranslationEditor(other);
    EXPECT_EQ(PolyxCurrentTranslationFile(), app);
    EXPECT_EQ(form->FileName(), app);
    EXPECT_TRUE(form->IsDirty());
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().type, mtConfirmation);

    // Discarded (No): the other script opens in the same form.
    kx::DialogScript::push(mrNo);
    PolyxOpenFileInTranslationEditor(other);
    EXPECT_EQ(PolyxCurrentTranslationFile(), other);
    EXPECT_EQ(PolyxCurrentTranslationForm(), form.data());
    EXPECT_EQ(form->Mgr()->GetCount(), 1);
    EXPECT_FALSE(form->IsDirty());

    // Closing the view hands the form back to its translator, which keeps it.
    kx::closeAllEditorViews();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_EQ(PolyxCurrentTranslationFile(), QString());
    // Shown again, the view takes the same form for the next file.
    PolyxOpenFileInTranslationEditor(app);
    EXPECT_EQ(PolyxCurrentTranslationForm(), form.data());
    EXPECT_EQ(form->parentWidget(), ShowTranslationEditorView()->Frame()->pnlWorkspace);
}

TEST_F(EditorViewNotesTest, AProjectOpensItsModuleInTheView)
{
    const IPtr<TPolyxQDKProject> p(new TPolyxQDKProject(path(QStringLiteral("App_DEU.oproj"))));
    p->AddFile(path(QStringLiteral("OTHER.rc")), QString(), false);
    p->OpenModule(path(QStringLiteral("OTHER.rc")), true);
    // The stored name takes the letter case on disk before it opens.
    EXPECT_EQ(p->Entry(0)->FileName, path(QStringLiteral("other.rc")));
    EXPECT_EQ(PolyxCurrentTranslationFile(), path(QStringLiteral("other.rc")));
    ASSERT_NE(PolyxCurrentTranslationForm(), nullptr);
    EXPECT_EQ(PolyxCurrentTranslationForm()->Mgr()->GetCount(), 1);
}

} // namespace
