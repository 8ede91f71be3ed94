// The Select-URL dialog: the URL builder's rules on POSIX paths, and the
// dialog answered through the dialog service with the panel's choice.
#include "webpagedialogs/HTMLSelectURLDlg.h"

#include "hostdesign/EditorAPI.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PreviewUrlBuilder, RelativePaths)
{
    const TPreviewUrlBuilder b(QStringLiteral("http://host/"), QStringLiteral("/site/sub/page.htm"),
                               QStringLiteral("/sub/page.htm"));
    EXPECT_EQ(b.PhysicalDocumentFolder(), QStringLiteral("/site/sub/"));
    EXPECT_EQ(b.PhysicalRootFolder(), QStringLiteral("/site/"));
    EXPECT_TRUE(b.CanGetRootRelativePath());
    // An empty string means that the form cannot be built. The two forms succeed or fail apart
    // from each other, so each file is tried with both. The "subway" case shares its first letters
    // with the document folder, and only the closing slash of "/site/sub/" keeps it out.
    const struct {
        const char* file;
        const char* document;
        const char* root;
    } cases[] = {
        {"/site/sub/a.gif", "a.gif", "http://host/sub/a.gif"},
        {"/site/sub/img/a.gif", "img/a.gif", "http://host/sub/img/a.gif"},
        {"/site/top.htm", "", "http://host/top.htm"},     // a parent folder: never climbed to
        {"/other/x.htm", "", ""},                         // elsewhere
        {"/site/Sub/a.gif", "", "http://host/Sub/a.gif"}, // names compare with case
        {"/site/subway/a.gif", "", "http://host/subway/a.gif"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.GetDocumentRelativePath(QString::fromLatin1(c.file)), QString::fromLatin1(c.document)) << c.file;
        EXPECT_EQ(b.GetRootRelativePath(QString::fromLatin1(c.file)), QString::fromLatin1(c.root)) << c.file;
    }
    // Without a root folder or document path there is no physical root;
    // without a document no document-relative path either.
    EXPECT_FALSE(TPreviewUrlBuilder(QString(), "/site/sub/page.htm", "/sub/page.htm").CanGetRootRelativePath());
    // The document path is not the tail of the file path here, so no root can be worked out from
    // the two.
    EXPECT_FALSE(
        TPreviewUrlBuilder("http://h/", "/site/sub/page.htm", "/deeper/than/the/site/p.htm").CanGetRootRelativePath());
    // The braces are needed: with round brackets this line would declare a function instead of an
    // object.
    const TPreviewUrlBuilder none{QString(), QString(), QString()};
    EXPECT_EQ(none.GetDocumentRelativePath("/site/sub/a.gif"), QString());
}

// Gives each test an editor open on page.htm in a temporary folder of its own, which is where the
// dialog gets its document from. The dialog script is shared by the tests, so it is cleared first.
class SelectURLDialogTest : public ::testing::Test {
protected:
    SelectURLDialogTest()
    {
        kx::DialogScript::clear();
        // The folder must exist on disk, since a test below expects an existing folder to come
        // back with a closing "/".
        QDir(dir.path()).mkpath("img");
        buffer = kx::openEditor(dir.path() + "/page.htm", "<p>");
    }
    // The body runs before the members go, so the editors are closed first. The buffer is released
    // next, and dir, declared before it, removes its folder last.
    ~SelectURLDialogTest() override { kx::closeAllEditors(); }
    // Answers the dialog with File, choosing Kind in the panel.
    static kx::DialogAnswer answer(const QString& File, int Kind)
    {
        kx::DialogAnswer a;
        a.files = {File};
        // Kind is a row of the combo: 0 is the file name as it is, 1 the document relative form.
        // It is captured by value because the callback runs after this function has returned.
        a.onForm = [Kind](QWidget* panel) {
            auto* combo = panel->findChild<QComboBox*>("URLCombo");
            ASSERT_NE(combo, nullptr);
            ASSERT_EQ(combo->count(), 2) << "no root relative form without a root folder";
            EXPECT_EQ(combo->currentIndex(), 1) << "document relative comes preselected";
            combo->setCurrentIndex(Kind);
        };
        return a;
    }
    QTemporaryDir dir;
    IPtr<TEditBuffer> buffer;
};

TEST_F(SelectURLDialogTest, TheChosenFormGivesThePreview)
{
    TSelectURLDialog dlg;
    EXPECT_EQ(dlg.Title, QStringLiteral("Select URL"));
    EXPECT_EQ(dlg.ModuleFileName(), dir.path() + "/page.htm");
    kx::DialogScript::push(answer(dir.path() + "/img/a.png", 1));
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.PreviewURL(), QStringLiteral("img/a.png"));
    EXPECT_EQ(dlg.InitialDir, dir.path());
    // The label in the panel has to show the same text that PreviewURL() returns.
    EXPECT_EQ(dlg.URLPanel()->findChild<QLineEdit*>("PreviewURLLabel")->text(), QStringLiteral("img/a.png"));
    // A folder that exists ends in "/".
    kx::DialogScript::push(answer(dir.path() + "/img", 1));
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.PreviewURL(), QStringLiteral("img/"));
    // User specified: the file name as it is, also outside the folder.
    kx::DialogScript::push(answer("/elsewhere/x.htm", 0));
    // The same file is refused as document relative in the next test; row 0 sets no condition on
    // the folder.
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.PreviewURL(), QStringLiteral("/elsewhere/x.htm"));
}

TEST_F(SelectURLDialogTest, AFileOutsideTheDocumentsFolderIsRefused)
{
    TSelectURLDialog dlg;
    kx::DialogScript::push(answer("/elsewhere/x.htm", 1));
    EXPECT_FALSE(dlg.Execute());
    const auto asked = kx::DialogScript::asked();
    // The message is recorded ahead of the file dialog that raised it, and the file dialog then
    // ends as cancelled.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::Message);
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_EQ(asked[0].text, QStringLiteral("A document relative path cannot be constructed for file "
                                            "\"/elsewhere/x.htm\". Choose a file that is located within the "
                                            "directory of the current document"));
    EXPECT_EQ(asked[1].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[1].result, mrCancel);
}

TEST_F(SelectURLDialogTest, RootRelativeWhenTheRootIsKnown)
{
    TSelectURLDialog dlg;
    // The page sits at the top of the site, so the temporary folder is the physical root and
    // "img/a.png" becomes "/app/img/a.png". Knowing the root also adds the third row to the combo.
    dlg.RootFolder = QStringLiteral("/app/");
    dlg.DocumentPath = QStringLiteral("/page.htm");
    kx::DialogAnswer a;
    a.files = {dir.path() + "/img/a.png"};
    a.onForm = [](QWidget* panel) {
        auto* combo = panel->findChild<QComboBox*>("URLCombo");
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentIndex(), 2) << "root relative comes preselected";
    };
    kx::DialogScript::push(a);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.PreviewURL(), QStringLiteral("/app/img/a.png"));
    // With no callback the preselected root relative form stays, so the refusal names that form.
    // Entry 0 of the record belongs to the first run, which puts the message at 1.
    kx::DialogAnswer outside;
    outside.files = {"/elsewhere/x.htm"};
    kx::DialogScript::push(outside);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(kx::DialogScript::asked()[1].text.startsWith(
        "A root relative path cannot be constructed for file \"/elsewhere/x.htm\".  Choose"));
}
