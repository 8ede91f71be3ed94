// The input dialog against the browser control: the type at creation and
// on change, the page by type, the caption of a new checkbox, loading an
// existing input; what each run leaves is read back by libxml2.
#include "webpagedialogs/HTMLInputDlg.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// Two paragraphs with their own ids let a test choose where the input goes and then see, from the
// text of "p" or "q", what was put there.
const QString kInputPage = QStringLiteral("<html><body><p id=p>one</p><p id=q>two</p></body></html>");

// Picks a type the way a user does. Qt raises activated() only for a user's choice, never for
// setCurrentIndex(), so the helper emits it by hand. A type missing from the list ends the helper
// alone: an ASSERT returns from the function it stands in, and the calling test runs on.
void chooseType(THTMLInputDialog& d, const QString& Type)
{
    const int index = d.TypeCombo->findText(Type);
    ASSERT_GE(index, 0) << Type.toStdString();
    d.TypeCombo->setCurrentIndex(index);
    emit d.TypeCombo->activated(index);
}

} // namespace

using InputDialogTest = DialogTest;

TEST_F(InputDialogTest, ANewInputHasTheTypeGivenAndTheFieldsTouched)
{
    load(kInputPage, "p");
    THTMLInputDialog d;
    d.SetWebBrowser(browser.get());
    // The type is set before SetHTMLTag(), so the element is a password input from its creation
    // and no later change of type is involved.
    d.TypeCombo->setCurrentText("password");
    d.SetHTMLTag("INPUT");
    // The answer has to be queued before ShowModal(), which runs the callback on the open form and
    // then ends with the named button.
    kx::DialogScript::push(answer(
        [](QWidget* form) {
            form->findChild<QLineEdit*>("_name")->setText("pw");
            form->findChild<QLineEdit*>("_maxlength")->setText("12");
        },
        "OK"));
    ASSERT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(kx::DialogScript::asked().value(0).caption, "Insert Input");
    EXPECT_EQ(kx::DialogScript::asked().value(0).helpContext, 12465);
    const auto inputs = parsed().all("input");
    ASSERT_EQ(inputs.size(), 1);
    // The whole attribute map is compared, so a field that was never touched but wrote its
    // attribute would fail here as well.
    EXPECT_EQ(inputs[0].attrs, (QMap<QString, QString>{{"type", "password"}, {"name", "pw"}, {"maxlength", "12"}}));
    // The dialog's own text: unchecked boxes are absent attributes.
    EXPECT_EQ(d.HTML(), "<INPUT type=\"password\" name=\"pw\" maxlength=\"12\"></INPUT>");
    // HTML() follows a box ticked after the dialog has closed. The readonly lands between name and
    // maxlength, so the order is the dialog's own and not the order in which the fields were set.
    d.ReadOnlyCheck->setChecked(true);
    EXPECT_EQ(d.HTML(), "<INPUT type=\"password\" name=\"pw\" readonly=\"readonly\" maxlength=\"12\"></INPUT>");
}

