// The tag editor's parser side: the post-edit parse into plain nodes (white
// space markers are blank, comments keep their text, header cells are
// named), the error parser inside a context element, and completion's
// starting element.
#include "TagEditorParse.h"

#include "markupcompletion/HTMLCodCmplt.h"

#include "MarkupFixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the tag editor's parsing object on its own, without a page in a browser: each test puts
// markup into a private buffer, hands the buffer's view to TTagEditorParsing and checks the nodes
// or errors that come back. SetUp links the schemas before anything is parsed. view() keeps the
// buffer it makes in the fixture, so that a test can change the text afterwards and TearDown can
// close it. The completion's starting tag is held by the shared markup language manager, so the
// test that sets it clears it again.
class TagEditorParseTest : public ::testing::Test {
protected:
    void SetUp() override { schemas.linkBuildSchemas(); }
    IPtr<IOTAEditView> view(const QString& Text)
    {
        buffer = kx::newPrivateBuffer(QStringLiteral("Kestrix_Internal_HTML_TagEditorpage.html"));
        buffer->SetText(Text);
        return IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(buffer->View(0)));
    }
    void TearDown() override
    {
        if (buffer) kx::closePrivateBuffer(buffer);
    }
    SchemaFolder schemas;
    IPtr<TEditBuffer> buffer;
};

} // namespace

TEST_F(TagEditorParseTest, ThePostEditParseGivesPlainNodes)
{
    kx::designer::TTagEditorParsing parsing;
    const QList<kx::designer::TTagEditorNode> nodes = parsing.Parse(view(QStringLiteral(
        "<tr class=\"r\">\n  <!-- first -->\n  <th>H</th>\n  <td align=\"right\"><b>x</b></td>\n</tr>")));
    ASSERT_FALSE(nodes.isEmpty());
    const kx::designer::TTagEditorNode* row = nullptr;
    // Looks at the top level only. The cells are in the row's Children, so the one start tag found
    // here is the row's.
    for (const auto& n : nodes)
        if (n.Kind == kx::designer::TTagEditorNode::nkOpen) row = &n;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Name.toLower(), QStringLiteral("tr"));
    ASSERT_FALSE(row->Attributes.isEmpty());
    EXPECT_EQ(row->Attributes.first(), (QPair<QString, QString>{QStringLiteral("class"), QStringLiteral("r")}))
        << "the value without its quotes";
    QStringList kinds;
    for (const auto& c : row->Children) {
        if (c.Blank) continue;
        kinds << QString::number(int(c.Kind)) + QLatin1Char(':')
                     + (c.Kind == kx::designer::TTagEditorNode::nkComment ? c.Value.trimmed() : c.Name.toLower());
    }
    // The children form a flat list in which a cell's start tag (2) and end tag (1) are separate
    // entries. The b element has none: it is found in its cell's InnerMarkup.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("0:first"), QStringLiteral("2:th"), QStringLiteral("1:th"),
                                  QStringLiteral("2:td"), QStringLiteral("1:td")}))
        << "white space between the parts is blank: " << qPrintable(kinds.join(u' '));
    for (const auto& c : row->Children)
        if (c.Name.compare(QStringLiteral("td"), Qt::CaseInsensitive) == 0
            && c.Kind == kx::designer::TTagEditorNode::nkOpen) {
            EXPECT_TRUE(c.InnerMarkup.contains(QStringLiteral("<b"))) << qPrintable(c.InnerMarkup);
        }
}

TEST_F(TagEditorParseTest, ErrorsAreThoseOfTheTextInsideItsContextAndCompletionStartsThere)
{
    kx::designer::TTagEditorParsing parsing;
    QString context = QStringLiteral("TR");
    parsing.ContextTagName = [&] { return context; };
    parsing.SetErrorView(view(QStringLiteral("<td>one</td>")));
    EXPECT_TRUE(parsing.GetErrors(buffer->GetFileName()).isEmpty());
    buffer->SetText(QStringLiteral("<td>one</td></span>"));
    const TOTAErrors errors = parsing.GetErrors(buffer->GetFileName());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].Text.contains(QStringLiteral("span"))) << qPrintable(errors[0].Text);
    // The faulty text is still in the buffer, so an empty list can only come from this refusal.
    parsing.MayParse = [] { return false; };
    EXPECT_TRUE(parsing.GetErrors(buffer->GetFileName()).isEmpty()) << "nothing while no panel is active";

    kx::designer::setCompletionStartingTag(QStringLiteral("TR"));
    ASSERT_TRUE(MarkupLanguageManager()->GetStartingInvocationTag());
    EXPECT_EQ(MarkupLanguageManager()->GetStartingInvocationTag()->GetName().toUpper(), QStringLiteral("TR"));
    kx::designer::setCompletionStartingTag(QString());
    EXPECT_FALSE(MarkupLanguageManager()->GetStartingInvocationTag());
}
