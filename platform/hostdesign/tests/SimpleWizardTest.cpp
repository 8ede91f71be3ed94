// The simple wizard framework, the platforms combo box, the search pop-up
// and the build-type list of the configuration frames.
#include "hostdesign/SimpleWizard.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/SeekwiseSearch.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// A page that records Show and Hide and refuses to be left while told.
class TRecordingPage : public TWizardFrame {
public:
    // The log is kept by reference, so pages of one wizard write into one list and their entries
    // interleave in call order. That list must outlive the page.
    TRecordingPage(IWizard* w, QWidget* parent, QString tag, QStringList& log)
        : TWizardFrame(w, parent), tag_(std::move(tag)), log_(log)
    {}
    void Show(bool back) override
    {
        TWizardFrame::Show(back);
        log_ << QStringLiteral("show %1%2").arg(tag_, back ? QStringLiteral(" back") : QString());
        // The page sets the buttons for its own place: Finish on c alone, Previous everywhere but
        // on a. The tests lean on this when they click Finish on page a and expect nothing to
        // happen.
        Wizard()->SetFinishButtonEnabled(tag_ == "c");
        Wizard()->SetPrevButtonEnabled(tag_ != "a");
    }
    bool Hide(bool back) override
    {
        // Logged before the answer is given, so a refused attempt still leaves its "hide" entry.
        log_ << QStringLiteral("hide %1%2").arg(tag_, back ? QStringLiteral(" back") : QString());
        return !refuse;
    }
    QString GetTitle() override { return "Title " + tag_; }
    bool refuse = false;

private:
    QString tag_;
    QStringList& log_;
};

class TThreePages : public TWizard {
public:
    QStringList log;
    // Filled on demand by page(): a slot stays null until the wizard has asked for that page, so a
    // script must step to a page before it touches its refuse flag.
    TRecordingPage* pages[3] = {};
    TWizardFrame* GetFirstPage() override { return page(0); }
    TWizardFrame* GetNextPage(TWizardFrame* p) override
    {
        // Stops at 2 because the last page has no successor. Asked about pages[0] it answers
        // page(1), making b on the first request; asked about c it falls through to null, which
        // means there is no next page.
        for (int i = 0; i < 2; ++i)
            if (p == pages[i]) return page(i + 1);
        return nullptr;
    }
    QString GetTitle() override { return QStringLiteral("Three"); }
    void Cancel() override { ++cancels; }
    int cancels = 0;

private:
    TRecordingPage* page(int i)
    {
        // Made once and then reused, so going back shows the same object with its refuse flag
        // intact. The tag comes from the index: 'a' + 1 gives "b".
        if (!pages[i]) pages[i] = new TRecordingPage(this, GetPageParent(), QString(QChar('a' + i)), log);
        return pages[i];
    }
};

// Queues one scripted answer for a modal dialog. The steps run on the form once it is up, and get
// null if the dialog is not a TSimpleWizardForm. The default mrOk does not make Execute succeed by
// itself: the form must also have accepted a Finish.
void scriptForm(std::function<void(TSimpleWizardForm*)> steps, TModalResult result = mrOk)
{
    kx::DialogAnswer a;
    a.result = result;
    // The steps are moved into the closure because the form appears only after this function has
    // returned.
    a.onForm = [steps = std::move(steps)](QWidget* w) { steps(dynamic_cast<TSimpleWizardForm*>(w)); };
    kx::DialogScript::push(a);
}

class SimpleWizardTest : public ::testing::Test {
protected:
    // Cleared on both sides of a test, so that an unused answer cannot drive the dialog of another
    // one. The headless case below also needs the queue to be empty.
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
};

TEST_F(SimpleWizardTest, PagesFollowEachOtherAndMayRefuseToBeLeft)
{
    IPtr<TThreePages> w(new TThreePages);
    scriptForm([&](TSimpleWizardForm* f) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Three");
        EXPECT_EQ(f->TitleLabel->text(), "Title a");
        f->NextClick();
        // Page b exists by now because the click above made it; before that click pages[1] is
        // still null.
        w->pages[1]->refuse = true;
        f->NextClick(); // refused: stays on b
        f->BackClick(); // refused as well
        w->pages[1]->refuse = false;
        f->BackClick();
        f->NextClick();
        f->NextClick();
        EXPECT_EQ(f->CurrentPage(), w->pages[2]);
        f->NextClick(); // no page after c
        f->FinishClick();
    });
    EXPECT_TRUE(w->Execute());
    // The two refused clicks show as "hide b" and "hide b back" with no "show" after them. Next on
    // page c leaves no trace: the single "hide c" belongs to Finish, which asks the page for leave
    // as well.
    EXPECT_EQ(w->log, (QStringList{"show a", "hide a", "show b", "hide b", "hide b back", "hide b back", "show a back",
                                   "hide a", "show b", "hide b", "show c", "hide c"}));
}

