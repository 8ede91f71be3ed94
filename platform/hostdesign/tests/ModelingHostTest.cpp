// Host services the modeling bridge uses: file open handlers with
// pre-filters, designer states, default images per extension, the web
// page viewer, add-in pages made with the options dialog and placed by
// their own paths, the command search's option-page entries and new
// MSBuild project documents.
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/IDEUtils.h"
#include "hostdesign/MSProjectFile.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/SeekwiseSearch.h"
#include "loom/Shell.h"

#include <gtest/gtest.h>

namespace {

// Writes each question and each opening to a log shared by the handlers, so a test can count who
// was asked. The log is not owned and must outlive the handler.
class THandler : public TInterfacedObject, public IOTAFileOpenHandler {
public:
    KX_INTERFACES(IOTAFileOpenHandler)
    THandler(QString Suffix, bool Pre, QStringList* Log) : FSuffix(std::move(Suffix)), FPre(Pre), FLog(Log) {}
    bool CanOpen(int, const QString& FileName) override
    {
        *FLog << QStringLiteral("can %1").arg(FSuffix);
        // The comparison is case-sensitive and looks at the end of the name: /a/b.x matches .x and
        // /a/b.y does not.
        return FileName.endsWith(FSuffix);
    }
    IPtr<IInterface> FileOpen(int, const QString&, bool) override
    {
        *FLog << QStringLiteral("open %1").arg(FSuffix);
        // Handing back itself gives the caller a non-null object without a separate module class.
        return IPtr<IInterface>(this);
    }
    void GetFilters(QStringList& Filters, bool) override { Filters << FSuffix; }
    bool IsPrefilter() override { return FPre; }

private:
    QString FSuffix;
    bool FPre;
    QStringList* FLog;
};

TEST(ModelingHost, PreFiltersAreAskedFirstAndTheFirstThatCanOpensTheFile)
{
    QStringList log;
    // The registration lasts as long as the returned handle, so dropping the result would remove
    // the handler at once.
    auto plain = kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new THandler(".x", false, &log)), "plain");
    auto pre = kx::addFileOpenHandler(IPtr<IOTAFileOpenHandler>(new THandler(".x", true, &log)), "pre");
    EXPECT_TRUE(kx::openFileWithHandlers("/a/b.x", true));
    // Both handlers accept .x, yet there is one question and one opening: the search ends at the
    // first that can.
    EXPECT_EQ(log, (QStringList{"can .x", "open .x"}));
    // Each handler adds its own filter and equal ones are not merged, hence .x twice.
    EXPECT_EQ(kx::fileOpenFilters(false), (QStringList{".x", ".x"}));
    log.clear();
    // With no handler able to open the file, both are asked, nothing is opened and the result is
    // false.
    EXPECT_FALSE(kx::openFileWithHandlers("/a/b.y", true));
    EXPECT_EQ(log, (QStringList{"can .x", "can .x"}));
    pre.reset();
    plain.reset();
    EXPECT_TRUE(kx::fileOpenHandlers().isEmpty());
}

// State names and extensions are both matched without regard to case, which the mixed spellings
// below check.
TEST(ModelingHost, DesignerStatesDefaultImagesAndWebPages)
{
    kx::resetDesignerStates();
    SetDesignerState("DiagramDesigner");
    // Setting a state again does not stack: the count stays at 1, and clearing it once more than
    // needed is accepted.
    SetDesignerState("diagramdesigner");
    EXPECT_TRUE(IsDesignerStateSet("DIAGRAMDESIGNER"));
    EXPECT_EQ(kx::designerStateSetCount("DiagramDesigner"), 1);
    ClearDesignerState("DiagramDesigner");
    ClearDesignerState("DiagramDesigner");
    EXPECT_TRUE(kx::designerStates().isEmpty());
    RegisterDefaultImageIndex(".qzvUse", 7);
    EXPECT_EQ(DefaultImageIndex(".QZVUSE"), 7);
    // The value -1 means that no image is registered, so 0 remains usable as an index.
    EXPECT_EQ(DefaultImageIndex(".other"), -1);
    UnregisterDefaultImageIndex(".qzvuse");
    EXPECT_EQ(DefaultImageIndex(".qzvUse"), -1);
    kx::clearShellOpened();
    ShowWebPage("https://example.org/a");
    EXPECT_EQ(kx::shellOpened(), QStringList{"https://example.org/a"});
}

