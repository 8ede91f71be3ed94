/*
 * Registers the package and module wizards with the host and runs them. Execute on a wizard
 * creates a UI module, runWizard shows pages over that module's frames, and complete passes the
 * collected options to the creator, but only if the user finished. The pages store no answers
 * themselves: each control writes to its frame, then the wizard's Refresh works out again which
 * steps and buttons are available. The UI module must outlive the wizard, whose pages and
 * callbacks refer to it. Register fills the shared registration list and finalization empties it.
 */
#include "skyholdeditors/SkyholdExpertsReg.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/SimpleWizard.h"
#include "hostwizardcreators/ExpertsCreators.h"
#include "loom/ExceptionHandler.h"
#include "skyholdeditors/SkyholdExpertsCreatorsUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace SkyholdExpertsReg {

using namespace SkyholdExpertsUIUnit;

namespace {

// Holds the registrations made by Register until finalization resets it.
kx::RegistrationList gRegistrations;

const QString SCorvane = QStringLiteral("Corvane.Personality");

// The page order is set by the list in the TSkyholdWizard constructor, not by the order here.
enum class TPageKind { Package, Resource, Features, Database };

class TSkyholdWizard;

// One page of the wizard over a frame of the UI module.
class TSkyholdPage : public TWizardFrame {
public:
    TSkyholdPage(TSkyholdWizard* Wizard, TPageKind Kind);
    TPageKind Kind() const { return kind_; }
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override;
    QString GetDescription() override;
    bool Enabled() const;
    bool IsComplete() const;
    QString Info() const;

private:
    // Back pointer to the wizard that created this page; not owned.
    TSkyholdWizard* owner_;
    TPageKind kind_;
};

// Orders the pages and decides which one follows, skipping those the module has disabled. It holds
// the module by reference, so the caller keeps the module alive until the wizard is released.
class TSkyholdWizard : public TWizard {
public:
    TSkyholdWizard(TFleetcoreExpertsUIModule& Module, QString Title, int Help)
        : Module(Module), title_(std::move(Title))
    {
        HelpContext = Help;
        QList<TPageKind> kinds{TPageKind::Resource, TPageKind::Features, TPageKind::Database};
        // Only the package wizard asks about the package, and it asks first; the module wizard
        // begins with the resource page.
        if (Module.Kind() == TWizardKind::Package) kinds.prepend(TPageKind::Package);
        // The page constructor reads its frame through the wizard's Module, which works because
        // Module is bound in the initialiser list, before this body runs.
        for (TPageKind k : kinds) pages_.append(new TSkyholdPage(this, k));
    }
    TFleetcoreExpertsUIModule& Module;
    TWizardFrame* GetFirstPage() override { return pages_.first(); }
    TWizardFrame* GetNextPage(TWizardFrame* Page) override
    {
        // Starts after the given page and stops at the first enabled one. For a page not in the
        // list indexOf gives -1, so i starts at 0 and the i > 0 test ends the loop at once with no
        // next page.
        for (qsizetype i = pages_.indexOf(static_cast<TSkyholdPage*>(Page)) + 1; i > 0 && i < pages_.size(); ++i)
            if (pages_[i]->Enabled()) return pages_[i];
        return nullptr;
    }
    QString GetTitle() override { return title_; }
    // Go-next (a double click on a choice): the next page, or Finish when
    // there is none to go to.
    void GoNext(TSkyholdPage* Current)
    {
        TSimpleWizardForm* form = Form();
        // A double click that arrives without a form, or from a page that is not the current one,
        // is ignored.
        if (!form || form->CurrentPage() != Current) return;
        // Testing the buttons applies the conditions Refresh has set, so a double click cannot go
        // further than a click on the button could.
        if (form->NextButton && form->NextButton->isEnabled()) form->NextClick();
        else if (form->FinishButton && form->FinishButton->isEnabled()) form->FinishClick();
    }
    // Steps and buttons after every change.
    void Refresh(TSkyholdPage* Current)
    {
        // Has to come first: GetNextPage below reads the page states that this call updates.
        Module.EnablePages();
        // Next needs both an enabled page further on and a complete current page. Finish depends
        // on the module as a whole, so it can be available before the last page.
        SetNextButtonEnabled(GetNextPage(Current) != nullptr && Current->IsComplete());
        SetFinishButtonEnabled(Module.WizardCanFinish());
        SetDescription(Current->Info());
    }

private:
    QString title_;
    QList<TSkyholdPage*> pages_;
};

// Runs `go` on a double click of the watched control (which it then
// swallows); owned by that control.
class TDoubleClickNext : public QObject {
public:
    TDoubleClickNext(QObject* owner, std::function<void()> go) : QObject(owner), go_(std::move(go)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Other events return false and reach the control as usual.
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        go_();
        return true;
    }

private:
    std::function<void()> go_;
};

// Builds the controls for one kind of page. Starting values are set from the frame before the
// signals are connected, so filling the page does not write back to the frame. The handlers keep
// references to frames of the module, which therefore must live as long as the page.
TSkyholdPage::TSkyholdPage(TSkyholdWizard* Wizard, TPageKind Kind)
    : TWizardFrame(Wizard, Wizard->GetPageParent()), owner_(Wizard), kind_(Kind)
{
    // The frames are made with their pages; each control writes its
    // frame and refreshes the steps.
    TFleetcoreExpertsUIModule& m = owner_->Module;
    auto* layout = new QVBoxLayout(this);
    const auto changed = [this] {
        // Does nothing without a form or while another page is current, so a page in the
        // background cannot set the buttons for the visible one.
        if (owner_->Form() && owner_->Form()->CurrentPage() == this) owner_->Refresh(this);
    };
    // A double click on a choice takes it and goes on.
    const auto radio = [&](const QString& Name, const QString& Caption, bool Checked) {
        // The helper captures by reference and is used only inside this constructor. The
        // double-click handler outlives it, and therefore copies this and the button pointer.
        auto* b = new QRadioButton(Caption, this);
        b->setObjectName(Name);
        b->setChecked(Checked);
        b->installEventFilter(new TDoubleClickNext(b, [this, b] {
            // Checking comes first, because the toggled handler then updates the frame and the
            // buttons before GoNext looks at them.
            b->setChecked(true);
            owner_->GoNext(this);
        }));
        layout->addWidget(b);
        return b;
    };
    switch (kind_) {
    case TPageKind::Package: {
        TFleetcorePackageFrame& f = m.PackageFrame();
        radio(QStringLiteral("RadioButtonCreateEmptyPackage"), QStringLiteral("Create empty package"),
              !f.CreateModule());
        QRadioButton* with = radio(QStringLiteral("RadioButtonBindPackageWithResource"),
                                   QStringLiteral("Create package with resource"), f.CreateModule());
        // One connection serves both buttons: radio buttons with the same parent exclude each
        // other, so choosing the first one unchecks this one and arrives here with On false.
        connect(with, &QRadioButton::toggled, this, [&f, changed](bool On) {
            f.SetCreateModule(On);
            changed();
        });
        break;
    }
    case TPageKind::Resource: {
        TFleetcoreResourceFrame& f = m.ResourceFrame();
        layout->addWidget(new QLabel(QStringLiteral("&Resource name:"), this));
        auto* name = new QLineEdit(f.EditResourceName, this);
        name->setObjectName(QStringLiteral("EditResourceName"));
        layout->addWidget(name);
        connect(name, &QLineEdit::textChanged, this, [&f, changed](const QString& Text) {
            f.EditResourceName = Text;
            changed();
        });
        layout->addWidget(new QLabel(QStringLiteral("File &type:"), this));
        const bool dm = f.ResourceFileType == TResourceFileType::DataModuleFile;
        radio(QStringLiteral("RadioButtonDataModule"), QStringLiteral("Data Module"), dm);
        QRadioButton* unit = radio(QStringLiteral("RadioButtonUnit"), QStringLiteral("Unit"), !dm);
        // As on the package page, this button alone reports both choices: true means a unit, false
        // a data module.
        connect(unit, &QRadioButton::toggled, this, [&f, changed](bool On) {
            f.ResourceFileType = On ? TResourceFileType::UnitFile : TResourceFileType::DataModuleFile;
            changed();
        });
        break;
    }
    case TPageKind::Features:
        for (const TFeatureDescription& d : FeatureDescriptions()) {
            auto* box = new QCheckBox(d.Name, this);
            box->setObjectName(d.Name);
            box->setToolTip(d.Description);
            box->setChecked(m.FeatureChecked(d.Feature));
            if (d.Group != TFeature::None) box->setContentsMargins(16, 0, 0, 0);
            layout->addWidget(box);
            // Copied so that the handler holds the value and not a reference to the loop's
            // description.
            const TFeature feature = d.Feature;
            connect(box, &QCheckBox::toggled, this, [&m, feature, changed](bool On) {
                m.SetFeatureChecked(feature, On);
                changed();
            });
        }
        break;
    case TPageKind::Database: {
        TFleetcoreDBEndpointsFrame& f = m.DBEndpointsFrame();
        layout->addWidget(new QLabel(QStringLiteral("Connection name:"), this));
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cbConnectionDefNames"));
        combo->setEditable(true);
        combo->addItems(f.ConnectionDefNames);
        // Adding items to an empty combo box selects the first one; -1 clears that, so no
        // connection is chosen until the user picks one.
        combo->setCurrentIndex(-1);
        layout->addWidget(combo);
        layout->addWidget(new QLabel(QStringLiteral("Table filter:"), this));
        auto* filter = new QLineEdit(f.FilterText, this);
        filter->setObjectName(QStringLiteral("edtFilter"));
        layout->addWidget(filter);
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("clbTables"));
        layout->addWidget(list);
        // Copies both edits into the frame before its Refresh, which reads only the frame's own
        // texts.
        const auto refresh = [&f, combo, filter] {
            f.ComboText = combo->currentText();
            f.FilterText = filter->text();
            f.Refresh();
        };
        f.OnTableNamesChange = [&m, &f, list, changed] {
            // Rows follow the frame's list; the wizard's steps follow the checks.
            bool same = list->count() == f.Rows().size();
            // The list is rebuilt only if the titles differ. Checking a row also leads here,
            // through itemChanged and ListClicked, and clearing the list at that point would
            // delete the item whose signal is still being handled.
            for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == f.Rows().at(i).Title;
            if (!same) {
                // Setting up an item emits itemChanged, which would call back into this handler
                // with the list half filled.
                const QSignalBlocker block(list);
                list->clear();
                for (const SkyholdExpertsDBEndpointsFrame::TTableRow& r : f.Rows()) {
                    auto* item = new QListWidgetItem(r.Title, list);
                    // Without the selectable flag a row can be checked but not selected.
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(r.Checked ? Qt::Checked : Qt::Unchecked);
                }
            }
            // Called directly because changed does nothing while another page is current, and the
            // page states must follow the tables in that case too.
            m.EnablePages();
            changed();
        };
        // Fires when the user activates an entry, not on each typed letter, so a half-written name
        // does not open a connection.
        connect(combo, &QComboBox::textActivated, this, refresh);
        connect(filter, &QLineEdit::editingFinished, this, refresh); // Enter or leaving the edit
        connect(list, &QListWidget::itemChanged, this, [&f, list](QListWidgetItem* Item) {
            // The row number serves as index into the frame's rows, which is why the list must
            // keep the same order as the frame.
            f.SetChecked(list->row(Item), Item->checkState() == Qt::Checked);
            f.ListClicked();
        });
        break;
    }
    }
    layout->addStretch();
}

