// The connection editor dialog, driven through the dialog service as a
// person would: cells typed, rows added and removed, OK and Cancel.
#include "DadoVADSupport.h"

#include "dadovad/GUIxFormsConnEdit.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QPushButton>
#include <QTableWidget>

using dvtest::DefinitionsTest;

namespace {

// A scripted answer that runs `edit` on the dialog, then presses `press`.
kx::DialogAnswer editing(std::function<void(TfrmDVGUIxFormsConnEdit&)> edit, QStringList press,
                         TModalResult otherwise = mrCancel)
{
    kx::DialogAnswer a;
    a.result = otherwise;
    a.onForm = [edit = std::move(edit)](QWidget* form) { edit(*static_cast<TfrmDVGUIxFormsConnEdit*>(form)); };
    a.press = std::move(press);
    return a;
}

void setCell(TfrmDVGUIxFormsConnEdit& f, int row, int column, const QString& text)
{
    f.Grid->item(row, column)->setText(text);
}

} // namespace

TEST_F(DefinitionsTest, ConnectionEditorEditsOneDefinition)
{
    TDVCustomManager& m = DVManager();
    TDVConnectionDef* def = m.AddConnectionDef("Sales", "PG", {{"Server", "127.0.0.1"}, {"Password", "s3cret"}}, true);
    ASSERT_TRUE(m.SaveConnectionDefFile());
    kx::DialogScript::clear();

    // What the dialog shows: every parameter, the password masked.
    QStringList shown;
    kx::DialogScript::push(editing(
        [&](TfrmDVGUIxFormsConnEdit& f) {
            for (int r = 0; r < f.Grid->rowCount(); ++r)
                shown << f.Grid->item(r, 0)->text() + u'=' + f.Grid->item(r, 1)->text();
        },
        {"Cancel"}, mrOk));
    EXPECT_FALSE(TfrmDVGUIxFormsConnEdit::Execute(*def, "Sales"));
    EXPECT_EQ(shown, QStringList({"DriverID=PG", "Server=127.0.0.1", "Password=*****"}));
    EXPECT_EQ(kx::DialogScript::asked().value(0).caption, "Sales");

    // Cancel after changes changes nothing.
    kx::DialogScript::push(editing([](TfrmDVGUIxFormsConnEdit& f) { setCell(f, 1, 1, "10.0.0.9"); }, {"Cancel"}));
    EXPECT_FALSE(TfrmDVGUIxFormsConnEdit::Execute(*def, "Sales"));
    EXPECT_EQ(def->AsString("Server"), "127.0.0.1");
    EXPECT_FALSE(m.SaveConnectionDefFile());

    // OK: a changed value, an added row, a removed one, a blank row
    // dropped; the untouched mask keeps the password.
    kx::DialogScript::push(editing(
        [](TfrmDVGUIxFormsConnEdit& f) {
            setCell(f, 1, 1, "10.0.0.9");
            f.ButtonAdd->click();
            setCell(f, 3, 0, " Port ");
            setCell(f, 3, 1, "5433");
            f.ButtonAdd->click();
            f.Grid->setCurrentCell(1, 0);
            f.ButtonRemove->click();
        },
        {"OK"}));
    EXPECT_TRUE(TfrmDVGUIxFormsConnEdit::Execute(*def, "Sales"));
    EXPECT_EQ(def->Params(), TDVParams({{"DriverID", "PG"}, {"Password", "s3cret"}, {"Port", "5433"}}));
    EXPECT_TRUE(m.SaveConnectionDefFile());

    // A value typed over the mask is the new password.
    kx::DialogScript::push(editing([](TfrmDVGUIxFormsConnEdit& f) { setCell(f, 1, 1, "n3w"); }, {"OK"}));
    EXPECT_TRUE(TfrmDVGUIxFormsConnEdit::Execute(*def, "Sales"));
    EXPECT_EQ(def->AsString("Password"), "n3w");

    // A name given twice: refused with a message, the dialog stays open
    // (Cancel then ends it) and the definition is as it was.
    kx::DialogScript::clear();
    kx::DialogScript::push(editing(
        [](TfrmDVGUIxFormsConnEdit& f) {
            f.ButtonAdd->click();
            setCell(f, 3, 0, "PORT");
        },
        {"OK", "Cancel"}));
    EXPECT_FALSE(TfrmDVGUIxFormsConnEdit::Execute(*def, "Sales"));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, "The parameter \"PORT\" is given twice");
    EXPECT_EQ(asked[1].result, mrCancel);
    EXPECT_EQ(def->AsString("Port"), "5433");
    // No password is ever part of what the dialogs recorded.
    for (const kx::DialogRecord& r : asked) EXPECT_FALSE(r.text.contains("n3w") || r.caption.contains("n3w"));
}
