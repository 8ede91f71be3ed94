// The attribute editors and their registry.
#include "markupcompletion/MLEditors.h"
#include "markupcompletion/MLParserTags.h"

#include "hostdesign/EditorAPI.h"
#include "loom/Dialogs.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Checks the attribute editors, mostly as the registry hands them out by id. The fixture
// initializes the editors before each test and finalizes them after it. The colour and URL editors
// run dialogs, so a test queues the answer in kx::DialogScript first, then calls Execute and reads
// the outcome through GetValue.
class MLEditorsTest : public ::testing::Test {
protected:
    MLEditorsTest()
    {
        MLEditors::initialization();
        // The script is static state, so an answer left queued elsewhere could otherwise reach
        // this test's dialogs.
        kx::DialogScript::clear();
    }
    ~MLEditorsTest() override { MLEditors::finalization(); }
};

TEST_F(MLEditorsTest, RegisteredEditorsAreSharedUnknownIdsGetFreshDefaults)
{
    IOTAMLEditorRegistry* r = GetMLEditorRegistry();
    const IPtr<IOTAMLEditor> color = r->GetEditor("color");
    ASSERT_TRUE(color);
    EXPECT_EQ(color->GetEditorId(), QStringLiteral("color"));
    EXPECT_EQ(r->GetEditor("color").get(), color.get());
    EXPECT_EQ(r->GetEditor("default").get(), r->GetEditor("default").get());
    // Both editors are held at once, so differing addresses really mean two objects and not one
    // address reused.
    const IPtr<IOTAMLEditor> a = r->GetEditor("nothing"), b = r->GetEditor("nothing");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetEditorId(), QStringLiteral("default"));
    EXPECT_EQ(r->GetEditor("Color")->GetEditorId(), QStringLiteral("default")) << "ids compare with case";
    // A class without the editor interface gives a default editor.
    r->RegisterEditor("odd", [] { return IPtr<IInterface>(new TUnknownHTMLAttribute("x")); });
    EXPECT_EQ(r->GetEditor("odd")->GetEditorId(), QStringLiteral("default"));
    for (const auto& e : {color, a}) {
        EXPECT_EQ(e->RelativeMoveCaretPos(), 0);
        EXPECT_FALSE(e->InvokeCodeCompletion());
    }
}

TEST_F(MLEditorsTest, DefaultEditorReadsTheAttributesValue)
{
    IPtr<THTMLAttribute> attr(new THTMLAttribute("align", 1));
    attr->AddValue("left");
    attr->AddValue("right");
    IPtr<IOTAMLEditor> e(new TDefaultAttributeEditor);
    // The index counts from 0 in the order of AddValue: 0 is "left", 1 is "right".
    ASSERT_TRUE(e->Execute(IPtr<IInterface>(static_cast<IOTAMLTagAttribute*>(attr.get())), 1));
    EXPECT_EQ(e->GetValue(), QStringLiteral("right"));
    // An editor object is no tag attribute, so Execute refuses it and keeps the earlier value.
    EXPECT_FALSE(e->Execute(IPtr<IInterface>(new TDefaultAttributeEditor), 0));
    EXPECT_EQ(e->GetValue(), QStringLiteral("right")) << "unchanged";
}

TEST_F(MLEditorsTest, ColourEditorRunsTheWebColourDialog)
{
    const IPtr<IOTAMLEditor> color = GetMLEditorRegistry()->GetEditor("color");
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) {
        auto* list = form->findChild<QListWidget*>("ColorList");
        // The name must be in the list, since first() needs a non-empty result.
        list->setCurrentItem(list->findItems("Silver", Qt::MatchFixedString).first());
    };
    kx::DialogScript::push(a);
    ASSERT_TRUE(color->Execute(nullptr, 0));
    EXPECT_EQ(color->GetValue(), QStringLiteral("Silver"));
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(color->Execute(nullptr, 0));
    // Cancelling empties the earlier "Silver", whereas the default editor's refused Execute keeps
    // its value.
    EXPECT_EQ(color->GetValue(), QString());
}

TEST_F(MLEditorsTest, UriEditorRunsTheSelectUrlDialog)
{
    const IPtr<IOTAMLEditor> uri = GetMLEditorRegistry()->GetEditor("uri");
    EXPECT_EQ(uri->GetEditorId(), QStringLiteral("uri"));
    // The open page supplies the base folder: against /w/site/page.htm, the chosen
    // /w/site/img/logo.png becomes img/logo.png.
    auto buffer = kx::openEditor(QStringLiteral("/w/site/page.htm"), QStringLiteral("<p>"));
    kx::DialogScript::pushFiles({QStringLiteral("/w/site/img/logo.png")});
    ASSERT_TRUE(uri->Execute(nullptr, 0));
    EXPECT_EQ(uri->GetValue(), QStringLiteral("img/logo.png"));
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(uri->Execute(nullptr, 0));
    EXPECT_EQ(uri->GetValue(), QString());
    kx::closeAllEditors();
}

} // namespace