TEST_F(SimpleWizardTest, OnlyAnAcceptedFinishCountsAndDisabledButtonsDoNothing)
{
    IPtr<TThreePages> w(new TThreePages);
    scriptForm([&](TSimpleWizardForm* f) {
        f->FinishClick(); // disabled on page a
        EXPECT_FALSE(f->Finished());
        w->SetNextButtonEnabled(false);
        f->NextClick();
        EXPECT_EQ(f->CurrentPage(), w->pages[0]);
        w->SetDescription("d");
        w->SetHelpLink("l");
        EXPECT_EQ(f->DescriptionLabel->text(), "d");
        EXPECT_EQ(f->HelpLinkLabel->text(), "l");
    });
    // The script answers mrOk, but no Finish was accepted, so the run counts as failed.
    EXPECT_FALSE(w->Execute());
    scriptForm(
        [&](TSimpleWizardForm* f) {
            // The first run left Next disabled and the pages never enable it themselves, so these
            // clicks reach c only if a new run starts with Next enabled again.
            f->NextClick();
            f->NextClick();
            w->pages[2]->refuse = true;
            f->FinishClick();
            EXPECT_FALSE(f->Finished());
            f->CancelClick();
        },
        mrCancel);
    EXPECT_FALSE(w->Execute());
    // One call from CancelClick: neither the refused Finish nor the unfinished first run counts as
    // a cancel.
    EXPECT_EQ(w->cancels, 1);
    // Escape cancels as the button does, unless Cancel is disabled.
    scriptForm([&](TSimpleWizardForm* f) {
        w->SetCancelButtonEnabled(false);
        f->reject();
        EXPECT_EQ(w->cancels, 1);
        w->SetCancelButtonEnabled(true);
        f->reject();
    });
    EXPECT_FALSE(w->Execute());
    EXPECT_EQ(w->cancels, 2);
    // A headless run without a script ends with Cancel.
    EXPECT_FALSE(w->Execute());
}

TEST_F(SimpleWizardTest, PlatformsComboHidesItsSetAndSortsByText)
{
    kx::setKnownPlatforms(kx::standardPlatformNames());
    TPlatformsComboBox box;
    QStringList listed;
    for (int i = 0; i < box.count(); ++i) listed << box.PlatformAt(i);
    // OSX64 is in the default hidden set, which is why it is missing here and is taken out of the
    // set below.
    EXPECT_EQ(listed, (QStringList{"Win32", "Win64", "OSX32", "Linux64"}));
    box.SelectPlatform("OSX32");
    box.SetSorted(true);
    // This is a copy, so the edits take effect only through SetHiddenPlatforms. One platform goes
    // in and one comes out, which keeps the list at four entries.
    QSet<int> hidden = box.HiddenPlatforms();
    hidden.insert(peOSX32);
    hidden.remove(peOSX64);
    box.SetHiddenPlatforms(hidden);
    listed.clear();
    for (int i = 0; i < box.count(); ++i) listed << box.itemText(i);
    // The order follows the shown text, not the platform name: Linux64 was last and is now first.
    // The sorting also survives the change of the hidden set.
    EXPECT_EQ(listed, (QStringList{"Linux 64-bit", "macOS 64-bit", "Windows 32-bit", "Windows 64-bit"}));
    EXPECT_EQ(box.SelectedPlatform(), ""); // its platform went
    EXPECT_FALSE(box.SelectPlatform("Android"));
    EXPECT_TRUE(box.SelectPlatform("OSX64"));
    EXPECT_EQ(box.currentText(), "macOS 64-bit");
    EXPECT_EQ(PlatformEnumOf("Linux32"), peLinux32);
    EXPECT_EQ(PlatformEnumOf("Other"), -1);
}

