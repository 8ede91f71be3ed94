// The binding wizard's plug-in registry and run: factories listed in the
// order registered and gone with their handle; a run that is cancelled
// makes nothing; Finish is refused while the page is incomplete or does
// not validate, and a finished run answers the manager's scope; the
// designer's verbs start it while a factory is registered.
#include "hostbindingdesign/BindScopeWizard.h"

#include "hostdesign/DataModuleDesigner.h"
#include "hostdesign/PropertyEditors.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using namespace hostbindingdesign;

namespace {

struct Log {
    bool Complete = false, Valid = true;
    int Scopes = 0, Validations = 0;
};

// A page with one line edit: it is complete while the edit holds text, and valid as the Log says.
class TTestFrame : public TWizardFrame {
public:
    TTestFrame(TComponent* Owner, IPtr<IDesigner> Designer, Log& L) : TWizardFrame(Owner, std::move(Designer)), log(L)
    {}
    QWidget* Frame() override { return page.get(); }
    void CreateFrame(const std::function<void(QWidget*)>& Init) override
    {
        // A second call keeps the page that is there, as the interface asks.
        if (page) return;
        page = std::make_unique<QWidget>();
        auto* edit = new QLineEdit(page.get());
        edit->setObjectName(QStringLiteral("Answer"));
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& t) {
            // Set before Changed(), because the wizard reads IsComplete again from within that
            // call.
            log.Complete = !t.isEmpty();
            Changed();
        });
        if (Init) Init(page.get());
    }
    bool Validate() override
    {
        ++log.Validations;
        return log.Valid;
    }
    bool IsComplete() override { return log.Complete; }
    bool GetInfo(QString&) override { return false; }
    // Owned here although the page is a child of the wizard's form during a run; the wizard
    // unparents it afterwards, or both would delete it.
    std::unique_ptr<QWidget> page;
    Log& log;
};

class TTestManager : public TNewBindScopeManager {
public:
    TTestManager(TComponent* Owner, Log& L) : owner(Owner), log(L) {}
    TDataSet* GetDataSet() override { return nullptr; }
    // Made on first use and kept, so the wizard gets the same frame each time it asks during a
    // run.
    TWizardFrame* GetWizardFrame() override
    {
        if (!frame) frame = CreateWizardFrame(owner);
        return frame.get();
    }
    std::unique_ptr<TWizardFrame> CreateWizardFrame(TComponent* Owner) override
    {
        return std::make_unique<TTestFrame>(Owner, IPtr<IDesigner>(), log);
    }
    TComponent* CreateScope() override
    {
        ++log.Scopes;
        // The owner given to the wizard owns the scope, which is how the tests find it again.
        return new TComponent(owner);
    }
    std::unique_ptr<TWizardFrame> frame;
    TComponent* owner;
    Log& log;
};

// Always enabled, and creatable by the base class's default, so the designer's verbs do not filter
// it out.
class TTestFactory : public TBindScopeFactory {
public:
    TTestFactory(IPtr<IDesigner> D, QString Name, Log* L)
        : TBindScopeFactory(std::move(D)), name(std::move(Name)), log(L)
    {}
    bool Enabled() override { return true; }
    QString DisplayName() override { return name; }
    QString ScopeClassName() override { return QStringLiteral("TComponent"); }
    std::unique_ptr<TNewBindScopeManager> CreateManager(TComponent* Owner) override
    {
        return std::make_unique<TTestManager>(Owner, *log);
    }
    QString name;
    Log* log;
};

// Scripts one dialog: types Text into the page's edit, then presses Button. A null Text leaves the
// page untouched. The result is mrCancel, so a run whose Finish is refused is expected to come
// back as cancelled.
kx::DialogAnswer answer(const QString& Text, const char* Button)
{
    kx::DialogAnswer a;
    a.onForm = [Text](QWidget* Form) {
        if (!Text.isNull()) Form->findChild<QLineEdit*>(QStringLiteral("Answer"))->setText(Text);
    };
    a.press = {QString::fromLatin1(Button)};
    a.result = mrCancel;
    return a;
}

} // namespace

TEST(BindScopeWizard, FactoriesAreListedWhileRegistered)
{
    // Declared before the handles, so it outlives the factories that point to it.
    Log log;
    // Optional, so that the registration can be dropped in the middle of the test.
    std::optional<kx::RegistrationHandle> first(RegisterControlFrameFactory([&log](IPtr<IDesigner> D) {
        return std::make_unique<TTestFactory>(std::move(D), QStringLiteral("One"), &log);
    }));
    kx::RegistrationHandle second = RegisterControlFrameFactory([&log](IPtr<IDesigner> D) {
        return std::make_unique<TTestFactory>(std::move(D), QStringLiteral("Two"), &log);
    });
    // Expects exactly two, so no registration from another test may still be held.
    auto listed = ControlFrameFactories({});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->DisplayName(), QStringLiteral("One"));
    EXPECT_EQ(listed[1]->DisplayName(), QStringLiteral("Two"));
    EXPECT_TRUE(listed[0]->CanCreate());
    EXPECT_FALSE(listed[0]->CanEdit());
    EXPECT_FALSE(listed[0]->Editor());
    // Dropping the first handle must take out its own entry and leave the second.
    first.reset();
    listed = ControlFrameFactories({});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->DisplayName(), QStringLiteral("Two"));
}