void TSkyholdPage::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // Calls the wizard directly, without the current-page test in changed, so the buttons and
    // description are set each time a page is shown.
    owner_->Refresh(this);
}

// Going back skips validation, so an unfinished page does not hold the user there. Going forward
// returns the frame's Validate, which may show a message; the features page has nothing to check.
bool TSkyholdPage::Hide(bool GoingBack)
{
    if (GoingBack) return true;
    TFleetcoreExpertsUIModule& m = owner_->Module;
    switch (kind_) {
    case TPageKind::Package: return m.PackageFrame().Validate();
    case TPageKind::Resource: return m.ResourceFrame().Validate();
    case TPageKind::Database: return m.DBEndpointsFrame().Validate();
    case TPageKind::Features: return true;
    }
    return true;
}

QString TSkyholdPage::GetTitle()
{
    switch (kind_) {
    case TPageKind::Package: return QStringLiteral("Package");
    case TPageKind::Resource: return QStringLiteral("Resource");
    case TPageKind::Features: return QStringLiteral("Endpoints");
    case TPageKind::Database: return QStringLiteral("Database");
    }
    return {};
}

QString TSkyholdPage::GetDescription()
{
    switch (kind_) {
    case TPageKind::Package:
        return QStringLiteral("A Skyhold package registers resource(s) and resource endpoints that may be called by "
                              "Skyhold clients.");
    case TPageKind::Resource: return QStringLiteral("Add a resource to extend the REST API of the Skyhold.");
    case TPageKind::Features:
        return QStringLiteral("Endpoints may be called by Skyhold clients.  Each endpoint handles a different kind of "
                              "HTTP request");
    case TPageKind::Database:
        return QStringLiteral("Choose DadoVAD connection and database tables to create endpoints.  Each endpoint "
                              "publishes or modifies a database table data using REST API of the Skyhold.");
    }
    return {};
}

