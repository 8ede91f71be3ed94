// The localized-project wizard's pages: the page sequence of every mode,
// a change applied to several selected projects, the close timer, the
// Cancel question and the obsolete projects of the old layout.
#include "WizardTestSupport.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {

// Adds no members of its own; the derived name gives these tests their own suite, while
// addProject, start, next, row, messages and path come with the support header.
class PolyxWizardPagesTest : public WizardTest {};

// Notes FCurrPage before each next(), so the list seen is the page sequence as walked, and the
// loop ends once the wizard's result is mrOk.
TEST_F(PolyxWizardPagesTest, EachModeWalksItsPagesAndFinishes)
{
    // The last entry of pages is the page where the Next button must read Finish. With the single
    // page of rdmSetActiveLang that is so at once, and Back stays disabled throughout.
    struct Case {
        TResDLLMode mode;
        std::vector<TWizPage> pages;
    } cases[] = {
        {rdmNormal, {pgStart, pgSelectProjects, pgSelectLanguages, pgPath, pgMiscFiles, pgUpdateMode, pgFinish}},
        {rdmAddLang, {pgSelectProjects, pgSelectLanguages, pgPath, pgUpdateMode, pgFinish}},
        {rdmRemoveLang, {pgRemoveLangs, pgFinish}},
        {rdmSetActiveLang, {pgSetActiveLang}},
    };
    // One German project serves all four modes: 0x407 is the language not offered again, the one
    // to remove and the one to make active.
    addProject(QStringLiteral("app/App.opr"), {{0x407, QStringLiteral("DEU")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TfrmLocalizedProjectWizard& w = start(c.mode);
        std::vector<TWizPage> seen;
        // Twelve steps exceed the longest sequence of seven pages, so a wizard that never finishes
        // fails the comparison with c.pages instead of looping forever.
        for (int step = 0; step < 12 && w.result() != mrOk; ++step) {
            seen.push_back(w.FCurrPage);
            // The current page is already in seen here: for rdmRemoveLang the size is 1 on
            // pgRemoveLangs, giving Next, and 2 on pgFinish, giving Finish.
            const bool last = seen.size() == c.pages.size();
            EXPECT_EQ(w.NextBtn->text(), last ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
            EXPECT_EQ(w.BackBtn->isEnabled(), seen.size() > 1);
            if (w.FCurrPage == pgSelectLanguages && c.mode == rdmAddLang) {
                EXPECT_EQ(row(w.lvLanguages, LCIDToLangName(0x407)), nullptr); // existing languages are not offered
                // This tick is what the FLangList checks after the loop look for.
                row(w.lvLanguages, LCIDToLangName(0x40C))->setCheckState(0, Qt::Checked);
            } else if (w.FCurrPage == pgRemoveLangs) {
                w.lvLangsSelected->topLevelItem(0)->setCheckState(0, Qt::Checked);
            } else if (w.FCurrPage == pgSetActiveLang) {
                // The first line is the bracketed name of 0x409, which the project was not given,
                // so its own language 0x407 is at index 1.
                ASSERT_EQ(w.lvSetActiveLang->topLevelItemCount(), 2);
                EXPECT_EQ(w.lvSetActiveLang->topLevelItem(0)->text(0),
                          QStringLiteral("<") + LCIDToLangName(0x409) + QStringLiteral(">"));
                w.lvSetActiveLang->topLevelItem(1)->setSelected(true);
            }
            next();
        }
        // Also catches a wizard that finishes early, since seen is then shorter than c.pages.
        EXPECT_EQ(seen, c.pages);
        EXPECT_EQ(w.result(), mrOk);
        EXPECT_EQ(messages(), QStringList());
        if (c.mode == rdmAddLang) {
            TProj* p = w.GetProj(0);
            // The list holds the new language alone; 0x407, which the project already has, is not
            // repeated in it.
            ASSERT_EQ(p->FLangList.size(), 1u);
            EXPECT_EQ(p->FLangList[0]->FLCID, 0x40Cu);
            EXPECT_EQ(p->FLangList[0]->FExt, QStringLiteral("FRA"));
            EXPECT_EQ(p->FLangList[0]->FUpdateMode, sCreateNew);
        }
    }
    // The update run shows no page.
    TfrmLocalizedProjectWizard& u = start(rdmUpdateResDLL);
    EXPECT_TRUE(u.FWizPages.empty());
    EXPECT_EQ(u.ProjCount(), 0);
}

TEST_F(PolyxWizardPagesTest, BackReturnsAndTheFinishLogListsTheWork)
{
    addProject(QStringLiteral("app/App.opr"), {{0x407, QStringLiteral("DEU")}, {0x40C, QStringLiteral("FRA")}});
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    // Two steps lead from pgStart over pgSelectProjects to pgSelectLanguages.
    next();
    next();
    ASSERT_EQ(w.FCurrPage, pgSelectLanguages);
    w.BackBtn->click();
    EXPECT_EQ(w.FCurrPage, pgSelectProjects);
    next();
    // Clearing a language the project already has turns into a Remove line in the log, while
    // 0x407, left as it was, becomes a Create line.
    row(w.lvLanguages, LCIDToLangName(0x40C))->setCheckState(0, Qt::Unchecked);
    // Four steps pass pgPath, pgMiscFiles and pgUpdateMode and end on pgFinish.
    for (int i = 0; i < 4; ++i) next();
    ASSERT_EQ(w.FCurrPage, pgFinish);
    // Each paragraph of the log gives one entry, so log[i] and text block i are the same line in
    // the checks below.
    const QStringList log = w.WizMsgLog->toPlainText().split(QLatin1Char('\n'));
    const QString name = w.GetProj(0)->FName;
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("1) Project: ") + name);
    EXPECT_TRUE(
        log[1].contains(QStringLiteral("1.1) Create new %1 language (locale ID: $00000407) with extension \"DEU\"")
                            .arg(LCIDToLangName(0x407))))
        << log[1].toStdString();
    EXPECT_TRUE(
        log[2].startsWith(QStringLiteral("1.2) Remove %1 language (locale ID: $0000040c)").arg(LCIDToLangName(0x40C))))
        << log[2].toStdString();
    // Indents: the project line at the margin, its language lines one average
    // character in; wrapped lines hang two characters behind the first.
    const int avg = QFontMetrics(w.WizMsgLog->font()).horizontalAdvance(QStringLiteral("AaEeIiWwZz09")) / 12;
    ASSERT_GT(avg, 0);
    const QTextDocument* doc = w.WizMsgLog->document();
    ASSERT_GE(doc->blockCount(), 3);
    struct Indent {
        int block;
        int first; // where the first line starts
        int wrapped;
    };
    for (const Indent& e : {Indent{0, 0, 2 * avg}, Indent{1, avg, 3 * avg}, Indent{2, avg, 3 * avg}}) {
        // In Qt the left margin places the wrapped lines and the text indent shifts the first line
        // against it. With avg 7, block 1 has margin 21 and indent -14, so its first line starts
        // at 7.
        const QTextBlockFormat f = doc->findBlockByNumber(e.block).blockFormat();
        EXPECT_EQ(f.leftMargin() + f.textIndent(), e.first) << e.block;
        EXPECT_EQ(f.leftMargin(), e.wrapped) << e.block;
    }
    EXPECT_TRUE(w.cbStats->isChecked());
}

// The status bar over a page's list shows the project's file name shortened
// to its width, anew when it is resized or the splitter moves; the hint
// keeps the whole name.
TEST_F(PolyxWizardPagesTest, TheProjectNameFollowsTheStatusBarWidth)
{
    // The name has to be wider than 80 pixels, or the narrow bar below would have nothing to
    // shorten.
    addProject(QStringLiteral("a-rather-long-directory-name/and-another-one/App.opr"), {});
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    // The window must be shown, because Qt holds back the resize event of a hidden widget until it
    // appears, and the bar has to be visible.
    w.show();
    next();
    next();
    ASSERT_EQ(w.FCurrPage, pgSelectLanguages);
    const QString name = w.GetProj(0)->FName;
    QStatusBar* bar = w.sbProject[1];
    ASSERT_TRUE(bar->isVisible());
    const int height = bar->height();
    // The extra 50 pixels leave room around the text, so the whole name must fit.
    bar->resize(bar->fontMetrics().horizontalAdvance(name) + 50, height);
    EXPECT_EQ(bar->currentMessage(), name);
    bar->resize(80, height);
    EXPECT_NE(bar->currentMessage(), name);
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->currentMessage()), 80);
    EXPECT_EQ(bar->toolTip(), name);
    // Back to the wide size before the message is spoiled, so that the splitter signal alone can
    // bring the full name back.
    bar->resize(bar->fontMetrics().horizontalAdvance(name) + 50, height);
    bar->showMessage(QStringLiteral("stale"));
    // The list sits in a panel and the panel in the splitter, hence two parents up; the cast in
    // the next check guards this layout.
    auto* splitter = w.hlbSelectedLanguages->parentWidget()->parentWidget();
    ASSERT_TRUE(qobject_cast<QSplitter*>(splitter));
    // Emitting the signal runs the connected code without dragging a handle.
    emit static_cast<QSplitter*>(splitter)->splitterMoved(60, 1);
    EXPECT_EQ(bar->currentMessage(), name);
    w.hide();
}