TEST(BindScopeWizard, FinishNeedsACompleteValidPage)
{
    kx::DialogScript::clear();
    TComponent owner;
    Log log;
    TTestFactory factory({}, QStringLiteral("Test"), &log);

    kx::DialogScript::push(answer(QString(), "Finish")); // incomplete: Finish is disabled
    EXPECT_EQ(RunNewBindScopeWizard(factory, &owner), nullptr);
    // Hide asks IsComplete first, so an incomplete page is not validated at all.
    EXPECT_EQ(log.Validations, 0);

    log.Valid = false;
    // Typing "x" makes the page complete and enables Finish; Hide then calls Validate, which
    // counts 1 and refuses, and no scope is made.
    kx::DialogScript::push(answer(QStringLiteral("x"), "Finish")); // complete, not valid
    EXPECT_EQ(RunNewBindScopeWizard(factory, &owner), nullptr);
    EXPECT_EQ(log.Validations, 1);
    EXPECT_EQ(log.Scopes, 0);

    log.Valid = true;
    // The run before left this true. Reset, so that the typed text has to make the page complete
    // again.
    log.Complete = false;
    kx::DialogScript::push(answer(QStringLiteral("x"), "Finish"));
    TComponent* scope = RunNewBindScopeWizard(factory, &owner);
    ASSERT_TRUE(scope);
    // Owner was passed from the run through CreateManager to CreateScope.
    EXPECT_EQ(scope->Owner(), &owner);
    EXPECT_EQ(log.Scopes, 1);
    kx::DialogScript::clear();
}

// The designer's verbs start the wizard: a data module's selection offers
// one verb per registered kind of scope while a factory is registered; the
// verb runs the wizard over that kind, puts the scope on the designed root
// and selects it.
TEST(BindScopeWizard, TheDesignersVerbsRunTheWizardWhileAFactoryIsRegistered)
{
    kx::DialogScript::clear();
    kx::RegistrationHandle modules = kx::installDataModuleDesigner();
    TDataModule module;
    IPtr<IDesigner> designer(new TRootDesigner(&module));
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(&module);
    // Fetches the editors anew on each call, so the captions reflect what is registered at that
    // moment.
    const auto verbs = [&] {
        QStringList captions;
        for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(selection, designer))
            for (int i = 0; i < e->GetVerbCount(); ++i) captions << e->GetVerb(i);
        return captions;
    };
    // Without a factory the selection editor itself is not registered; the check after the reset
    // below expects the same state again.
    EXPECT_FALSE(verbs().join(u'|').contains(QStringLiteral("New Bind Source")));
    Log log;
    std::optional<kx::RegistrationHandle> factory(RegisterControlFrameFactory([&log](IPtr<IDesigner> D) {
        return std::make_unique<TTestFactory>(std::move(D), QStringLiteral("One"), &log);
    }));
    ASSERT_EQ(verbs().filter(QStringLiteral("New Bind Source")),
              QStringList{QStringLiteral("New Bind Source (One)...")});

    kx::DialogScript::push(answer(QStringLiteral("x"), "Finish"));
    // Finds the verb by its caption, since other selection editors may offer verbs at the same
    // index.
    for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(selection, designer))
        for (int i = 0; i < e->GetVerbCount(); ++i)
            if (e->GetVerb(i) == QStringLiteral("New Bind Source (One)...")) e->ExecuteVerb(i, selection);
    EXPECT_EQ(log.Scopes, 1);
    // The verb passes the designed root as owner, so the scope is the module's one component, and
    // the selection must hold just that.
    ASSERT_EQ(module.ComponentCount(), 1);
    IPtr<IDesignerSelections> selected(new TDesignerSelections);
    designer->GetSelections(selected);
    EXPECT_TRUE(selected->GetCount() == 1 && selected->Get(0) == module.Components(0));
    EXPECT_TRUE(designer->IsModified());

    // This was the only handle, so its share in the verbs was the last.
    factory.reset();
    EXPECT_FALSE(verbs().join(u'|').contains(QStringLiteral("New Bind Source")))
        << "the verbs go with the last factory";
    kx::DialogScript::clear();
}