// Reads the states held by the module; they are as fresh as the last EnablePages, which the
// wizard's Refresh calls before it looks for the next page.
bool TSkyholdPage::Enabled() const
{
    const TPageStates& p = owner_->Module.Pages();
    switch (kind_) {
    case TPageKind::Package: return p.Package;
    case TPageKind::Resource: return p.Resource;
    case TPageKind::Features: return p.Endpoints;
    case TPageKind::Database: return p.Database;
    }
    return false;
}

// The quiet counterpart of the validation in Hide, asked after every change to set the Next
// button. The package and features pages count as complete with any choice.
bool TSkyholdPage::IsComplete() const
{
    TFleetcoreExpertsUIModule& m = owner_->Module;
    switch (kind_) {
    case TPageKind::Resource: return m.ResourceFrame().IsComplete();
    case TPageKind::Database: return m.DBEndpointsFrame().IsComplete();
    default: return true;
    }
}

// Text for the description area, renewed by Refresh as the answers change. The features page
// returns an empty string.
QString TSkyholdPage::Info() const
{
    TFleetcoreExpertsUIModule& m = owner_->Module;
    switch (kind_) {
    case TPageKind::Package: return m.PackageFrame().GetInfo();
    case TPageKind::Resource: return m.ResourceFrame().GetInfo();
    case TPageKind::Database: return m.DBEndpointsFrame().GetInfo();
    case TPageKind::Features: return {};
    }
    return {};
}

