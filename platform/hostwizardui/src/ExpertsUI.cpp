// The host's experts wizards (ExpertsUI.h).
#include "hostwizardui/ExpertsUI.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

// Runs a wizard whose pages and answers live in a TCustomExpertsWizard module. Execute drives a
// local TExpertsWizard, which walks the module's page list in order, skips disabled pages and
// obtains each frame from the module when navigation first reaches it. A frame loads its controls
// from the module on Show and stores them back on a forward Hide, so the module carries the
// answers between pages. Pages start disabled, and DataModuleCreate has to add the platforms page
// before ShowPlatformsPage can have an effect.
TExpertsFrame::TExpertsFrame(IWizard* wizard, QWidget* parent, TCustomExpertsWizard* module, QString title)
    : TWizardFrame(wizard, parent), module_(module), title_(std::move(title))
{}

void TExpertsFrame::Show(bool goingBack)
{
    TWizardFrame::Show(goingBack);
    if (auto* w = dynamic_cast<TExpertsWizard*>(Wizard())) {
        // Exactly one of Next and Finish is enabled. With pages 0 and 2 enabled and 1 disabled,
        // page 0 gets Next and page 2 gets Finish.
        const bool last = !w->HasNextPage(this);
        w->SetNextButtonEnabled(!last);
        w->SetFinishButtonEnabled(last);
        w->SetPrevButtonEnabled(!w->IsFirstPage(this));
    }
    ReadAnswers();
}

bool TExpertsFrame::Hide(bool goingBack)
{
    // Going back stores nothing: the next Show reloads the module's answers over edits left on the
    // page.
    if (goingBack) return true;
    return WriteAnswers();
}

TExpertsPlatformsFrame::TExpertsPlatformsFrame(IWizard* wizard, QWidget* parent, TCustomExpertsWizard* module)
    : TExpertsFrame(wizard, parent, module, QStringLiteral("Platforms"))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the platforms the project targets:"), this));
    for (const QString& p : module->OfferedPlatforms) {
        auto* box = new QCheckBox(p, this);
        // ReadAnswers and WriteAnswers find the box by this name, so the prefix must stay the same
        // in all three places.
        box->setObjectName(QStringLiteral("cb") + p);
        layout->addWidget(box);
    }
    layout->addStretch();
}

void TExpertsPlatformsFrame::ReadAnswers()
{
    for (const QString& p : Module()->OfferedPlatforms)
        if (auto* box = findChild<QCheckBox*>(QStringLiteral("cb") + p))
            box->setChecked(Module()->PlatformTypes.contains(p));
}

bool TExpertsPlatformsFrame::WriteAnswers()
{
    QStringList chosen;
    for (const QString& p : Module()->OfferedPlatforms)
        if (auto* box = findChild<QCheckBox*>(QStringLiteral("cb") + p); box && box->isChecked()) chosen << p;
    // Returns before the assignment, so an empty selection leaves the earlier PlatformTypes
    // untouched.
    if (chosen.isEmpty()) return false;
    Module()->PlatformTypes = chosen;
    return true;
}

TExpertsWizard::TExpertsWizard(TCustomExpertsWizard* module) : module_(module) { HelpContext = module->HelpContext; }

QString TExpertsWizard::GetTitle() { return module_->Caption; }

TWizardFrame* TExpertsWizard::pageAt(int index)
{
    // Reusing the frame made for an index keeps one frame per page, which indexOf relies on to map
    // a frame back to its position.
    for (const auto& [i, page] : made_)
        if (i == index) return page;
    TWizardFrame* page = module_->MakePage(index, this, GetPageParent());
    made_.push_back({index, page});
    return page;
}

int TExpertsWizard::indexOf(TWizardFrame* page) const
{
    for (const auto& [i, p] : made_)
        if (p == page) return i;
    // For an unknown page, -1 makes the forward searches start at index 0 and IsFirstPage answer
    // true.
    return -1;
}

bool TExpertsWizard::HasNextPage(TWizardFrame* page) const
{
    for (int i = indexOf(page) + 1; i < module_->PageCount(); ++i)
        if (module_->PageEnabledAt(i)) return true;
    return false;
}

bool TExpertsWizard::IsFirstPage(TWizardFrame* page) const
{
    const int index = indexOf(page);
    // Only enabled pages count: if page 0 is disabled, page 1 is the first.
    for (int i = 0; i < index; ++i)
        if (module_->PageEnabledAt(i)) return false;
    return true;
}

TWizardFrame* TExpertsWizard::GetFirstPage()
{
    for (int i = 0; i < module_->PageCount(); ++i)
        if (module_->PageEnabledAt(i)) return pageAt(i);
    return nullptr;
}

TWizardFrame* TExpertsWizard::GetNextPage(TWizardFrame* page)
{
    for (int i = indexOf(page) + 1; i < module_->PageCount(); ++i)
        if (module_->PageEnabledAt(i)) return pageAt(i);
    return nullptr;
}

TCustomExpertsWizard::TCustomExpertsWizard(TComponent* owner) : TComponent(owner) {}

TCustomExpertsWizard::~TCustomExpertsWizard() = default;

void TCustomExpertsWizard::DataModuleCreate()
{
    // AddPage doesn't check for duplicate ids, so this guard keeps a repeated call from adding a
    // second platforms page.
    if (created_) return;
    created_ = true;
    AddPage(sPlatformsPageId,
            [this](IWizard* w, QWidget* parent) { return new TExpertsPlatformsFrame(w, parent, this); });
}

void TCustomExpertsWizard::EnablePages() {}

void TCustomExpertsWizard::ShowPlatformsPage(bool show) { EnablePage(sPlatformsPageId, show); }

bool TCustomExpertsWizard::PlatformsPageShown() const { return PageEnabled(sPlatformsPageId); }

int TCustomExpertsWizard::AddPage(const QString& id, TExpertsFrameFactory factory)
{
    // Insertion order is the page order, and the returned index is the page's position in it.
    pages_.push_back({id, std::move(factory), false});
    return int(pages_.size()) - 1;
}

void TCustomExpertsWizard::EnablePage(const QString& id, bool enabled)
{
    // An unknown id changes nothing.
    for (Page& p : pages_)
        if (p.id == id) p.enabled = enabled;
}

bool TCustomExpertsWizard::PageEnabled(const QString& id) const
{
    for (const Page& p : pages_)
        if (p.id == id) return p.enabled;
    return false;
}

QStringList TCustomExpertsWizard::EnabledPages() const
{
    QStringList l;
    for (const Page& p : pages_)
        if (p.enabled) l << p.id;
    return l;
}

bool TCustomExpertsWizard::Execute(const std::function<void()>& completion)
{
    IPtr<TExpertsWizard> wizard(new TExpertsWizard(this));
    QPixmap image;
    if (OnLoadImage && OnLoadImage(image)) wizard->SetImage(image);
    if (!wizard->Execute()) return false;
    // Runs only after the wizard has succeeded, before Execute returns true.
    if (completion) completion();
    return true;
}
