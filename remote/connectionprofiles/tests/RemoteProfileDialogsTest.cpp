// The new-profile wizard hook and the select-profile dialog: the entries,
// "Add New..." through the wizard, the remembered index and the OK button.
#include "ProfileTestSupport.h"

#include "../SelectRemoteProfileDialog.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// What a wizard answers.
class WizardInfo : public TInterfacedObject, public IRemoteProfileWizardInfo {
public:
    KX_INTERFACES(IRemoteProfileWizardInfo)
    WizardInfo(QString name, QString platform, bool isDefault)
        : name_(std::move(name)), platform_(std::move(platform)), default_(isDefault)
    {}
    QString GetName() override { return name_; }
    QString GetPlatformName() override { return platform_; }
    // Host and port are fixed, so a test can recognise a profile that was filled from the wizard's
    // answers.
    QString GetHostName() override { return QStringLiteral("wiz.example"); }
    int GetPortNumber() override { return 64300; }
    TOTARemoteProfileCredential GetCredential() override { return {QStringLiteral("pw"), true, false}; }
    QString GetSystemRoot() override { return QStringLiteral("/sys/root"); }
    TOTARemoteProfilePathArray GetPaths() override { return {}; }
    // These setters ignore their values; apart from the default flag, the answers stay as the
    // constructor got them.
    void SetName(const QString&) override {}
    void SetPlatformName(const QString&) override {}
    void SetHostName(const QString&) override {}
    void SetPortNumber(int) override {}
    void SetCredential(const TOTARemoteProfileCredential&) override {}
    void SetSystemRoot(const QString&) override {}
    void SetPaths(const TOTARemoteProfilePathArray&) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    TOTASDKInfoArray GetSDKs(const QString&, QString&) override { return {}; }
    QString GetDeveloperTeamID(const QString&, QString&) override { return {}; }
    TProvisionProfileInfoArray GetProvisionProfiles(const QString&, int, QString&) override { return {}; }
    bool GetIsDefault() override { return default_; }
    void SetIsDefault(bool v) override { default_ = v; }
    bool GetPlatformRestricted() override { return false; }
    IPtr<IRemoteProfileManager> GetMgr() override { return {}; }

private:
    QString name_, platform_;
    bool default_;
};

// Fixture with a scripted wizard: answers_ holds what the next runs return, calls_ what each run
// was asked.
class DialogsTest : public ProfileTest {
protected:
    void TearDown() override
    {
        // The hook is a global that captures this fixture. Left in place it would point to a
        // destroyed object, and the check that nothing happens without a hook would no longer
        // hold.
        ExecuteRemoteProfileWizardFunc = nullptr;
        ProfileTest::TearDown();
    }
    // Installs a wizard hook that records its arguments and answers the
    // next entry of `answers` (null: cancelled).
    void hook(QList<IPtr<IRemoteProfileWizardInfo>> answers)
    {
        answers_ = std::move(answers);
        ExecuteRemoteProfileWizardFunc = [this](const IPtr<IRemoteProfileManager>& mgr, const QString& platform,
                                                bool restrict) {
            // An entry reads "mgr|Linux64|1": whether a manager was passed, the platform, and the
            // restriction as 0 or 1. It is written for cancelled runs too.
            calls_ << QStringLiteral("%1|%2|%3").arg(mgr ? "mgr" : "-", platform).arg(restrict);
            // Answers are used up from the front, and once the list is empty every further run
            // counts as cancelled.
            return answers_.isEmpty() ? IPtr<IRemoteProfileWizardInfo>() : answers_.takeFirst();
        };
    }
    static IPtr<IRemoteProfileWizardInfo> info(const QString& name, const QString& platform, bool isDefault = false)
    {
        return IPtr<IRemoteProfileWizardInfo>(new WizardInfo(name, platform, isDefault));
    }
    QList<IPtr<IRemoteProfileWizardInfo>> answers_;
    QStringList calls_;
};

TEST_F(DialogsTest, NewProfileWizardAddsAndSaves)
{
    TRemoteProfileManager* mgr = RemoteProfileMgr();
    // Without the hook: nothing.
    EXPECT_FALSE(mgr->ExecuteNewProfileWizard("Linux64", true));
    // Three runs in order: a default profile, a cancel, and a profile that does not ask to be the
    // default.
    hook({info("first", "Linux64", true), {}, info("second", "Linux64", false)});
    const OTAProfile first = mgr->ExecuteNewProfileWizard("Linux64", true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetHostName(), "wiz.example");
    EXPECT_EQ(first->GetPortNumber(), 64300);
    EXPECT_EQ(mgr->GetDefaultForPlatform("Linux64"), first);
    // Saved to the store at once: a new service over the store sees it.
    {
        // A second manager reads the same store, so it can find "first" only if the wizard's
        // result has already been written there.
        IPtr<TRemoteProfileManager> again(new TRemoteProfileManager(AppIniFile()));
        ASSERT_TRUE(again->GetProfile(QStringLiteral("first")));
    }
    // The restriction holds only with a platform; a cancel adds nothing.
    EXPECT_FALSE(mgr->ExecuteNewProfileWizard("", true));
    const OTAProfile second = mgr->ExecuteNewProfileWizard("Linux64", false);
    ASSERT_TRUE(second);
    // The second answer has its default flag off, so the first profile stays the platform's
    // default.
    EXPECT_EQ(mgr->GetDefaultForPlatform("Linux64"), first);
    // The middle run asked for a restriction with an empty platform, and the wizard received 0
    // instead of 1.
    EXPECT_EQ(calls_, QStringList({"mgr|Linux64|1", "mgr||0", "mgr|Linux64|0"}));
    EXPECT_EQ(names(*mgr, "Linux64"), QStringList({"first", "second"}));
}