// Shows the wizard and returns what Execute reports. The hook runs once the pages exist and before
// they are shown, so the callback it finds on the database frame is already the page's own.
bool runWizard(TFleetcoreExpertsUIModule& Module, const QString& Title, int Help)
{
    IPtr<TSkyholdWizard> wizard(new TSkyholdWizard(Module, Title, Help));
    if (wizardStartedHook()) wizardStartedHook()(Module);
    const bool finished = wizard->Execute();
    // The page's callback captured its list widget and the page itself, while the module lives on,
    // so it is replaced by one that needs only the module.
    Module.DBEndpointsFrame().OnTableNamesChange = [&Module] { Module.EnablePages(); }; // the page's list is gone
    return finished;
}

// Personality and options go into the creator before either Create call, since the output is made
// from them. Exceptions are reported here and go no further.
void complete(TFleetcoreExpertsUIModule& Module, const QString& Personality, bool Package)
{
    try {
        SkyholdExpertsCreatorsUnit::TFleetcoreExpertsModule creator;
        creator.SetPersonality(Personality);
        creator.SetResourceModuleOptions(Module.ResourceModuleOptions());
        if (Package) {
            creator.SetProjectKind(PackageProjectKind(Personality));
            creator.SetFleetcorePackageOptions(Module.FleetcorePackageOptions());
            creator.CreateProject();
        } else {
            creator.CreateModule();
        }
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
}

} // namespace

// Gives 4 for Corvane in any letter case and 3 for every other personality.
int PackageProjectKind(const QString& Personality)
{
    return Personality.compare(SCorvane, Qt::CaseInsensitive) == 0 ? 4 : 3;
}

std::function<void(TFleetcoreExpertsUIModule&)>& wizardStartedHook()
{
    // Created at the first call and empty until someone assigns it through the returned reference,
    // which is why runWizard tests it before calling.
    static std::function<void(TFleetcoreExpertsUIModule&)> hook;
    return hook;
}