TEST_F(InputDialogTest, ChangingTheTypeMakesTheElementAnew)
{
    load(kInputPage, "p");
    THTMLInputDialog d;
    d.SetWebBrowser(browser.get());
    d.SetHTMLTag("INPUT");
    // FormShow() and FormClose() are called directly in place of ShowModal(), so the test can act
    // and check between the two without a modal loop.
    d.FormShow();
    d.NameEdit->setText("agree");
    d.ValueEdit->setText("yes");
    d.MaxLengthEdit->setText("9"); // on a page no longer shown after the change
    // Only the address is compared later. The element has been replaced by then, so nothing reads
    // through this pointer.
    THTMLElement* before = d.Element();
    chooseType(d, "checkbox");
    EXPECT_NE(d.Element(), before);
    EXPECT_EQ(d.PageControl1->currentWidget(), d.CheckInputTab);
    EXPECT_TRUE(d.IsOnScreen(d.CaptionEdit));
    EXPECT_FALSE(d.IsOnScreen(d.MaxLengthEdit));
    EXPECT_TRUE(d.ElementChanged());
    const auto inputs = parsed().all("input");
    ASSERT_EQ(inputs.size(), 1) << "the first element is gone";
    // Name and value carry over to the new element. The maxlength of 9 does not, because its field
    // is not on the checkbox page.
    EXPECT_EQ(inputs[0].attrs, (QMap<QString, QString>{{"type", "checkbox"}, {"name", "agree"}, {"value", "yes"}}));
    // The caption goes right after the new box and is replaced, not appended.
    d.CaptionEdit->setText("Yes, I agree");
    d.CaptionEdit->setText("Agreed");
    EXPECT_EQ(d.Element()->nextSibling()->nodeValue(), "Agreed");
    EXPECT_EQ(byId("p")->innerText(), "oneAgreed");
    // An empty caption takes the text away again. The next line sets a new one, to show that the
    // caption can come back after that.
    d.CaptionEdit->setText("");
    EXPECT_EQ(byId("p")->innerText(), "one");
    d.CaptionEdit->setText("OK");
    // Checked, then unchecked.
    d.CheckedCheck->setChecked(true);
    EXPECT_TRUE(d.Element()->checked());
    d.CheckedCheck->setChecked(false);
    // The attribute itself must go: in HTML a checked attribute counts as on whatever its value
    // is.
    EXPECT_FALSE(d.Element()->hasAttribute("checked"));
    d.FormClose(mrOk);
    EXPECT_EQ(byId("p")->innerText(), "oneOK");
}

TEST_F(InputDialogTest, CancelTakesBackTheInputAndItsCaption)
{
    load(kInputPage, "q");
    const QString before = markup();
    THTMLInputDialog d;
    d.SetWebBrowser(browser.get());
    d.TypeCombo->setCurrentText("radio");
    d.SetHTMLTag("INPUT");
    kx::DialogScript::push(answer(
        [&](QWidget*) {
            d.CaptionEdit->setText("Option A");
            chooseType(d, "checkbox");
            d.NameEdit->setText("x");
        },
        "Cancel"));
    EXPECT_EQ(d.ShowModal(), mrCancel);
    EXPECT_EQ(markup(), before);
}

TEST_F(InputDialogTest, ThePageFollowsTheType)
{
    // No browser is bound, so this covers only the link between the type and the page, with no
    // element behind it.
    THTMLInputDialog d;
    const struct {
        const char* type;
        QWidget* page; // null: no page shown
    } cases[] = {
        {"text", d.FirstTab},       {"password", d.FirstTab}, {"checkbox", d.CheckInputTab}, {"radio", d.CheckInputTab},
        {"image", d.ImageInputTab}, {"submit", d.BlankTab},   {"reset", d.BlankTab},         {"button", d.BlankTab},
        {"file", nullptr},          {"hidden", nullptr},
    };
    for (const auto& c : cases) {
        d.TypeCombo->setCurrentText(c.type);
        // Setting the combo from code raises no activated(), so the page is brought up to date by
        // hand.
        d.UpdatePageControl();
        EXPECT_EQ(d.IsActiveControl(d.PageControl1), c.page != nullptr) << c.type;
        if (c.page) {
            EXPECT_EQ(d.PageControl1->currentWidget(), c.page) << c.type;
        }
    }
    // The loop leaves the combo on its last case, "hidden", and the default attributes follow the
    // combo. Reordering the cases changes the text expected here.
    EXPECT_EQ(d.GetDefaultAttributes(), "type=hidden");
}

