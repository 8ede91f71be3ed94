// The host's data-binding wizard (BindScopeWizard.h).
#include "hostbindingdesign/BindScopeWizard.h"

#include "hostdesign/DataModuleDesigner.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/SimpleWizard.h"
#include "loom/Classes.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

namespace hostbindingdesign {

// Keeps the registered factory classes in one locked list and runs the wizard over a factory made
// from it. The same list feeds the designer's verbs: a verb makes the factories anew, picks one by
// index and hands it to RunNewBindScopeWizard with the designed root as owner. The run wraps the
// plug-in's page in a simple-wizard page, whose buttons follow the plug-in's answers through
// OnChange, and asks the manager for the scope only after the wizard finished.
TWizardFrame::TWizardFrame(TComponent* Owner, IPtr<IDesigner> Designer) : FOwner(Owner), FDesigner(std::move(Designer))
{}
TWizardFrame::~TWizardFrame() = default;
TNewBindScopeManager::~TNewBindScopeManager() = default;
TBindScopeFactory::~TBindScopeFactory() = default;

namespace {

// The Id lets a handle find its own entry again, since two std::function objects cannot be
// compared.
struct FactoryEntry {
    int Id;
    TBindScopeFactoryClass Make;
};
std::mutex gLock;
// Callers hold gLock for as long as they use the reference.
QList<FactoryEntry>& factories()
{
    // Lives as long as the process: registration handles may outlive statics.
    static auto* l = new QList<FactoryEntry>;
    return *l;
}

// The simple wizard's page that holds a plug-in's page.
class TBindScopePage : public ::TWizardFrame {
public:
    TBindScopePage(IWizard* Wizard, QWidget* Parent, hostbindingdesign::TWizardFrame* Frame)
        : ::TWizardFrame(Wizard, Parent), frame_(Frame)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // addWidget makes the plug-in's page a child of this one, so it has to be unparented
        // before the wizard's form goes.
        if (QWidget* page = Frame->Frame()) layout->addWidget(page);
        Frame->OnChange = [this] { update(); };
    }
    // The callback captures this, so it must not outlast the page. The frame is still used here
    // and therefore has to outlive the page.
    ~TBindScopePage() override { frame_->OnChange = nullptr; }
    void Show(bool GoingBack) override
    {
        ::TWizardFrame::Show(GoingBack);
        update();
    }
    // Going back is not checked. Going forward, Validate runs only once the page is complete.
    bool Hide(bool GoingBack) override { return GoingBack || (frame_->IsComplete() && frame_->Validate()); }
    void update()
    {
        // There is a single page, so Next stays off. Finish follows IsComplete alone; Validate
        // waits until Hide.
        Wizard()->SetNextButtonEnabled(false);
        Wizard()->SetFinishButtonEnabled(frame_->IsComplete());
        QString info;
        Wizard()->SetDescription(frame_->GetInfo(info) ? info : QString());
    }

private:
    hostbindingdesign::TWizardFrame* frame_;
};

class TBindScopeWizard : public TWizard {
public:
    explicit TBindScopeWizard(QString Title) : title_(std::move(Title)) {}
    ::TWizardFrame* GetFirstPage() override { return page_; }
    QString GetTitle() override { return title_; }
    // Set after construction because the page's own constructor already needs the wizard; it must
    // be set before Execute.
    void SetPage(::TWizardFrame* Page) { page_ = Page; }

private:
    QString title_;
    ::TWizardFrame* page_ = nullptr;
};

// The designer's verbs that start the wizard: one for each kind of scope
// the registered factories make, on the local menus of every selection;
// the scope goes on the designed form and becomes the selection.
class TBindScopeVerbs : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;