// An add-in whose pages the dialog makes when it opens: two pages of one
// class, each placed by its own path.
int gMade = 0;
// Takes its number from a shared counter when it is made: the first page becomes Numbered.1 and
// the second Numbered.2.
class TNumbered : public TPropertySheet {
public:
    explicit TNumbered(TComponent* Owner) : TPropertySheet(Owner)
    {
        SetAreaPath(QStringLiteral("Numbered.%1").arg(++gMade));
    }
};
class TEagerAddIn : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    void CustomizeDialog(QStringList& Sheets) override
    {
        // Restarts the numbering at each opening. Without this the second opening would produce
        // Numbered.3 and Numbered.4.
        gMade = 0;
        // The repeated name is deliberate, as each entry stands for one page and not for one
        // class.
        Sheets << "TNumbered"
               << "TNumbered";
    }
    bool MakesPagesWithDialog() const override { return true; }
};

TEST(ModelingHost, TheOptionsChangeEventIsSentWhenTheDialogClosesWithOkOnly)
{
    int changes = 0;
    // The handler refers to a local variable, so it has to be removed by its cookie before the
    // test returns.
    const int cookie = TEnvironmentOptions::ChangeEvent().Add([&](TComponent* sender) {
        EXPECT_EQ(sender, nullptr);
        ++changes;
    });
    for (const TModalResult answer : {mrCancel, mrOk}) {
        // The runner takes the place of the modal dialog and returns the chosen answer at once.
        // Cancel must give false and no event, OK true and one event, which makes one change in
        // total.
        kx::setOptionsDialogRunner([answer](kx::OptionsDialogState&) { return answer; });
        EXPECT_EQ(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString()), answer == mrOk);
    }
    // The runner is global, so null is set again to keep it from answering for later tests.
    kx::setOptionsDialogRunner(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(TEnvironmentOptions::ChangeEvent().Remove(cookie));
}

TEST(ModelingHost, AnAddInsPagesAreMadeWithTheDialogAndPlacedByTheirPaths)
{
    RegisterPropertySheetFactory("TNumbered", "Numbered", [](TComponent* o) { return new TNumbered(o); });
    TEagerAddIn* addIn = nullptr;
    TEnvironmentOptions::RegisterAddInOptions("TEagerAddIn", &addIn);
    QStringList paths;
    int made = 0;
    // Called for each opening, including the one made by the search entry, and overwrites paths
    // and made each time. It refers to locals, so it must be cleared before they go.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        paths = s.pagePaths.filter("Numbered");
        made = int(s.pages.size());
        // Page paths are found regardless of case.
        EXPECT_TRUE(s.ShowPage("numbered.2"));
        return mrCancel;
    });
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString());
    EXPECT_EQ(paths, (QStringList{"Numbered.1", "Numbered.2"}));
    // Other pages may be registered too, so only a lower bound is checked.
    EXPECT_GE(made, 2);
    // A second opening makes them again.
    EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString());
    EXPECT_EQ(paths, (QStringList{"Numbered.1", "Numbered.2"}));
    // The command search's entry opens the dialog at its page.
    TSeekwiseEnvPage entry("Numbered.2", "Second");
    EXPECT_EQ(entry.GetTitle(), QStringLiteral("Second"));
    EXPECT_EQ(entry.GetDescription(), QStringLiteral("Numbered.2"));
    // Opens the dialog through the same runner, after which the host reports the entry's path as
    // the last page asked for.
    entry.Execute();
    EXPECT_EQ(kx::lastOptionsDialogPage(), QStringLiteral("Numbered.2"));
    kx::setOptionsDialogRunner(nullptr);
    // Removes the add-in and clears the variable before the page factory it depends on is taken
    // away.
    TEnvironmentOptions::UnregisterAddInOptions("TEagerAddIn");
    EXPECT_FALSE(addIn);
    UnregisterPropertySheetFactory("TNumbered");
}

TEST(ModelingHost, ANewMSBuildProjectDocumentCarriesTheVersionAndThePersonalityNode)
{
    const TProjectDocument doc = CreateXmlMSBProjectFile("/p/Model.tslproj", "Design.Personality", "1.0");
    EXPECT_EQ(doc.Root().GetProperty("ProjectVersion"), QStringLiteral("1.0"));
    // Looks for the same personality name that was given at creation, so the node must match that
    // name.
    EXPECT_FALSE(GetPersonalityNode(doc.Root(), "Design.Personality", false).isNull());
}

} // namespace