TEST_F(InputDialogTest, LoadingAnExistingInput)
{
    // The inputs cover the values that load as blanks: a maxlength of 2147483647 and a tabindex of
    // 0 give empty fields, while 20 and 5 show as written. The upper-case TEXT has to find the
    // list's "text".
    load("<body><input id=a type=TEXT maxlength=2147483647 tabindex=0 name=n readonly>"
         "<input id=b type=text maxlength=20 tabindex=5 value=v>"
         "<input id=c type=image src=go.gif align=top ismap></body>");
    const struct {
        const char* id;
        const char* type;
        const char* maxLength;
        const char* tabIndex;
        bool readOnly;
    } cases[] = {{"a", "text", "", "", true}, {"b", "text", "20", "5", false}, {"c", "image", "", "", false}};
    for (const auto& c : cases) {
        // Each input gets a fresh dialog, so no field can keep a value from the input before it.
        THTMLInputDialog d;
        d.SetWebBrowser(browser.get());
        d.SetElement(byId(c.id));
        d.FormShow();
        EXPECT_EQ(d.windowTitle(), "Input Properties");
        EXPECT_EQ(d.TypeCombo->currentText(), c.type) << c.id;
        EXPECT_EQ(d.MaxLengthEdit->text(), c.maxLength) << c.id;
        EXPECT_EQ(d.TabIndexEdit->text(), c.tabIndex) << c.id;
        EXPECT_EQ(d.ReadOnlyCheck->isChecked(), c.readOnly) << c.id;
        EXPECT_FALSE(d.IsActiveControl(d.CaptionEdit)) << "no caption for an existing input";
        EXPECT_FALSE(d.ElementChanged());
        d.FormClose(mrOk);
    }
    // The image input: its page, alignment and server map.
    THTMLInputDialog d;
    d.SetWebBrowser(browser.get());
    d.SetElement(byId("c"));
    d.FormShow();
    EXPECT_EQ(d.PageControl1->currentWidget(), d.ImageInputTab);
    EXPECT_EQ(d.AlignCombo->currentText(), "top");
    EXPECT_EQ(d.SrcEdit->text(), "go.gif");
    // This has to be an ASSERT: unticking a box that is not ticked raises no signal, and the check
    // after it would prove nothing.
    ASSERT_TRUE(d.IsMapCheck->isChecked());
    // Unchecking the server map takes ismap away.
    d.IsMapCheck->setChecked(false);
    EXPECT_FALSE(byId("c")->hasAttribute("ismap"));
    // "<default>" aligns an image input left.
    d.AlignCombo->setCurrentIndex(0);
    emit d.AlignCombo->activated(0);
    EXPECT_EQ(byId("c")->attributeText("align"), "left");
    d.AlignCombo->setCurrentText("absmiddle");
    emit d.AlignCombo->activated(d.AlignCombo->currentIndex());
    EXPECT_EQ(byId("c")->attributeText("align"), "absmiddle");
    d.FormClose(mrOk);
    const auto inputs = parsed().all("input");
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[2].attrs.value("align"), "absmiddle");
    EXPECT_FALSE(inputs[2].attrs.contains("ismap"));
}

TEST_F(InputDialogTest, BrowsingForTheImageInputsFiles)
{
    load(kInputPage, "p");
    THTMLInputDialog d;
    d.SetWebBrowser(browser.get());
    d.TypeCombo->setCurrentText("image");
    d.SetHTMLTag("INPUT");
    d.UpdatePageControl();
    d.FormShow();
    kx::DialogAnswer a;
    a.files = {"/site/pics/go.gif"};
    // Row 0 of the panel takes the file name as it is, so the path arrives in src unchanged.
    a.onForm = [](QWidget* panel) { panel->findChild<QComboBox*>("URLCombo")->setCurrentIndex(0); };
    kx::DialogScript::push(a);
    d.SrcBrowseClick();
    EXPECT_EQ(d.Element()->attributeText("src"), "/site/pics/go.gif");
    // The copy keeps the panel callback and changes only the file; each browse call uses up one
    // queued answer.
    kx::DialogAnswer m = a;
    m.files = {"/site/nav.map"};
    kx::DialogScript::push(m);
    d.UseMapBrowseClick();
    EXPECT_EQ(d.Element()->attributeText("usemap"), "/site/nav.map");
    d.FormClose(mrOk);
}