class TTextItem : public TBaseSeekwiseItem {
public:
    explicit TTextItem(QString t) : t_(std::move(t)) {}
    QString GetTitle() override { return t_; }
    QString GetDescription() override { return "about " + t_; }

private:
    QString t_;
};

class TTextManager : public TBaseSeekwiseManager {
public:
    void FillItems(QList<SeekwiseItem>& items) override
    {
        // "beta" stands between the two matches on purpose: after filtering, row 1 is "alphabet",
        // which is item 2 here, so a mix-up of rows and item indexes would show.
        for (const char* t : {"alpha", "beta", "alphabet"}) items.append(SeekwiseItem(new TTextItem(t)));
    }
};

TEST_F(SimpleWizardTest, SearchPopupFiltersByTitleAndAnswersTheChosenEntries)
{
    TTextManager m;
    TPopupSearchForm form(&m);
    EXPECT_EQ(form.VisibleItems().size(), 3);
    // Matching ignores case, so "ALPHA" keeps "alpha" and "alphabet" and drops "beta".
    form.SetSearchText("ALPHA");
    ASSERT_EQ(form.VisibleItems().size(), 2);
    EXPECT_EQ(form.ResultList->item(1)->text(), "alphabet\nabout alphabet");
    // The index counts visible rows, not the manager's items.
    form.SelectItem(1);
    ASSERT_EQ(form.SelectedItems().size(), 1);
    EXPECT_EQ(form.SelectedItems()[0]->GetTitle(), "alphabet");
    form.AddItem(SeekwiseItem(new TTextItem("alpine")));
    form.SetSearchText("alp");
    // "alpha", "alphabet" and the added "alpine" match. The new search text has also dropped the
    // earlier selection.
    EXPECT_EQ(form.VisibleItems().size(), 3);
    EXPECT_TRUE(form.SelectedItems().isEmpty());
}

// ---- the build-type list -----------------------------------------------------------------

class TTwoTypes : public TBaseSignablePlatform {
public:
    TTwoTypes() : TBaseSignablePlatform("Twin", "Twin OS", "/", 1) {}

protected:
    void InitBuildTypes() override
    {
        AddBuildType("Dev", "Development", 1);
        AddBuildType("Rel", "Release", 2);
    }
};

TEST_F(SimpleWizardTest, BuildTypesOfSignablePlatformsFillTheComboWithTheirFrames)
{
    kx::setKnownPlatforms(kx::standardPlatformNames());
    PlatformManager().Add(IPtr<IOTAPlatform>(new TTwoTypes));
    // Static because the registry is given its address and hands that same pointer back below; it
    // has to stay valid until it is unregistered.
    static const TPlatformConfigFrameClass frame{"TDevFrame",
                                                 [](TComponent* o) { return new TBasePlatformConfigFrame(o); }};
    RegisterPlatformConfigurationFrame("Twin", "Dev", &frame);
    QComboBox combo;
    // Of the three names just Twin yields rows, one for each of its build types, so row 0 is
    // Twin's first type although Win32 stands before it.
    DoPopulatePlatformConfigurationsComboBox(&combo, {"Win32", "Twin", "Nowhere"});
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Twin OS - Development");
    EXPECT_EQ(PlatformConfigurationFrameOf(&combo, 0), &frame);
    // Row 1 is the Release type, which has no frame registered, and row 2 lies past the end. Both
    // answer null, so a caller cannot tell the two cases apart.
    EXPECT_EQ(PlatformConfigurationFrameOf(&combo, 1), nullptr);
    EXPECT_EQ(PlatformConfigurationFrameOf(&combo, 2), nullptr);
    // A frame owns its controls.
    QPointer<QWidget> control;
    {
        TBasePlatformConfigFrame f;
        // The QPointer turns null when the widget is destroyed, which makes the frame's ownership
        // visible after the block. The second call must return the same control, not make another.
        control = f.Control();
        EXPECT_EQ(f.Control(), control.data());
    }
    EXPECT_FALSE(control);
    // The frame registry and the platform manager outlive the test, so both entries are taken back
    // here.
    UnregisterPlatformConfigurationFrame("Twin", "Dev");
    PlatformManager().Remove("Twin");
}

} // namespace
