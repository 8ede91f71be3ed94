// The new-template wizard (see IDETemplate.h).
#include "snippetmanager/IDETemplate.h"

#include "snippetmanager/CodeTemp.h"
#include "snippetmanager/CodeTemplates.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/CurrentPersonality.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorIntf.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/RegistrationHandles.h"

#include <QDir>
#include <QFileInfo>

namespace IDETemplate {

namespace {

// Registers the wizard that creates a new template file and fills it from a template meant for
// that purpose. Registration waits for the main form if it does not exist yet, and finalization
// undoes it. Running the wizard calls CreateTemplateFile, which creates and opens the module and
// then inserts the starting code, with any selected text passed as an argument. The wizard's index
// is -1 whenever it is not registered.
int gWizardIndex = -1;
kx::RegistrationList gStartup;

IPtr<IOTACodeTemplateServices> services() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }

// Sets the service's selected-indent setting back to True when it goes,
// also when the insertion raised.
struct SelectedIndentOff {
    explicit SelectedIndentOff(IPtr<IInternalCodeTemplateManager> m) : manager(std::move(m))
    {
        // A service without the internal interface gives a null manager, and then both ends of the
        // guard do nothing.
        if (manager) manager->SetUseSelectedIndent(false);
    }
    ~SelectedIndentOff()
    {
        if (manager) manager->SetUseSelectedIndent(true);
    }
    IPtr<IInternalCodeTemplateManager> manager;
};

} // namespace

// ---- the wizard ----

HResult TTemplateWizard::QueryInterface(const TGUID& iid, void** obj)
{
    return ::kx::detail::queryChains<TTemplateWizard, IOTARepositoryWizard80, IOTAFormWizard>(this, iid, obj);
}

void TTemplateWizard::Execute() { CreateTemplateFile(QString()); }

QString TTemplateWizard::GetGlyph()
{
    if (FWizardIcon.isEmpty()) FWizardIcon = QStringLiteral("TIDETEMPLATE");
    return FWizardIcon;
}

QString TTemplateWizard::GetGalleryCategory()
{
    // Without a category manager the answer is empty; with one that does not know the category,
    // the plain identifier is returned.
    const auto manager = GalleryCategoryManager();
    if (!manager) return {};
    const auto category = manager->FindCategory(QStringLiteral("Kestrix.Sextant.Other"));
    return category ? category->GetIDString() : QStringLiteral("Kestrix.Sextant.Other");
}

QString TTemplateWizard::GetPersonality()
{
    const auto current = Supports<IOTACurrentPersonalityServices>(PersonalityServices());
    return current ? current->GetCurrentPersonality() : QString();
}

namespace {
// Holds the registration, which Unregister ends by resetting it.
kx::RegistrationHandle gWizard;
}

void TTemplateWizard::Register()
{
    gWizardIndex = -1;
    if (!KestrixIDEServices()) return;
    gWizard = kx::addWizard(IPtr<IOTAWizard>(static_cast<IOTARepositoryWizard80*>(new TTemplateWizard)));
    // The index is that of the last wizard in the list, so it counts on the new one being added at
    // the end: with five registered it is 4.
    if (gWizard) gWizardIndex = int(kx::registeredWizards().size()) - 1;
}

void TTemplateWizard::Unregister()
{
    if (gWizardIndex != -1) gWizard.reset();
    gWizardIndex = -1;
}

int TTemplateWizard::WizardIndex() { return gWizardIndex; }

// ---- the creator ----

TNewCodeTemplate::TNewCodeTemplate()
{
    // Only a pattern: MakeUniqueModuleName derives the actual file name from it and the extension.
    const QString pattern = CodeTemp::TemplateDir() + QStringLiteral("/template");
    FFileName = MakeUniqueModuleName(pattern, QStringLiteral(".xml"));
}

QString TNewCodeTemplate::GetSaveDirectory() const { return QFileInfo(FFileName).absolutePath(); }

// ---- the routine ----

void CreateTemplateFile(const QString& SelectedText)
{
    const auto s = services();
    if (!s || !KestrixIDEServices()) return;
    const IPtr<TNewCodeTemplate> creator(new TNewCodeTemplate);
    const IPtr<TDocumentModule> module =
        kx::createModule(creator->GetImplFileName(),
                         creator->NewImplSource(QString(), creator->GetFormName(), creator->GetAncestorName()));
    // Each missing piece ends the routine quietly, and the steps done so far stay in place.
    if (!module || !module->Buffer()) return;
    kx::addOpenDocModule(module->FileName());
    const IPtr<IOTAEditView> view = module->Buffer()->GetTopView();
    if (!view) return;
    module->SetFileFilter(kx::FindFileFilter(sUTF8FileFilter));
    const IPtr<TTemplateArgs> args(new TTemplateArgs);
    args->SetValue(QStringLiteral("selected"), SelectedText);
    // Must be a named local, so that the setting stays off until the insertion below has returned
    // or raised.
    SelectedIndentOff indent(Supports<IInternalCodeTemplateManager>(s));
    s->InsertCodeByShortcut(sTemplateTemplate, QStringLiteral("IDE"), view, false, IPtr<IOTATemplateArgs>(args.get()));
}

void initialization()
{
    // If the main form already exists, its creation event has passed, so the wizard is registered
    // at once.
    if (kx::mainFormWasCreated()) {
        TTemplateWizard::Register();
        return;
    }
    gStartup << kx::addHandler(MainFormCreated(), [] {
        TTemplateWizard::Register();
        // Drops the handler after its first run, so the wizard is not registered twice.
        gStartup.reset();
    });
}

void finalization()
{
    // The waiting handler goes first, so it cannot register the wizard after it has been removed.
    gStartup.reset();
    TTemplateWizard::Unregister();
}

} // namespace IDETemplate
