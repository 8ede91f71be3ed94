// The form editor's test fixture: a form file and its notes in a private
// folder (every row localizable, translated, translation equal to the
// original), loaded into a shown editor; helpers that type into a
// translation cell, drag with the mouse and reach the shown translated form.
#pragma once

#include "FormCreatorTestSupport.h"

#include "formfiletranslator/PolyxOFMForm.h"
#include "formfiletranslator/PolyxOFMViewer.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridModel.h"

#include "loom/Dialogs.h"

#include "MouseDrag.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Gives each editor test a shown TPolyxOFMForm that has loaded a form file and notes made from the
// same text. SetUp must write the form, then the notes under the name derived from it, and only
// then load. The helpers find rows by note id, so tests do not depend on the order of the grid,
// and type() takes an edit through the same steps as a user leaving the cell.
extern "C" const char* Initialize();

namespace ofmtest {

inline const QByteArray kEditorForm =
    "object Form1: TForm1\r\n"
    "  Caption = 'Main'\r\n  ClientWidth = 300\r\n  ClientHeight = 200\r\n"
    "  object Panel1: TPanel\r\n    Left = 8\r\n    Top = 8\r\n    Width = 200\r\n"
    "    Height = 100\r\n    Align = alNone\r\n"
    "    object OkButton: TButton\r\n      Left = 4\r\n      Top = 5\r\n"
    "      Width = 75\r\n      Height = 25\r\n      Caption = 'OK'\r\n    end\r\n  end\r\n"
    "end\r\n";

class OFMEditor : public ::testing::Test {
protected:
    // The form file the editor opens.
    virtual QByteArray formText() const { return kEditorForm; }
    void SetUp() override
    {
        ASSERT_EQ(Initialize(), nullptr);
        ASSERT_TRUE(dir_.isValid());
        kx::DialogScript::clear();
        ShowErrorFunc = [this](const QString& m) { shown_ << m; };
        file_ = dir_.filePath(QStringLiteral("Form1.ofm"));
        QFile source(file_);
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(formText());
        source.close();
        std::vector<IPtr<IPolyxFormNotesItem>> items = formItemsOf(formText());
        // Rows are marked before notesOf builds the notes file from them, so the mark is in the
        // saved notes.
        for (const auto& item : items) item->SetLocalize(true);
        const IPtr<IPolyxNotesFile> notes = notesOf(items);
        notes->GetStats()->SetOrigLCID(1033);
        notes->GetStats()->SetXlatLCID(1031);
        notes->GetStats()->SetXlatDateTime(-1);
        notes->SaveAs(FileNameToNoteName(file_));
        form_ = std::make_unique<TPolyxOFMForm>();
        form_->show();
        form_->LoadFromFile(file_, -1, -1);
        // A null manager means that loading failed; the errors gathered so far are printed with
        // the failure.
        ASSERT_TRUE(form_->Mgr()) << shown_.join(QLatin1Char('|')).toStdString();
    }
    void TearDown() override
    {
        // The editor goes first, while the error handler and the temporary folder are still there
        // for whatever closing it does.
        form_.reset();
        // A test may have removed the file type, which is shared by the whole process; it is
        // registered again for the next test.
        if (PolyxFileTypes->IndexOf(OFMTranslator->PolyxFileType()) < 0)
            RegisterPolyxFileType(OFMTranslator->PolyxFileType());
        ShowErrorFunc = nullptr;
        kx::DialogScript::clear();
    }
    TPolyxGrid* grid() const { return form_->PolyxGrid(); }
    int rowOf(const char* id) const
    {
        // The match is on the whole id without regard to case. The manager's index is then turned
        // into a grid row, as the two can differ; -1 means no such id.
        for (int i = 0; i < form_->Mgr()->GetCount(); ++i)
            if (form_->Mgr()->Items()->GetI(i)->GetID().compare(QString::fromLatin1(id), Qt::CaseInsensitive) == 0)
                return grid()->Model()->GetMgrToRow(i);
        return -1;
    }
    IPtr<IPolyxNotesItem> itemOf(const char* id) const
    {
        const int r = rowOf(id);
        IPtr<IPolyxNotesItem> item;
        // An unknown id leaves the item null, so callers must check it or use ids they know.
        if (r >= 0) form_->GetItem(r, item);
        return item;
    }
    QString xlat(const char* id) const { return grid()->GetCells(form_->EnumToCol(idColCurr), rowOf(id)); }
    bool type(const char* id, const QString& text)
    {
        const int c = form_->EnumToCol(idColCurr);
        const int r = rowOf(id);
        grid()->SetCurrentCell(c, r);
        // The old value has to be taken before SetCells overwrites the cell.
        grid()->OldValue = grid()->GetCells(c, r);
        grid()->SetCells(c, r, text);
        // The result is taken before Flush and DoIdle, so it is about the text as typed.
        const bool ok = grid()->IsCurrCellOk();
        // Leaving the cell and the idle pass, as when the user goes on.
        grid()->Flush();
        form_->DoIdle(-1);
        return ok;
    }
    TCustomForm* shownXlat() const
    {
        // Null when no translated form is shown or when the viewer's form is of another type.
        auto* d = dynamic_cast<TPolyxDesignerForm*>(OFMViewer()->Form(false).get());
        return d ? d->Form() : nullptr;
    }

    QTemporaryDir dir_;
    QString file_;
    QStringList shown_;
    std::unique_ptr<TPolyxOFMForm> form_;
};

} // namespace ofmtest