TEST_F(PolyxWizardPagesTest, AChangeAppliesToEverySelectedProject)
{
    addProject(QStringLiteral("a/A.opr"), {});
    addProject(QStringLiteral("b/B.opr"), {});
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    next();
    next();
    ASSERT_EQ(w.FCurrPage, pgSelectLanguages);
    ASSERT_EQ(w.hlbSelectedLanguages->count(), 2);
    // The tick that follows goes to the projects selected in this list, so both must be selected
    // first.
    w.hlbSelectedLanguages->selectAll();
    row(w.lvLanguages, LCIDToLangName(0x40C))->setCheckState(0, Qt::Checked);
    for (int i = 0; i < 2; ++i) {
        TProj* p = w.GetProj(i);
        ASSERT_EQ(p->FLangList.size(), 1u) << i;
        EXPECT_EQ(p->FLangList[0]->FLCID, 0x40Cu);
    }
    // With one project selected, a change stays with it.
    w.hlbSelectedLanguages->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    row(w.lvLanguages, LCIDToLangName(0x407))->setCheckState(0, Qt::Checked);
    // Project 0 keeps just 0x40C from the shared change; project 1 now has 0x40C and 0x407.
    EXPECT_EQ(w.GetProj(0)->FLangList.size(), 1u);
    EXPECT_EQ(w.GetProj(1)->FLangList.size(), 2u);
}

