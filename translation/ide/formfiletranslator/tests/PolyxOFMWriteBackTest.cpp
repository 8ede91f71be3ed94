// Moves and resizes written back from the translated form into the editor's
// grid: each written value is validated and takes the status an edit gives,
// the row's change is stamped without updating the form back, and a form
// that stores Width and Height keeps them from a drag on the shown form to
// the saved files.
#include "OFMEditorFixture.h"

#include "formfiletranslator/PolyxOFMDesigner.h"
#include "formfiletranslator/PolyxOFMMgr.h"

#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxTypes.h"

#include "loom/Controls.h"

#include "kxtest/QtPrinters.h"

namespace {

using ofmtest::OFMEditor;

TEST_F(OFMEditor, WrittenBackValuesAreValidatedAndTakeTheStatusOfAnEdit)
{
    form_->ShowXlatFormExecute(true);
    TCustomForm* shown = shownXlat();
    ASSERT_NE(shown, nullptr);
    auto* panel = shown->Widget()->findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    const QRect panelBefore = panel->geometry();

    // The panel is moved to (16, 8) and resized to 180 x 100.
    struct Case {
        const char* id;
        TResStatus status;
        const char* before;
        const char* after;
        TResStatus expected;
    };
    const Case cases[] = {
        {"O:Form1.O:Panel1.Left", rsUnTranslated, "8", "16", rsTranslated},        // changed
        {"O:Form1.O:Panel1.Top", rsUnTranslated, "8", "8", rsUnTranslated},        // equal: left alone
        {"O:Form1.O:Panel1.Width", rsHold, "200", "180", rsTranslated},            // changed from Hold
        {"O:Form1.O:Panel1.Height", rsUnTranslated, "150", "100", rsUnTranslated}, // back to the original
    };
    for (const Case& c : cases) {
        const IPtr<IPolyxNotesItem> item = itemOf(c.id);
        ASSERT_TRUE(item) << c.id;
        item->SetStatus(c.status);
        item->SetXlatText(QString::fromLatin1(c.before));
        item->SetCreated(1.0);
        item->SetModified(1.0);
    }
    form_->ResetDirtyList();
    // The cursor stands on another row, in the id column.
    const int captionRow = rowOf("O:Form1.Caption");
    grid()->SetCurrentCell(form_->EnumToCol(idColId), captionRow);

    form_->ComponentMoved(QStringLiteral("O:Form1.O:Panel1"), 16, 8);
    form_->ComponentResized(QStringLiteral("O:Form1.O:Panel1"), 180, 100);

    for (const Case& c : cases) {
        const IPtr<IPolyxNotesItem> item = itemOf(c.id);
        EXPECT_EQ(xlat(c.id), QString::fromLatin1(c.after)) << c.id;
        EXPECT_EQ(item->GetStatus(), c.expected) << c.id;
        // A written row's change is stamped; a row left alone keeps its date.
        const bool written = qstrcmp(c.before, c.after) != 0;
        EXPECT_EQ(item->GetModified() > 1.0, written) << c.id;
    }
    EXPECT_TRUE(form_->IsDirty());
    // The translation column became current on the cursor's row, and the
    // grid's old value is that cell's text again.
    EXPECT_EQ(grid()->Col(), form_->EnumToCol(idColCurr));
    EXPECT_EQ(grid()->Row(), captionRow);
    EXPECT_EQ(grid()->OldValue, grid()->GetCells(grid()->Col(), grid()->Row()));
    // The form, which the designer changes itself, is not set back from the grid.
    EXPECT_EQ(panel->geometry(), panelBefore);
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join(QLatin1Char('|')).toStdString();
}

TEST_F(OFMEditor, AWrittenBackValueTakesNewlyTranslatedWhenThatIsTheOption)
{
    const TResStatus kept = TranslatedStatus;
    TranslatedStatus = rsNewlyTranslated;
    itemOf("O:Form1.O:Panel1.Left")->SetStatus(rsUnTranslated);
    form_->ComponentMoved(QStringLiteral("O:Form1.O:Panel1"), 40, 8);
    TranslatedStatus = kept;
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Left"), QStringLiteral("40"));
    EXPECT_EQ(itemOf("O:Form1.O:Panel1.Left")->GetStatus(), rsNewlyTranslated);
}

// A form whose file stores its outer Width and Height.
class OFMSizedEditor : public OFMEditor {
protected:
    QByteArray formText() const override
    {
        return "object Form1: TForm1\r\n"
               "  Left = 20\r\n  Top = 10\r\n  Width = 400\r\n  Height = 300\r\n  Caption = 'Sized'\r\n"
               "  object Panel1: TPanel\r\n    Left = 8\r\n    Top = 8\r\n    Width = 200\r\n    Height = 100\r\n"
               "  end\r\n"
               "end\r\n";
    }
    // The value of a property as the file (form or notes) holds it.
    static QString stored(const std::vector<IPtr<IPolyxFormNotesItem>>& items, const char* id, bool translation)
    {
        for (const auto& item : items)
            if (item->GetID().compare(QString::fromLatin1(id), Qt::CaseInsensitive) == 0)
                return translation ? item->GetXlatText() : item->GetOrigText();
        return QStringLiteral("<missing>");
    }
};

TEST_F(OFMSizedEditor, WidthAndHeightGoFromADragOnTheFormIntoTheSavedFiles)
{
    ASSERT_TRUE(PolyxINTOptionProps);
    ASSERT_TRUE(PolyxINTOptionProps->GridSizeX.SetValue(8));
    ASSERT_TRUE(PolyxINTOptionProps->GridSizeY.SetValue(4));
    PolyxINTOptionProps->SnapToGrid.SetValue(true);
    EXPECT_EQ(rowOf("O:Form1.ClientWidth"), -1);
    ASSERT_GE(rowOf("O:Form1.Width"), 0);
    form_->ShowXlatFormExecute(true);
    TCustomForm* shown = shownXlat();
    ASSERT_NE(shown, nullptr);
    auto* surface = dynamic_cast<TPolyxFormDesigner*>(Supports<IPolyxFormDesigner>(OFMViewer()->GetDesigner()).get());
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->StoresWidth());
    auto* panel = shown->Widget()->findChild<QWidget*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);

    // Select the panel, then drag its bottom-right handle: 224 x 116 snaps
    // to a bottom-right corner on the grid.
    drag(panel, QPoint(100, 50), QPoint(0, 0));
    ASSERT_EQ(surface->GrabHandles()->Selection(), panel);
    drag(surface->GrabHandles()->Handle(4), QPoint(2, 2), QPoint(16, 8));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Width"), QStringLiteral("216"));
    EXPECT_EQ(xlat("O:Form1.O:Panel1.Height"), QStringLiteral("108"));
    // The form's window: its stored outer size adds the frame to the client area.
    shown->Widget()->resize(480, 360);
    QApplication::processEvents();
    const QString width = QString::number(480 + TCustomForm::FrameWidth);
    const QString height = QString::number(360 + TCustomForm::FrameHeight);
    EXPECT_EQ(xlat("O:Form1.Width"), width);
    EXPECT_EQ(xlat("O:Form1.Height"), height);
    EXPECT_EQ(itemOf("O:Form1.Width")->GetStatus(), rsTranslated);

    ASSERT_TRUE(form_->SaveToFile()) << shown_.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form_->IsDirty());

    // The notes read anew hold the translations beside the originals.
    {
        TOFMMgr mgr(file_, false);
        std::vector<IPtr<IPolyxFormNotesItem>> notes;
        for (int i = 0; i < mgr.GetCount(); ++i) notes.push_back(Supports<IPolyxFormNotesItem>(mgr.Items()->GetI(i)));
        EXPECT_EQ(stored(notes, "O:Form1.Width", true), width);
        EXPECT_EQ(stored(notes, "O:Form1.Height", true), height);
        EXPECT_EQ(stored(notes, "O:Form1.Width", false), QStringLiteral("400"));
        EXPECT_EQ(stored(notes, "O:Form1.O:Panel1.Width", true), QStringLiteral("216"));
        EXPECT_EQ(stored(notes, "O:Form1.O:Panel1.Height", true), QStringLiteral("108"));
        EXPECT_EQ(stored(notes, "O:Form1.ClientWidth", true), QStringLiteral("<missing>"));
    }
    // The translated form written beside them stores the new sizes.
    QFile saved(file_);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::vector<IPtr<IPolyxFormNotesItem>> form = formItemsOf(saved.readAll());
    EXPECT_EQ(stored(form, "O:Form1.Width", false), width);
    EXPECT_EQ(stored(form, "O:Form1.Height", false), height);
    EXPECT_EQ(stored(form, "O:Form1.O:Panel1.Width", false), QStringLiteral("216"));
    EXPECT_EQ(stored(form, "O:Form1.O:Panel1.Height", false), QStringLiteral("108"));
    EXPECT_EQ(stored(form, "O:Form1.ClientWidth", false), QStringLiteral("<missing>"));
}

} // namespace