    int GetVerbCount() override { return int(creatable().size()); }
    // Index is a position in a list made anew on each call, so it names the same kind only while
    // the registered factories and their answers stay the same.
    QString GetVerb(int Index) override
    {
        const auto made = creatable();
        return Index >= 0 && Index < int(made.size())
                   ? QStringLiteral("New Bind Source (%1)...").arg(made[Index]->DisplayName())
                   : QString();
    }
    void ExecuteVerb(int Index, const IPtr<IDesignerSelections>&) override
    {
        // Held in a local because the wizard works on a reference to one of these factories.
        auto made = creatable();
        TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
        if (Index < 0 || Index >= int(made.size()) || !root) return;
        if (TComponent* scope = RunNewBindScopeWizard(*made[Index], root)) {
            Designer()->Modified();
            Designer()->SelectComponent(scope);
        }
    }

private:
    std::vector<std::unique_ptr<TBindScopeFactory>> creatable()
    {
        auto all = ControlFrameFactories(Designer());
        std::erase_if(all,
                      [](const std::unique_ptr<TBindScopeFactory>& f) { return !f->Enabled() || !f->CanCreate(); });
        return all;
    }
};

const TSelectionEditorClassInfo TBindScopeVerbs::Class{
    QStringLiteral("TBindScopeVerbs"),
    [](const IPtr<IDesigner>& Designer) { return static_cast<TBaseSelectionEditor*>(new TBindScopeVerbs(Designer)); }};

// The verbs are offered on the designed roots of the host's form designer
// (its forms and data modules are read as data modules) while any factory
// is registered.
using TVerbs = std::vector<kx::RegistrationHandle>;
// Weak, so that only the registration handles keep the verbs alive: with two factories registered,
// dropping one handle leaves the verbs, dropping the second removes them.
std::weak_ptr<TVerbs> gVerbs;

} // namespace

kx::RegistrationHandle RegisterControlFrameFactory(TBindScopeFactoryClass Factory)
{
    std::shared_ptr<TVerbs> verbs;
    int id = 0;
    {
        static int lastId = 0;
        std::lock_guard g(gLock);
        id = ++lastId;
        factories().append({id, std::move(Factory)});
        verbs = gVerbs.lock();
    }
    if (!verbs) {
        verbs = std::make_shared<TVerbs>();
        verbs->push_back(kx::addSelectionEditor(DataModuleClass(), &TBindScopeVerbs::Class));
        gVerbs = verbs;
    }
    // The captured verbs are this handle's share in the selection editor; only the entry with its
    // own id leaves the list.
    return kx::RegistrationHandle([id, verbs] {
        std::lock_guard g(gLock);
        factories().removeIf([id](const FactoryEntry& e) { return e.Id == id; });
    });
}

std::vector<std::unique_ptr<TBindScopeFactory>> ControlFrameFactories(const IPtr<IDesigner>& Designer)
{
    // Copied so that the factory functions run without the lock; one that registers or drops a
    // factory would otherwise block on gLock. A function that answers null is skipped.
    QList<FactoryEntry> all;
    {
        std::lock_guard g(gLock);
        all = factories();
    }
    std::vector<std::unique_ptr<TBindScopeFactory>> made;
    for (const FactoryEntry& e : all)
        if (auto f = e.Make(Designer)) made.push_back(std::move(f));
    return made;
}

TComponent* RunNewBindScopeWizard(TBindScopeFactory& Factory, TComponent* Owner)
{
    // Declared before the wizard and so destroyed after it, and still there to make the scope at
    // the end.
    std::unique_ptr<TNewBindScopeManager> manager = Factory.CreateManager(Owner);
    if (!manager) return nullptr;
    hostbindingdesign::TWizardFrame* frame = manager->GetWizardFrame();
    if (!frame) return nullptr;
    // Must come before the TBindScopePage, whose constructor takes the page from Frame().
    frame->CreateFrame({});
    IPtr<TBindScopeWizard> wizard(
        new TBindScopeWizard(QStringLiteral("New Binding Source: %1").arg(Factory.DisplayName())));
    auto* page = new TBindScopePage(wizard.get(), wizard->GetPageParent(), frame);
    wizard->SetPage(page);
    const bool finished = wizard->Execute();
    // The plug-in's page belongs to its owner, not to the wizard's form.
    if (QWidget* plugin = frame->Frame()) plugin->setParent(nullptr);
    if (!finished) return nullptr;
    return manager->CreateScope();
}

} // namespace hostbindingdesign