TEST_F(PolyxWizardPagesTest, NoProjectToWorkOnClosesThroughTheTimer)
{
    addProject(QStringLiteral("app/App.opr"), {}); // nothing to remove
    TfrmLocalizedProjectWizard& w = start(rdmRemoveLang);
    EXPECT_EQ(w.hlbLangsSelected->count(), 0);
    ASSERT_TRUE(w.Timer1->isActive());
    // Called directly, so the test needs no event loop and no waiting for the interval.
    w.Timer1Timer();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("There is no active project.")}); // no Cancel question
    EXPECT_EQ(w.result(), mrCancel);

    // A project with languages starts no timer.
    addProject(QStringLiteral("b/B.opr"), {{0x407, QStringLiteral("DEU")}});
    EXPECT_FALSE(start(rdmRemoveLang).Timer1->isActive());
}

TEST_F(PolyxWizardPagesTest, CancelAsksFirst)
{
    addProject(QStringLiteral("app/App.opr"), {});
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    // The answer is queued before the click because the question is asked and answered within it.
    kx::DialogScript::push(mrNo);
    w.CancelBtn->click();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Cancel Resource DLL Wizard?")});
    EXPECT_EQ(w.result(), 0);
    kx::DialogScript::push(mrNo); // Escape or the window's close box
    w.reject();
    // One entry again, not two: messages() hands out what has come since it was last called.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Cancel Resource DLL Wizard?")});
    EXPECT_EQ(w.result(), 0);
    kx::DialogScript::push(mrYes);
    w.CancelBtn->click();
    EXPECT_EQ(w.result(), mrCancel);
}

TEST_F(PolyxWizardPagesTest, OldLayoutProjectsBelowTheProjectAreObsolete)
{
    addProject(QStringLiteral("app/App.opr"), {});
    addProject(QStringLiteral("app/DEU/App.opr"), {});
    addProject(QStringLiteral("app/FRA/App.opr"), {});
    // The files must exist on disk for this test; those already written are left as they are.
    for (const auto& p : projects_)
        if (!QFileInfo::exists(p->GetFileName())) writeFile(p->GetFileName(), "<Project/>");
    TfrmLocalizedProjectWizard& w = start(rdmNormal);
    // The three projects share the file name App.opr, and two lie one directory below the first,
    // so they count as its old language projects and are not offered.
    ASSERT_EQ(w.ProjCount(), 1);
    EXPECT_EQ(w.GetProj(0)->FName, path(QStringLiteral("app/App.opr")));
    EXPECT_EQ(w.FObsoleteQ1Proj,
              (QStringList{path(QStringLiteral("app/DEU/App.opr")), path(QStringLiteral("app/FRA/App.opr"))}));

    // Without such a pair every project is offered.
    kx::closeAllProjects();
    projects_.clear();
    addProject(QStringLiteral("x/X.opr"), {});
    addProject(QStringLiteral("y/Y.opr"), {});
    TfrmLocalizedProjectWizard& v = start(rdmNormal);
    EXPECT_EQ(v.ProjCount(), 2);
    EXPECT_TRUE(v.FObsoleteQ1Proj.isEmpty());
}

} // namespace
