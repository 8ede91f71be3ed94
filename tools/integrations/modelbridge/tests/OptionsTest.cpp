// The engine's option pages in the environment options dialog (their
// numbering, places and the OK that applies), and the command-search
// entries.
#include "ModelBridgeFixture.h"

#include "modelbridge/TessalyOptions.h"

#include "hostdesign/SeekwiseSearch.h"

#include <QRegularExpression>

namespace {

class OptionsTest : public ModelBridgeTest {
protected:
    // Opens the dialog; the runner records what it lists and answers.
    bool openDialog(TModalResult Answer, kx::OptionsDialogState* Seen = nullptr)
    {
        // Answer and Seen are captured by value, and the runner stays installed until another
        // replaces it or TearDown clears it. A state passed as Seen therefore has to outlive later
        // openings in the same test, not just this one.
        kx::setOptionsDialogRunner([=, this](kx::OptionsDialogState& s) {
            if (Seen) {
                Seen->pageClasses = s.pageClasses;
                Seen->pagePaths = s.pagePaths;
                Seen->pages = s.pages;
            }
            Pages.clear();
            for (TPropertySheet* p : s.pages) Pages << describe(p);
            return Answer;
        });
        return EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString());
    }
    static QString describe(TPropertySheet* p)
    {
        // The letter tells the sheet's kind and the number its Category or PageIndex, so a
        // formatter sheet of category 1 reads "F1 Language.Ornith Formatter". A sheet of another
        // kind gives an empty string, which the tests' filter drops.
        if (auto* f = dynamic_cast<TTessalyOptionsFormatter*>(p))
            return QStringLiteral("F%1 %2").arg(f->Category).arg(p->AreaPath());
        if (auto* m = dynamic_cast<TTessalyOptionsMain*>(p))
            return QStringLiteral("M%1 %2").arg(m->Category).arg(p->AreaPath());
        if (auto* o = dynamic_cast<TTessalyOptions*>(p))
            return QStringLiteral("P%1 %2").arg(o->PageIndex).arg(p->AreaPath());
        return QString();
    }
    QStringList Pages;
};

TEST_F(OptionsTest, HeadingPagesAndEnginePagesAreNumberedInTheOrderMade)
{
    // The 2 splits the categories: the first two come out as F sheets under Language, the other
    // three as M sheets whose numbers run on from 3. The engine's pages count from 1 on their own,
    // and both spellings of the Formatter prefix land under Language.
    Engine->SetOptionCategories({"Ornith Formatter", "C++ Formatter", "Diagrams", "Audits", "General"}, 2);
    Engine->SetOptionPages({"Formatter.Ornith", "formatter.C++", "Modeling.General"}, {"Ornith", "C++", "General"});
    EXPECT_FALSE(openDialog(mrCancel));
    const QStringList expected{
        "F1 Language.Ornith Formatter", "F2 Language.C++ Formatter", "M3 Diagrams",        "M4 Audits", "M5 General",
        "P1 Language.Formatter.Ornith", "P2 Language.formatter.C++", "P3 Modeling.General"};
    EXPECT_EQ(Pages.filter(QRegularExpression("^[FMP]")), expected);
    // A second opening starts again at 1.
    openDialog(mrCancel);
    EXPECT_EQ(Pages.filter(QRegularExpression("^[FMP]")), expected);
}

TEST_F(OptionsTest, OKMakesTheEngineApplyItsOptionsAndCancelDoesNot)
{
    // Calls recorded while SetUp ran must not count towards the ones checked here.
    Engine->ClearCalls();
    EXPECT_FALSE(openDialog(mrCancel));
    EXPECT_EQ(count(QStringLiteral("ApplyOptions")), 0);
    EXPECT_TRUE(openDialog(mrOk));
    EXPECT_GE(count(QStringLiteral("ApplyOptions")), 1);
}

TEST_F(OptionsTest, AnEnginePageHostsTheEnginesWindowWhenShown)
{
    kx::setOptionsDialogRunner([](kx::OptionsDialogState& s) {
        TPropertySheet* page = s.ShowPage(QStringLiteral("Modeling.General"));
        auto* engine = dynamic_cast<TTessalyOptions*>(page);
        // ASSERT_TRUE returns without a value and so cannot stand in a lambda that returns a modal
        // result; the plain if below guards the pointer instead.
        EXPECT_TRUE(engine);
        if (engine) {
            EXPECT_TRUE(engine->OptionControl());
            EXPECT_TRUE(engine->OptionControl() && engine->OptionControl()->NetHandle());
            EXPECT_EQ(engine->HelpContext, 13700 + engine->PageIndex);
            EXPECT_EQ(engine->Caption(), QStringLiteral("General"));
        }
        return mrCancel;
    });
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString());
}

TEST_F(OptionsTest, TheCommandSearchOffersEveryEnginePageOnce)
{
    ASSERT_GE(TessalySeekwiseIndex(), 0);
    IPtr<INTASeekwiseProvider> provider;
    for (const auto& [handle, object] : kx::commandSearchPages())
        if (handle == TessalySeekwiseIndex()) provider = Supports<INTASeekwiseProvider>(object);
    ASSERT_TRUE(provider);
    TBaseSeekwiseManager* manager = provider->SeekwiseManager();
    EXPECT_EQ(manager->GetCategory(), sPreferences);
    QList<SeekwiseItem> items;
    manager->FillItems(items);
    QStringList entries;
    for (const SeekwiseItem& i : items) entries << i->GetTitle() + QLatin1Char('|') + i->GetDescription();
    // The last page too.
    EXPECT_EQ(entries, (QStringList{"Ornith|Language.Formatter.Ornith", "C++|Language.Formatter.C++",
                                    "Diagrams|Modeling.Diagrams", "General|Modeling.General"}));
    QList<SeekwiseItem> later;
    manager->FillItems(later);
    EXPECT_TRUE(later.isEmpty()) << "the entries are added once";
    // An entry opens the dialog at its page.
    auto* page = dynamic_cast<TSeekwiseEnvPage*>(items.last().get());
    ASSERT_TRUE(page);
    page->Execute();
    EXPECT_EQ(kx::lastOptionsDialogPage(), QStringLiteral("Modeling.General"));
}

} // namespace