// True means that the user finished the wizard, not that the project was created, because complete
// handles its own errors. On cancel nothing is generated. The local module outlives the wizard,
// which is released when runWizard returns.
bool ExecutePackageWizard(const QString& Personality)
{
    TFleetcoreExpertsUIModule module(TWizardKind::Package);
    if (!runWizard(module, QStringLiteral("Skyhold Package Wizard"), 17045)) return false;
    complete(module, Personality, true);
    return true;
}

// Follows the same path as the package wizard, but the Module kind leaves out the package page and
// complete calls CreateModule. The result has the same meaning.
bool ExecuteModuleWizard(const QString& Personality)
{
    TFleetcoreExpertsUIModule module(TWizardKind::Module);
    if (!runWizard(module, QStringLiteral("Skyhold Module Wizard"), 17044)) return false;
    complete(module, Personality, false);
    return true;
}

namespace {

// A gallery module wizard whose Execute runs a procedure.
class TSkyholdModuleWizardItem : public TInterfacedObject, public IOTAFormWizard, public IOTARepositoryWizard160 {
public:
    KX_INTERFACES(IOTAFormWizard, IOTARepositoryWizard160)
    explicit TSkyholdModuleWizardItem(QString Personality) : personality_(std::move(Personality)) {}
    // The item keeps nothing but its personality, so there is nothing to do on these four
    // notifications.
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return QStringLiteral("Vantrel.FleetcoreModuleWizard"); }
    QString GetName() override { return QStringLiteral("Skyhold Module"); }
    TWizardState GetState() override { return wsEnabled; }
    void Execute() override { ExecuteModuleWizard(personality_); }
    QString GetAuthor() override { return QStringLiteral("Vantrel"); }
    QString GetComment() override
    {
        return QStringLiteral("Create a new Skyhold module.  A Skyhold module implements a custom resource with one "
                              "or more endpoints.");
    }
    QString GetPage() override { return QStringLiteral("Skyhold"); }
    QString GetGlyph() override { return QStringLiteral("SkyholdMODULE"); }
    QString GetDesigner() override { return QStringLiteral("ofm"); }
    QString GetGalleryCategory() override { return QStringLiteral("Skyhold"); }
    QString GetPersonality() override { return personality_; }
    QStringList GetFrameworkTypes() override { return {}; }
    QStringList GetPlatforms() override { return {}; }

private:
    // The one thing that differs between the registered items: GetPersonality reports it and
    // Execute passes it to the wizard.
    QString personality_;
};

} // namespace

// Adds two wizards for each of the two personalities, four registrations per call: first the
// package wizards, then the module wizards.
void Register()
{
    const QStringList personalities{QStringLiteral("Ornith.Personality"), SCorvane};
    for (const QString& personality : personalities) {
        TExpertsRepositoryProjectWizardWithProc::Info info;
        info.Personality = personality;
        info.Comment = QStringLiteral(
            "Create a new Skyhold package.  A Skyhold package can extend the functionality of the Skyhold.");
        info.Name = QStringLiteral("Skyhold Package");
        info.IDString = QStringLiteral("Vantrel.FleetcorePackageWizard");
        info.GalleryCategory = QStringLiteral("Skyhold");
        info.Author = QStringLiteral("Vantrel");
        // The personality is captured by value because the handler is called long after the loop
        // variable is gone.
        info.Execute = [personality] { ExecutePackageWizard(personality); };
        info.LoadIcon = [] { return QStringLiteral("SkyholdPACKAGE"); };
        info.Platforms = QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")};
        // The info is moved into the wizard, so it must be filled completely before this line.
        gRegistrations << kx::addWizard(IPtr<IOTAWizard>(
            static_cast<IOTAProjectWizard*>(new TExpertsRepositoryProjectWizardWithProc(std::move(info)))));
    }
    for (const QString& personality : personalities)
        gRegistrations << kx::addWizard(
            IPtr<IOTAWizard>(static_cast<IOTAFormWizard*>(new TSkyholdModuleWizardItem(personality))));
}

// Drops the registrations collected by Register.
void finalization() { gRegistrations.reset(); }

} // namespace SkyholdExpertsReg
