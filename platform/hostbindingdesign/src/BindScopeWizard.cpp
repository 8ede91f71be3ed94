// The host's data-binding wizard (BindScopeWizard.h).
#include "hostbindingdesign/BindScopeWizard.h"

#include "hostdesign/SimpleWizard.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace hostbindingdesign {

TWizardFrame::TWizardFrame(TComponent* Owner, IPtr<IDesigner> Designer) : FOwner(Owner), FDesigner(std::move(Designer)) {}
TWizardFrame::~TWizardFrame() = default;
TNewBindScopeManager::~TNewBindScopeManager() = default;
TBindScopeFactory::~TBindScopeFactory() = default;

namespace {

struct FactoryEntry {
    int Id;
    TBindScopeFactoryClass Make;
};
std::mutex gLock;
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
        if (QWidget* page = Frame->Frame()) layout->addWidget(page);
        Frame->OnChange = [this] { update(); };
    }
    ~TBindScopePage() override { frame_->OnChange = nullptr; }
    void Show(bool GoingBack) override
    {
        ::TWizardFrame::Show(GoingBack);
        update();
    }
    bool Hide(bool GoingBack) override { return GoingBack || (frame_->IsComplete() && frame_->Validate()); }
    void update()
    {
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
    void SetPage(::TWizardFrame* Page) { page_ = Page; }

private:
    QString title_;
    ::TWizardFrame* page_ = nullptr;
};

} // namespace

kx::RegistrationHandle RegisterControlFrameFactory(TBindScopeFactoryClass Factory)
{
    static int lastId = 0;
    std::lock_guard g(gLock);
    const int id = ++lastId;
    factories().append({id, std::move(Factory)});
    return kx::RegistrationHandle([id] {
        std::lock_guard g(gLock);
        factories().removeIf([id](const FactoryEntry& e) { return e.Id == id; });
    });
}

std::vector<std::unique_ptr<TBindScopeFactory>> ControlFrameFactories(const IPtr<IDesigner>& Designer)
{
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
    std::unique_ptr<TNewBindScopeManager> manager = Factory.CreateManager(Owner);
    if (!manager) return nullptr;
    hostbindingdesign::TWizardFrame* frame = manager->GetWizardFrame();
    if (!frame) return nullptr;
    frame->CreateFrame({});
    IPtr<TBindScopeWizard> wizard(new TBindScopeWizard(QStringLiteral("New Binding Source: %1").arg(Factory.DisplayName())));
    auto* page = new TBindScopePage(wizard.get(), wizard->GetPageParent(), frame);
    wizard->SetPage(page);
    const bool finished = wizard->Execute();
    // The plug-in's page belongs to its owner, not to the wizard's form.
    if (QWidget* plugin = frame->Frame()) plugin->setParent(nullptr);
    if (!finished) return nullptr;
    return manager->CreateScope();
}

} // namespace hostbindingdesign
