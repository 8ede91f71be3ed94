// The translation tools' pages in the IDE's environment options dialog:
// listed under their captions through their add-ins, showing the tabs of
// the stand-alone options dialog, OK storing each page's part (the
// repository name without opening it) and Cancel keeping everything.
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

template <class T>
T* pageOf(const kx::OptionsDialogState& s)
{
    for (TPropertySheet* p : s.pages)
        if (auto* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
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
        auto* main = pageOf<TPolyxMainOptionPage>(s);
        auto* repository = pageOf<TPolyxRepositoryOptionPage>(s);
        auto* color = pageOf<TPolyxColorOptionPage>(s);
        auto* font = pageOf<TPolyxFontOptionPage>(s);
        auto* designer = pageOf<TPolyxFormDesignerOptionPage>(s);
        EXPECT_TRUE(main && repository && color && font && designer);
        if (!(main && repository && color && font && designer)) return mrCancel;
        EXPECT_EQ(s.selected, color);
        for (const char* caption : {"Translation Tools Options", "Translation Tools Options.Repository",
                                    "Translation Tools Options.Color", "Translation Tools Options.Font",
                                    "Translation Tools Options.Form Designer"})
            EXPECT_TRUE(s.pagePaths.contains(QString::fromLatin1(caption))) << caption;
        EXPECT_EQ(color->Caption(), QStringLiteral("Translation Tools Options.Color"));
        EXPECT_EQ(designer->Caption(), QStringLiteral("Translation Tools Options.Form Designer"));
        EXPECT_EQ(font->HelpContext(), 7313);
        // One stand-alone dialog behind all pages: its tabs are the pages.
        EXPECT_EQ(main->Form(), color->Form());
        EXPECT_EQ(main->Page(), main->Form()->tsPreferences);
        EXPECT_EQ(repository->Page(), main->Form()->tsRepository);
        EXPECT_EQ(font->Page(), main->Form()->tsFont);
        EXPECT_EQ(color->Form()->lbElements->currentRow(), 0); // shown: the first element
        EXPECT_EQ(designer->Page()->minimumWidth(), 330);
        return mrCancel;
    });
    EXPECT_FALSE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QStringLiteral("translation tools options.color")));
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
    const TColor before = PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->GetColor(iclEditBackgroundColor);
    const TColor picked = before == clRed ? clBlue : clRed;

    for (const TModalResult result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
            TfrmPolyxExtOptionPage* f = pageOf<TPolyxMainOptionPage>(s)->Form();
            f->cbHideEmptyItems->click();
            f->cmbRepositoryFilename->setCurrentText(otherRepository);
            f->lbElements->setCurrentRow(0);
            f->PaletteClick(picked == clRed ? 9 : 12);
            pageOf<TPolyxFormDesignerOptionPage>(s)->edGridSizeX()->setText(QStringLiteral("16"));
            return result;
        });
        EXPECT_EQ(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QStringLiteral("Translation Tools Options")), result == mrOk);
        const TColor now = PolyxColorSchemes->GetColorScheme(PolyxColorSchemes->Selected)->GetColor(iclEditBackgroundColor);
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
