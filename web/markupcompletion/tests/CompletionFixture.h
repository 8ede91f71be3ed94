// Scripted completion runs: the provider added to the host's completion
// managers, an editor page over a real buffer, keys typed through the
// host's completion loop, entries chosen and accepted as a person does.
#pragma once

#include "MarkupFixture.h"

#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include "hostcore/Settings.h"
#include "hostdesign/HintwiseLoop.h"

inline const QString kLoose = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n");
inline const QString kXhtmlStrict =
    QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                   "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n");

class CompletionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        schemas.linkBuildSchemas();
        kx::SettingsStore::instance().setValue(rkBaseRegKey + QStringLiteral("\\Hintwise"),
                                               QStringLiteral("Auto Code Completions"),
                                               kx::SettingsValue::string(QStringLiteral("True")));
        index = kx::GlobalKibitzManager().Add(MarkupLanguageManager());
        provider()->SetQuoteAttributeValues(false);
    }
    void TearDown() override
    {
        kx::hintwiseCancel();
        kx::GlobalKibitzManager().Remove(index);
        kx::closeAllEditors();
    }
    static TMLKibitzManager* provider() { return static_cast<TMLKibitzManager*>(MarkupLanguageManager().get()); }
    // Opens an editor page; the caret stands at "|" (taken out), else at
    // the end.
    TEditView* open(const QString& FileName, QString Text)
    {
        qsizetype caret = Text.indexOf(QLatin1Char('|'));
        if (caret < 0) caret = Text.size();
        else Text.remove(caret, 1);
        buffer = kx::openEditor(FileName, Text);
        view = buffer->View(0);
        view->SetCursorPos(view->OffsetToEditPos(caret));
        return view;
    }
    void type(const QString& Keys)
    {
        for (const QChar c : Keys) kx::hintwiseKey(view, c);
    }
    // The text with "|" at the caret.
    QString text() const
    {
        QString t = buffer->Text();
        t.insert(kx::caretOffset(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view))), QLatin1Char('|'));
        return t;
    }
    // The text after the prologue (doctype line(s)).
    QString body(const QString& Prologue) const { return text().mid(Prologue.size()); }

    SchemaFolder schemas;
    IPtr<TEditBuffer> buffer;
    TEditView* view = nullptr;
    int index = -1;
};
