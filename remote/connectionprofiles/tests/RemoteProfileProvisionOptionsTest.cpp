// The Provisioning page over configuration frames of test platforms: the
// build-type list, frames made once per class, the blocking check, and the
// writes on OK.
#include "ProfileTestSupport.h"

#include "../RemoteProfileProvisionOptions.h"

#include "hostcore/HostExceptions.h"
#include "hostdesign/IDERegistry.h"

#include <QComboBox>
#include <QLabel>

namespace {

// What the frames did, in order ("load Cert", "update Cert", "write Cert").
QStringList& frameLog()
{
    // One list serves every test in the process, so SetUp clears it; without that, entries from an
    // earlier test would show up in the exact comparisons.
    static QStringList log;
    return log;
}

// A frame whose validity the test sets; it keeps one value.
class TFakeFrame : public TBasePlatformConfigFrame {
public:
    using TBasePlatformConfigFrame::TBasePlatformConfigFrame;
    QString Tag;
    bool Valid = true;
    QString Value;
    // A non-empty list is how a frame reports itself incomplete: with Valid false, changing the
    // build type and pressing OK are both refused.
    QStringList GetValidateProperties() override { return Valid ? QStringList() : QStringList{"Field"}; }
    // The value goes into the entry, so a frame nobody filled in logs "write Cert=" with nothing
    // after the sign.
    void WriteEnvOptions() override { frameLog() << "write " + Tag + "=" + Value; }
    void LoadEnvOptions() override { frameLog() << "load " + Tag; }
    void UpdateControls() override { frameLog() << "update " + Tag; }
};

// The page passes the owner, and nothing here deletes the frame. The help number differs per
// class, so a test can tell that the page took over the current frame's context.
TBasePlatformConfigFrame* makeFrame(TComponent* owner, const QString& tag, int help)
{
    auto* f = new TFakeFrame(owner);
    f->Tag = tag;
    f->HelpContext = help;
    return f;
}

// Registration takes the address of these constants, so they must outlive it. Two build types
// registered with the same address share one frame on the page.
const TPlatformConfigFrameClass kCertFrame{"TCertFrame", [](TComponent* o) { return makeFrame(o, "Cert", 501); }};
const TPlatformConfigFrameClass kStoreFrame{"TStoreFrame", [](TComponent* o) { return makeFrame(o, "Store", 502); }};

class TSigner : public TBaseSignablePlatform {
public:
    TSigner(const QString& name, const QString& display) : TBaseSignablePlatform(name, display, "/", 3) {}

protected:
    void InitBuildTypes() override
    {
        // The order here is the order in the combo box: indexes 0 to 2 for Signer A and 3 to 5 for
        // Signer B.
        AddBuildType("Debug", "Development", 1);
        AddBuildType("Plain", "No Signing", 2);
        AddBuildType("Store", "App Store", 3);
    }
};

class ProvisionPageTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        frameLog().clear();
        // Platforms and frame classes have to be registered before make(), because the page's
        // constructor already fills the list and creates the first frame.
        PlatformManager().Add(IPtr<IOTAPlatform>(new TSigner("SignerA", "Signer A")));
        PlatformManager().Add(IPtr<IOTAPlatform>(new TSigner("SignerB", "Signer B")));
        // Both Debug types get the same frame class. Plain gets none, and Store has one for
        // SignerA only.
        for (const QString p : {"SignerA", "SignerB"}) RegisterPlatformConfigurationFrame(p, "Debug", &kCertFrame);
        RegisterPlatformConfigurationFrame("SignerA", "Store", &kStoreFrame);
        RemoteProfileProvisionOptions::initialization();
    }
    void TearDown() override
    {
        // The page goes first, while the platforms and frame classes it was built from are still
        // registered; left to the fixture's destructor, it would outlive them.
        page_.reset();
        // The dialog test's runner captures a local variable by reference, and that variable is
        // gone by now.
        kx::setOptionsDialogRunner(nullptr);
        RemoteProfileProvisionOptions::finalization();
        for (const QString p : {"SignerA", "SignerB"}) {
            UnregisterPlatformConfigurationFrame(p, "Debug");
            UnregisterPlatformConfigurationFrame(p, "Store");
            PlatformManager().Remove(p);
        }
        ProfileTest::TearDown();
    }
    TProvisionPage& make()
    {
        page_ = std::make_unique<TProvisionPage>(nullptr);
        return *page_;
    }
    static TFakeFrame* editing(TProvisionPage& p) { return dynamic_cast<TFakeFrame*>(p.EditingFrame()); }
    static void choose(TProvisionPage& p, int index)
    {
        // The handler is called by hand after the index is set, as it acts on the index the combo
        // box already shows.
        p.cbPlatformConfigurations->setCurrentIndex(index);
        p.cbPlatformConfigurationsChange();
    }
    static bool asked_contains(const QString& text)
    {
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.text.contains(text)) return true;
        return false;
    }
    std::unique_ptr<TProvisionPage> page_;
};

TEST_F(ProvisionPageTest, TheBuildTypesOfAllSignablePlatformsAreListedAndTheFirstFrameIsMade)
{
    TProvisionPage& p = make();
    QStringList items;
    for (int i = 0; i < p.cbPlatformConfigurations->count(); ++i) items << p.cbPlatformConfigurations->itemText(i);
    EXPECT_EQ(items, (QStringList{"Signer A - Development", "Signer A - No Signing", "Signer A - App Store",
                                  "Signer B - Development", "Signer B - No Signing", "Signer B - App Store"}));
    EXPECT_EQ(p.cbPlatformConfigurations->currentIndex(), 0);
    ASSERT_TRUE(editing(p));
    EXPECT_EQ(editing(p)->Tag, "Cert");
    // Loading comes before updating, and both happen while the page is constructed.
    EXPECT_EQ(frameLog(), (QStringList{"load Cert", "update Cert"}));
    EXPECT_EQ(p.HelpContext(), 501);
    // Being constructed with a frame does not count as shown; that takes PageShown().
    EXPECT_FALSE(p.PageWasShown());
    EXPECT_TRUE(p.lNoExtraInfoNeeded->isHidden());
}

