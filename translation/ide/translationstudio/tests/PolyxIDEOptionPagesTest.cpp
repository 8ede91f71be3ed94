// The translation tools' pages in the IDE's environment options dialog:
// listed under their captions through their add-ins, showing the tabs of
// the stand-alone options dialog, OK storing each page's part (the
// repository name without opening it) and Cancel keeping everything; a
// page is made when it is first shown.
#include "translationstudio/PolyxIDEOptionPages.h"
#include "translationstudio/PolyxIDERegister.h"
#include "translationstudio/PolyxQDKProject.h"

#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "hostcontrols/PropControls.h"
#include "hostcore/HostEvents.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/Personalities.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

namespace {

const QStringList kPages = {QStringLiteral("TPolyxMainOptionPage"), QStringLiteral("TPolyxRepositoryOptionPage"),
                            QStringLiteral("TPolyxColorOptionPage"), QStringLiteral("TPolyxFontOptionPage"),
                            QStringLiteral("TPolyxFormDesignerOptionPage")};

// The user shows the page at that path in the options tree.
template <class T>
T* show(kx::OptionsDialogState& s, const char* path)
{
    return dynamic_cast<T*>(s.ShowPage(QString::fromLatin1(path)));
}

class PolyxIDEOptionPagesTest : public ::testing::Test {
protected:
    void TearDown() override { kx::setOptionsDialogRunner(nullptr); }
};

TEST_F(PolyxIDEOptionPagesTest, FivePagesUnderTheirCaptionsShowTheStandAloneTabs)
{
    for (const QString& c : kPages) EXPECT_TRUE(TEnvironmentOptions::PropertySheets().contains(c)) << c.toStdString();
    for (const char* a : {"TPolyxAddInMainOptions", "TPolyxAddInRepositoryOptions", "TPolyxAddInColorOptions",
                          "TPolyxAddInFontOptions", "TPolyxAddInFormDesignerOptions"})
        EXPECT_TRUE(TEnvironmentOptions::AddInClassNames().contains(QString::fromLatin1(a))) << a;
    bool ran = false;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        ran = true;
        // Opened at the colour page: only that page is made until others are shown.
        auto* color = dynamic_cast<TPolyxColorOptionPage*>(s.selected);
        EXPECT_TRUE(color);
        EXPECT_EQ(s.pages, QList<TPropertySheet*>{s.selected});
        EXPECT_EQ(color->Form()->lbElements->currentRow(), 0); // shown: the first element
        auto* main = show<TPolyxMainOptionPage>(s, "Translation Tools Options");
        auto* repository = show<TPolyxRepositoryOptionPage>(s, "Translation Tools Options.Repository");
        auto* font = show<TPolyxFontOptionPage>(s, "Translation Tools Options.Font");
        auto* designer = show<TPolyxFormDesignerOptionPage>(s, "Translation Tools Options.Form Designer");
        EXPECT_TRUE(main && repository && color && font && designer);
        if (!(main && repository && color && font && designer)) return mrCancel;
        EXPECT_EQ(s.pages.size(), 5);
        for (const char* caption :
             {"Translation Tools Options", "Translation Tools Options.Repository", "Translation Tools Options.Color",
              "Translation Tools Options.Font", "Translation Tools Options.Form Designer"})
            EXPECT_TRUE(s.pagePaths.contains(QString::fromLatin1(caption))) << caption;
        EXPECT_EQ(color->Caption(), QStringLiteral("Translation Tools Options.Color"));
        EXPECT_EQ(designer->Caption(), QStringLiteral("Translation Tools Options.Form Designer"));
        EXPECT_EQ(font->HelpContext(), 7313);
        // One stand-alone dialog behind all pages: its tabs are the pages.
        EXPECT_EQ(main->Form(), color->Form());
        EXPECT_EQ(main->Page(), main->Form()->tsPreferences);
        EXPECT_EQ(repository->Page(), main->Form()->tsRepository);
        EXPECT_EQ(font->Page(), main->Form()->tsFont);
        EXPECT_EQ(designer->Page()->minimumWidth(), 330);
        return mrCancel;
    });
    EXPECT_FALSE(
        EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QStringLiteral("translation tools options.color")));
    EXPECT_TRUE(ran);
}

