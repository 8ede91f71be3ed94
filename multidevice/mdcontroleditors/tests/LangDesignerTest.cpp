// The language designer on a Zuv::TLang: strings collected from the open forms,
// languages added from codes and text files, translations stored as they
// are typed, the template file, and OK that makes the shown language the
// current one.
#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDesignLang.h"

#include "loom/Dialogs.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test builds a TLang, queues answers for the dialogs it expects, and lets run() open the
// designer with a lambda that plays the person. The lambda works on the live form through
// vgLangDesigner. Afterwards the test compares the component, the modified flag of designer_ and
// the record in kx::DialogScript. The script is reached through static calls and so outlives a
// single test, which is why it is cleared on both sides of each one.
class LangDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        kx::DialogScript::clear();
        Zuv::UnregisterZuvClasses();
    }
    // Runs the designer on the component with `actions` as what the person
    // does in it, ended by closing it (Cancel) or by its OK button.
    void run(Zuv::TLang* lang, const std::function<void(TLangDesigner&)>& actions, bool ok = false)
    {
        // Cancel is the result unless `ok` adds a press of btnOK, so a test that says nothing
        // checks what survives closing the designer without OK.
        kx::DialogAnswer a;
        a.result = mrCancel;
        // A failed ASSERT returns from this lambda alone, so without a designer the actions are
        // skipped rather than run on a null pointer. The captures are references, which works
        // because ShowDsgnLang calls the lambda before run() returns.
        a.onForm = [&](QWidget*) {
            ASSERT_TRUE(vgLangDesigner);
            actions(*vgLangDesigner);
        };
        if (ok) a.press = QStringList{QStringLiteral("btnOK")};
        // The designer opens before the dialogs its buttons ask for, so its answer has to come
        // first. After thenChoose(a) and thenChoose(b) the script receives designer, a, b.
        queue_.prepend(a);
        for (const kx::DialogAnswer& q : queue_) kx::DialogScript::push(q);
        queue_.clear();
        ShowDsgnLang(lang, IPtr<IDesigner>(designer_.get()));
        EXPECT_EQ(vgLangDesigner, nullptr);
    }
    // Answers of dialogs the designer asks while it runs, in order.
    void thenChoose(const QString& file)
    {
        // The path goes in as text and as a file list, so the same helper answers both the
        // template button, which writes a file, and the load button, which reads one.
        kx::DialogAnswer a;
        a.text = file;
        a.files = QStringList{file};
        queue_ << a;
    }
    // Column 0 gives the originals, another number the translations. Both are read from the row
    // widgets, not from the component, so the result is what the designer displays.
    static QStringList rows(TLangDesigner& d, int column)
    {
        QStringList out;
        for (int i = 0; i < d.OriginalList->count(); ++i)
            out << (column == 0 ? d.ItemText(i)->text() : d.ItemTranslate(i)->text());
        return out;
    }
    // The file is closed when `f` goes out of scope, so the bytes are on disk before the designer
    // reads them. A failed open leaves just this helper; the calling test goes on.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Declared before designer_, which is built on its address; members are destroyed in reverse
    // order, so the designer goes first.
    TComponent root_;
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
    QList<kx::DialogAnswer> queue_;
    QTemporaryDir dir_;
};