// Runs the dialog for a platform; `person` acts on it before it closes
// with `result`.  Answers the chosen profile.
OTAProfile runDialog(const QString& platform, TModalResult result,
                     std::function<void(RemoteProfileManager::TSelectRemoteProfileDialog*)> person)
{
    // The answer has to be queued before the dialog is shown. The cast of the form is unchecked,
    // so the next form to open must be the select dialog.
    kx::DialogAnswer a;
    a.result = result;
    a.onForm = [person](QWidget* w) { person(static_cast<RemoteProfileManager::TSelectRemoteProfileDialog*>(w)); };
    kx::DialogScript::push(a);
    return RemoteProfileMgr()->ShowSelectProfileDialog(platform);
}

QStringList entries(QComboBox* box)
{
    QStringList r;
    for (int i = 0; i < box->count(); ++i) r << box->itemText(i);
    return r;
}

TEST_F(DialogsTest, SelectDialogListsProfilesAndChoosesOne)
{
    TRemoteProfileManager* mgr = RemoteProfileMgr();
    add(*mgr, "alpha", "Linux64", false, "a.example", 1001);
    add(*mgr, "beta", "Linux64", false, "b.example", 1002);
    // Belongs to another platform and so must be missing from the entries listed below.
    add(*mgr, "other", "Win64");
    const OTAProfile chosen = runDialog("Linux64", mrOk, [](auto* d) {
        EXPECT_EQ(
            d->windowTitle(),
            QStringLiteral("Select Connection Profile for the '%1' Platform").arg(GetPlatformDisplayName("Linux64")));
        EXPECT_EQ(entries(d->cbRemote), QStringList({"alpha, (Host: 'a.example', Port Number: '1001')",
                                                     "beta, (Host: 'b.example', Port Number: '1002')", "Add New..."}));
        // Nothing is chosen at first, although there are profiles to choose from, and OK stays
        // disabled until an entry is picked.
        EXPECT_EQ(d->cbRemote->currentIndex(), -1);
        EXPECT_FALSE(d->okButton->isEnabled());
        d->cbRemote->setCurrentIndex(1);
        EXPECT_TRUE(d->okButton->isEnabled());
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), "beta");
    // Asked of the class after the dialog has closed: the position of "beta", the second entry.
    EXPECT_EQ(RemoteProfileManager::TSelectRemoteProfileDialog::RememberedIndex(), 1);
    // Cancel answers nil whatever was chosen.
    EXPECT_FALSE(runDialog("Linux64", mrCancel, [](auto* d) { d->cbRemote->setCurrentIndex(0); }));
}

TEST_F(DialogsTest, AddNewRunsTheWizardAndCancelPutsTheSelectionBack)
{
    TRemoteProfileManager* mgr = RemoteProfileMgr();
    // No profiles: only "Add New...", OK disabled.
    runDialog("Linux64", mrCancel, [](auto* d) {
        EXPECT_EQ(entries(d->cbRemote), QStringList({"Add New..."}));
        EXPECT_FALSE(d->okButton->isEnabled());
    });
    add(*mgr, "alpha", "Linux64");
    add(*mgr, "beta", "Linux64");
    // The first run of the wizard is cancelled, the second one answers "gamma".
    hook({{}, info("gamma", "Linux64")});
    const OTAProfile chosen = runDialog("Linux64", mrOk, [](auto* d) {
        // Gives the dialog an entry to return to; without it the cancelled wizard would have no
        // earlier choice to restore.
        d->cbRemote->setCurrentIndex(0);
        // Cancelled wizard: back to the previous entry.
        d->cbRemote->setCurrentIndex(d->cbRemote->count() - 1);
        EXPECT_EQ(d->cbRemote->currentIndex(), 0);
        EXPECT_TRUE(d->okButton->isEnabled());
        // The wizard makes "gamma", which is listed and chosen.
        d->cbRemote->setCurrentIndex(d->cbRemote->count() - 1);
        // Two profiles and "Add New..." make three entries, and "gamma" makes four. It goes in
        // after the other profiles at index 2, which leaves "Add New..." last at index 3.
        EXPECT_EQ(d->cbRemote->count(), 4);
        EXPECT_EQ(d->cbRemote->currentIndex(), 2);
        EXPECT_TRUE(d->cbRemote->currentText().startsWith("gamma, "));
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetName(), "gamma");
    // Choosing "Add New..." ran the wizard once each time, restricted to the dialog's platform.
    // Putting the selection back after the cancel did not start it again.
    EXPECT_EQ(calls_, QStringList({"mgr|Linux64|1", "mgr|Linux64|1"}));
    EXPECT_TRUE(mgr->GetProfile(QStringLiteral("gamma")));
}

} // namespace