TEST_F(PolyxIDEOptionPagesTest, OkStoresEveryPageAndOpensNoOtherRepository)
{
    ASSERT_NE(PolyxINTOptionProps, nullptr);
    auto& o = *PolyxINTOptionProps;
    o.HideEmptyItems.SetValue(false);
    o.GridSizeX.SetValue(8);
    o.SaveOptions();
    const QString openRepository = PolyxRepositoryGetFileName();
    const QString otherRepository = QStringLiteral("/nonexistent/other.tmx");
    const TColor before =
        PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->GetColor(iclEditBackgroundColor);
    const TColor picked = before == clRed ? clBlue : clRed;

    for (const TModalResult result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
            // Opened at the main page; the user goes to the repository, colour
            // and form designer pages, never to the font page.
            auto* main = dynamic_cast<TPolyxMainOptionPage*>(s.selected);
            EXPECT_TRUE(main);
            if (!main) return mrCancel;
            TfrmPolyxExtOptionPage* f = main->Form();
            f->cbHideEmptyItems->click();
            show<TPolyxRepositoryOptionPage>(s, "Translation Tools Options.Repository");
            f->cmbRepositoryFilename->setCurrentText(otherRepository);
            show<TPolyxColorOptionPage>(s, "Translation Tools Options.Color");
            f->lbElements->setCurrentRow(0);
            f->PaletteClick(picked == clRed ? 9 : 12);
            show<TPolyxFormDesignerOptionPage>(s, "Translation Tools Options.Form Designer")
                ->edGridSizeX()
                ->setText(QStringLiteral("16"));
            EXPECT_EQ(s.pages.size(), 4);
            return result;
        });
        EXPECT_EQ(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QStringLiteral("Translation Tools Options")),
                  result == mrOk);
        const TColor now =
            PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->GetColor(iclEditBackgroundColor);
        if (result == mrCancel) {
            EXPECT_EQ(now, before);
            o.LoadOptions();
            EXPECT_FALSE(o.HideEmptyItems.Value());
            EXPECT_EQ(o.GridSizeX.Value(), 8);
        } else {
            EXPECT_EQ(now, picked);
            o.LoadOptions(); // what was stored
            EXPECT_TRUE(o.HideEmptyItems.Value());
            EXPECT_EQ(o.GridSizeX.Value(), 16);
            EXPECT_EQ(o.RepositoryFilename.Value(), otherRepository);
            EXPECT_EQ(PolyxRepositoryGetFileName(), openRepository);
        }
    }
    o.HideEmptyItems.SetValue(false);
    o.GridSizeX.SetValue(8);
    o.RepositoryFilename.SetValue(o.RepositoryFilename.Default());
    o.SaveOptions();
    PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->SetColor(iclEditBackgroundColor, before);
}

// Opened at the form designer page and closed with OK: that page alone is
// made, and it stores the bound values.
TEST_F(PolyxIDEOptionPagesTest, APageShownAloneStoresTheBoundValuesOnOk)
{
    ASSERT_NE(PolyxINTOptionProps, nullptr);
    auto& o = *PolyxINTOptionProps;
    o.GridSizeX.SetValue(8);
    o.SaveOptions();
    qsizetype made = 0;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        made = s.pages.size();
        auto* designer = dynamic_cast<TPolyxFormDesignerOptionPage*>(s.selected);
        EXPECT_TRUE(designer);
        if (!designer) return mrCancel;
        designer->edGridSizeX()->setText(QStringLiteral("24"));
        return mrOk;
    });
    EXPECT_TRUE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog,
                                       QStringLiteral("Translation Tools Options.Form Designer")));
    EXPECT_EQ(made, 1);
    o.LoadOptions();
    EXPECT_EQ(o.GridSizeX.Value(), 24);
    o.GridSizeX.SetValue(8);
    o.SaveOptions();
}

} // namespace

namespace {

TEST(PolyxIDERegisterTest, ThePersonalityComesWithTheMainFormAndGoesWithThePackage)
{
    // The unit again from the start, in a host whose main form is not there yet.
    InitPersonalityServices();
    PolyxIDERegister::finalization();
    kx::mainFormDestroyed();
    PolyxIDERegister::initialization();
    EXPECT_FALSE(PersonalityServices()->PersonalityExists(sQDKPersonality));
    kx::fireMainFormCreated();
    EXPECT_TRUE(PersonalityServices()->PersonalityExists(sQDKPersonality));
    PolyxIDERegister::finalization();
    EXPECT_FALSE(PersonalityServices()->PersonalityExists(sQDKPersonality));
    // A package loaded after the main form registers at once.
    PolyxIDERegister::initialization();
    EXPECT_TRUE(PolyxIDERegister::PersonalityAdded());
    EXPECT_TRUE(PersonalityServices()->PersonalityExists(sQDKPersonality));
}

} // namespace