TEST_F(LangDesigner, AnEmptyTableCollectsTheOpenFormsStringsAndACodeKeepsItsFirstTwoCharacters)
{
    Zuv::TForm form;
    auto* ok = new Zuv::TButton(&form);
    ok->Text = QStringLiteral("OK");
    form.AddObject(ok);
    auto* cancel = new Zuv::TButton(&form);
    cancel->Text = QStringLiteral("Cancel");
    form.AddObject(cancel);
    // The form is shown before run() and hidden after it, so it is open while the designer
    // collects strings.
    form.Show();
    auto* lang = new Zuv::TLang(&root_);
    // Both flags start at the opposite of what is expected, so the test fails if the lambda never
    // runs.
    bool codeRowShown = false, selectRowShown = true;
    QStringList originals, languages;
    run(lang, [&](TLangDesigner& d) {
        // isVisibleTo asks whether the row would show if the window did, so the answer does not
        // depend on the window being on screen.
        codeRowShown = d.layoutAdd->isVisibleTo(&d.Window());
        selectRowShown = d.layoutSelect->isVisibleTo(&d.Window());
        originals = rows(d, 0);
        d.inputLang->setText(QStringLiteral("deu"));
        d.btnAddLang->click();
        for (int i = 0; i < d.langList->count(); ++i) languages << d.langList->itemText(i);
    });
    form.Hide();
    EXPECT_TRUE(codeRowShown);
    EXPECT_FALSE(selectRowShown);
    EXPECT_EQ(originals, (QStringList{"OK", "Cancel"}));
    // The run ended with Cancel, yet the collected strings and the new language are in the
    // component: they are written while the designer is open, and closing it does not take them
    // back.
    EXPECT_EQ(lang->Original, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(languages, QStringList{"de"});
    EXPECT_EQ(lang->Languages(), QStringList{"de"});
    EXPECT_TRUE(designer_->IsModified());
    // Closed, not OK: the current language stays as it was.
    EXPECT_EQ(lang->Lang, QString());
}

TEST_F(LangDesigner, TranslationsAreStoredAsTheyAreTypedAndOkMakesTheShownLanguageCurrent)
{
    auto* lang = new Zuv::TLang(&root_);
    lang->Original = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    lang->AddLang(QStringLiteral("de"));
    lang->AddLang(QStringLiteral("fr"));
    lang->Lang = QStringLiteral("de");
    // Filled inside the lambda, before OK is pressed, to show that typing alone stores the
    // translation.
    QString storedWhileOpen;
    run(
        lang,
        [&](TLangDesigner& d) {
            EXPECT_TRUE(d.layoutSelect->isVisibleTo(&d.Window()));
            EXPECT_EQ(d.langList->currentText(), QStringLiteral("de"));
            d.ItemTranslate(1)->setText(QStringLiteral("Abbrechen"));
            storedWhileOpen = Zuv::ValueOfName(*lang->LangStr(QStringLiteral("de")), QStringLiteral("Cancel"));
            // Index 1 is "fr", the second language added. Switching the list leaves Lang alone
            // until OK, which then turns "de" into "fr".
            d.langList->setCurrentIndex(1);
        },
        true);
    EXPECT_EQ(storedWhileOpen, QStringLiteral("Abbrechen"));
    EXPECT_EQ(lang->Lang, QStringLiteral("fr"));
    EXPECT_TRUE(designer_->IsModified());
    // Fatal, because the next lines index the first record. Its result is mrOk although run() set
    // mrCancel: the pressed button decides.
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Language Designer"));
    EXPECT_EQ(kx::DialogScript::asked()[0].result, mrOk);
}

TEST_F(LangDesigner, EachRowIsALangItemWhoseTextFollowsTheSourceColumn)
{
    auto* lang = new Zuv::TLang(&root_);
    lang->Original = {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Help")};
    // Built directly, without ShowDsgnLang or a script, so the test calls the steps itself: the
    // component first, then the languages, then the rows, whose editors depend on whether there is
    // a language.
    TLangDesigner d;
    d.FLang = lang;
    d.FillLangList();
    d.RebuildOriginalList();
    ASSERT_EQ(d.OriginalList->count(), 3);
    EXPECT_EQ(d.Header1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Source"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.OriginalList->itemWidget(d.OriginalList->item(i))->objectName(), QStringLiteral("langitem"));
        EXPECT_EQ(d.OriginalList->item(i)->sizeHint().height(), TLangDesigner::kItemHeight);
        EXPECT_EQ(d.ItemText(i)->text(), lang->Original[i]);
        EXPECT_EQ(d.ItemText(i)->width(), TLangDesigner::kSourceWidth - TLangDesigner::kTextMargin);
        // No language yet: nothing to translate into.
        EXPECT_FALSE(d.ItemTranslate(i)->isEnabled());
    }
    // Dragging the header's "Source" edge resizes the column; every row's text follows.
    d.Header1->resizeSection(0, 150);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.ItemText(i)->width(), 150 - TLangDesigner::kTextMargin);
    // A language: the editors take the translations; rebuilt rows keep the column's width.
    lang->AddLang(QStringLiteral("de"));
    Zuv::SetValueOfName(*lang->LangStr(QStringLiteral("de")), QStringLiteral("Help"), QStringLiteral("Hilfe"));
    d.FillLangList();
    d.RebuildOriginalList();
    EXPECT_EQ(rows(d, 1), (QStringList{QString(), QString(), QStringLiteral("Hilfe")}));
    EXPECT_TRUE(d.ItemTranslate(0)->isEnabled());
    // The rebuild takes the dragged width of 150, not kSourceWidth, and leaves the last of the
    // three rows current.
    EXPECT_EQ(d.ItemText(2)->width(), 150 - TLangDesigner::kTextMargin);
    EXPECT_EQ(d.OriginalList->currentRow(), 2);
}

TEST_F(LangDesigner, ATemplateHoldsOneLinePerOriginalAndATextFileReplacesAndAddsTranslations)
{
    auto* lang = new Zuv::TLang(&root_);
    lang->Original = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    lang->AddLang(QStringLiteral("de"));
    Zuv::SetValueOfName(*lang->LangStr(QStringLiteral("de")), QStringLiteral("OK"), QStringLiteral("Gut"));
    const QString templ = dir_.filePath(QStringLiteral("t.txt"));
    const QString import = dir_.filePath(QStringLiteral("de.txt"));
    // Mixes CRLF and LF line ends and puts a second equals sign in the last line. The split is at
    // the first one: name "New", value "Neu=u".
    write(import, "OK=Okay\r\nNew=Neu=u\n");
    // Queued in the order of the clicks below: the template's file, then the import.
    thenChoose(templ);
    thenChoose(import);
    QStringList shown;
    run(lang, [&](TLangDesigner& d) {
        d.btnCreateTemplate->click();
        d.btnAddNewLang->click();
        // Cut to its first two characters this is "de", which exists already. The file therefore
        // merges into that language: "Okay" replaces "Gut", "New" is appended, and no second
        // language appears.
        d.inputLang->setText(QStringLiteral("de-AT"));
        d.btnLoadTxt->click();
        shown = rows(d, 1);
    });
    QFile t(templ);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // "OK" has the translation "Gut" at this point, but the template leaves the right side empty
    // for each original.
    EXPECT_EQ(t.readAll(), QByteArray("OK=\nCancel=\n"));
    EXPECT_EQ(lang->Languages(), QStringList{"de"});
    EXPECT_EQ(*lang->LangStr(QStringLiteral("de")), (QStringList{"OK=Okay", "New=Neu=u"}));
    // "New" is no original, so it is stored without getting a row; "Cancel" has no translation and
    // shows an empty editor.
    EXPECT_EQ(shown, (QStringList{"Okay", ""}));
}

TEST_F(LangDesigner, AFaultyTextFileOrAnEmptyCodeAddsNothing)
{
    auto* lang = new Zuv::TLang(&root_);
    lang->Original = {QStringLiteral("OK")};
    const QString bad = dir_.filePath(QStringLiteral("bad.txt"));
    // The first line is valid and the second is not. The file is refused as a whole, so even
    // "OK=Gut" leaves no language behind.
    write(bad, "OK=Gut\nno equals sign\n");
    // One answer for two clicks: the first click, without a code, must not use it up.
    thenChoose(bad);
    run(lang, [&](TLangDesigner& d) {
        // Without a code the file is not asked for.
        d.btnLoadTxt->click();
        d.inputLang->setText(QStringLiteral("de"));
        d.btnLoadTxt->click();
    });
    EXPECT_TRUE(lang->Languages().isEmpty());
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The file, the error, then the designer (recorded when it closed).
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[1].kind, kx::DialogKind::Message);
    // Lines count from 1, so the faulty second line is reported as (2).
    EXPECT_EQ(asked[1].text, bad + QStringLiteral("(2): \"=\" is missing"));
    EXPECT_EQ(asked[2].kind, kx::DialogKind::Form);
}

TEST_F(LangDesigner, TheLangRowAndTheComponentEditorOpenTheDesigner)
{
    auto* lang = new Zuv::TLang(&root_);
    lang->Original = {QStringLiteral("OK")};
    TPersistentClass cls = Zuv::FindZuvClass(QStringLiteral("TLang"));
    ASSERT_TRUE(cls);
    IPtr<TLangProperty> row(new TLangProperty(IPtr<IDesigner>(designer_.get()), 1));
    // The row needs its component and property before Edit can open the designer on them.
    row->SetPropEntry(0, lang, cls->FindProperty("Lang"));
    EXPECT_EQ(row->GetAttributes(), (TPropertyAttributes{paDialog, paRevertable}));
    kx::DialogScript::push(mrCancel);
    row->Edit();
    TLangEditor editor(lang, IPtr<IDesigner>(designer_.get()));
    kx::DialogScript::push(mrCancel);
    editor.Edit();
    // One record from the property row and one from the component editor; the equal captions show
    // that both lead to the same dialog.
    ASSERT_EQ(kx::DialogScript::asked().size(), 2);
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        EXPECT_EQ(r.caption, QStringLiteral("Language Designer"));
}

} // namespace