TEST_F(ProvisionPageTest, FramesAreMadeOncePerClassAndKeepTheirValues)
{
    TProvisionPage& p = make();
    editing(p)->Value = "entered";
    choose(p, 1); // no frame
    EXPECT_FALSE(p.EditingFrame());
    EXPECT_FALSE(p.lNoExtraInfoNeeded->isHidden());
    // The frame is only hidden and stays in Frames(), which is what lets its value survive.
    EXPECT_TRUE(p.Frames().value(0)->Control()->isHidden());
    choose(p, 2);
    EXPECT_EQ(editing(p)->Tag, "Store");
    EXPECT_TRUE(p.lNoExtraInfoNeeded->isHidden());
    // Signer B's Debug has the same frame class: the same frame.
    choose(p, 3);
    EXPECT_EQ(editing(p)->Value, "entered");
    EXPECT_FALSE(editing(p)->Control()->isHidden());
    choose(p, 0);
    EXPECT_EQ(p.Frames().size(), 2);
    // After the choices 1, 2, 3 and 0 each class was loaded once. A second load on returning could
    // overwrite what the user had entered.
    EXPECT_EQ(frameLog(), (QStringList{"load Cert", "update Cert", "load Store", "update Store"}));
}

TEST_F(ProvisionPageTest, AnInvalidFrameKeepsItsBuildType)
{
    TProvisionPage& p = make();
    editing(p)->Valid = false;
    // The index is set without choose(), so that only the handler runs inside the try block. At
    // that moment the combo box shows 2 while the page still holds 0.
    p.cbPlatformConfigurations->setCurrentIndex(2);
    try {
        p.cbPlatformConfigurationsChange();
        FAIL() << "no error";
    } catch (const ENonAIRException& e) {
        // The message names the build type being left, index 0, not the one just picked.
        EXPECT_EQ(e.Message(), "There are some missing or erroneous fields in the Provisioning page, in the "
                               "'Signer A - Development' build type.\r\nPlease enter the required data before you "
                               "continue.");
    }
    EXPECT_EQ(p.cbPlatformConfigurations->currentIndex(), 0);
    EXPECT_EQ(p.ComboIndex(), 0);
    EXPECT_EQ(editing(p)->Tag, "Cert");
    // The check runs before the new frame is made, so no Store frame exists after the refusal.
    EXPECT_EQ(p.Frames().size(), 1);
    EXPECT_THROW(p.ValidateProperties(), ENonAIRException);
    editing(p)->Valid = true;
    EXPECT_TRUE(p.ValidateProperties());
}

TEST_F(ProvisionPageTest, APageNeverShownNeitherValidatesNorWrites)
{
    TProvisionPage& p = make();
    editing(p)->Valid = false;
    // This drops the entries from construction, so an empty log below proves that nothing was
    // written.
    frameLog().clear();
    EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetClose, 1), 0);
    EXPECT_TRUE(frameLog().isEmpty());
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(ProvisionPageTest, OKWritesEveryFrameInChildOrderAndAnInvalidFrameBlocksIt)
{
    TProvisionPage& p = make();
    choose(p, 2);
    choose(p, 0);
    p.PageShown();
    // Going back to index 0 logs nothing, which would leave "update Store" last; this entry
    // therefore comes from PageShown().
    EXPECT_EQ(frameLog().last(), "update Cert");
    editing(p)->Valid = false;
    frameLog().clear();
    // A result of 1 refuses OK. Here the text reaches the user as a dialog, whereas
    // ValidateProperties() throws it.
    EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetValidate, 0), 1);
    EXPECT_TRUE(asked_contains("Please enter the required data before you continue."));
    editing(p)->Valid = true;
    EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetClose, 0), 0); // Cancel
    EXPECT_TRUE(frameLog().isEmpty());
    EXPECT_EQ(p.PropertySheetBroadcast(cmPropertySheetClose, 1), 0);
    // The hidden Store frame is written too, not just the one being edited.
    EXPECT_EQ(frameLog(), (QStringList{"write Cert=", "write Store="}));
}

TEST_F(ProvisionPageTest, TheOptionsDialogShowsThePageAndWritesOnOK)
{
    int refused = 0;
    // The runner plays the user and is called once per attempt. The first OK is refused because
    // the frame is invalid, so it runs again with a higher attempt number.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        auto* page = dynamic_cast<TProvisionPage*>(s.selected);
        EXPECT_TRUE(page);
        // EXPECT_TRUE does not stop the lambda, so this return prevents a null dereference below.
        if (!page) return mrCancel;
        auto* frame = dynamic_cast<TFakeFrame*>(page->EditingFrame());
        if (s.attempts == 1) {
            frame->Valid = false; // OK is refused once
            frame->Value = "v1";
        } else {
            ++refused;
            frame->Valid = true;
        }
        return mrOk;
    });
    EXPECT_TRUE(EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, "Deployment.Provisioning"));
    EXPECT_EQ(refused, 1);
    // Two presses of OK give one write, and "v1" from the first attempt is still in the frame.
    EXPECT_EQ(frameLog().filter("write"), QStringList{"write Cert=v1"});
}

} // namespace
