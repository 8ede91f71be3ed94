// The Loom gallery items, their creators, the component creator and the
// package's registration.
#include "ornithloomforms/LoomIDECmd.h"
#include "LoomResources.h"
#include "hostcore/RegistrationList.h"

#include "hostcore/Registrations.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"

#include <QDir>

namespace LoomIDECmd {

namespace {
// A function-local static is built on the first call, so use of the list does not depend on the
// order in which statics of different files are set up. Callers get a reference: initialization()
// fills the list through it and finalization() empties it.
QStringList& loomSources()
{
    static QStringList s;
    return s;
}
// What IDERegister added to the host, each with its undoing.
kx::RegistrationList gRegistrations;

const char* const kInheritedModuleClass = "TNewLoomInheritedProjectModule";
const char* const kControlGroup = "TControl";

// The three names a form unit is made of, each checked.
void checkFormNames(const QString& Unit, const QString& Form, const QString& Ancestor)
{
    // Only the unit name has two chances. If IsValidIdent accepts it with the true flag,
    // ValidateIdent is not called for it, whereas the form and ancestor names must pass
    // ValidateIdent itself.
    if (!IsValidIdent(Unit, true)) ValidateIdent(Unit);
    ValidateIdent(Form);
    ValidateIdent(Ancestor);
}

// Assigning an empty function unhooks the creators from the host's two slots. Both the undo handle
// and the registration record in IDERegister can call this, and a second run changes nothing.
void dropHooks()
{
    GetFormCreator() = {};
    GetProjectCreator() = {};
}
} // namespace

// QStringList::value returns an empty string for an index out of range, so a call before
// initialization() or after finalization() yields an empty template instead of failing.
QString LoomTemplate(int Index) { return loomSources().value(Index); }

// The 5 matches the number of templates in the "LOOMIDECMD" text, indexed 0 to 4. Adding a
// template there means raising it here, and inserting one in the middle shifts the indices that
// the creators pass to LoomTemplate.
void initialization() { loomSources() = InitModuleSources(LoomRes::TextResources(), LoomRes::sLoomIdeCmdResource, 5); }

void finalization()
{
    // Registrations are undone before the templates go, so the creators are withdrawn from the
    // host while their source text still exists.
    gRegistrations.reset();
    loomSources().clear();
}

// ---- creators -----------------------------------------------------------------------

IPtr<IOTAFile> TPascalLoomFormCreator::GetSource()
{
    // The names are pasted into Pascal source unquoted, so they are checked before formatting.
    // With Unit1, Form1 and Form, template 2 gives "unit Unit1;" and "TForm1 = class(TForm)"; its
    // "%1:s" then picks the second argument again for "Form1: TForm1;".
    checkFormNames(UnitName(), FormIdent(), AncestorIdent());
    return FormatFile(GetImplFileName(), LoomTemplate(2),
                      std::initializer_list<TVarRec>{UnitName(), FormIdent(), AncestorIdent()});
}

IPtr<IOTAFile> TPascalLoomFrameCreator::GetSource()
{
    // Template 0 takes the same three arguments in the same order but declares no global variable,
    // so each argument is used just once.
    checkFormNames(UnitName(), FormIdent(), AncestorIdent());
    return FormatFile(GetImplFileName(), LoomTemplate(0),
                      std::initializer_list<TVarRec>{UnitName(), FormIdent(), AncestorIdent()});
}

TPascalLoomProjectCreator::TPascalLoomProjectCreator(const QString& FileName)
    : TPascalProjectCreator(QStringLiteral("Application"), FileName)
{}

IPtr<TPascalLoomProjectCreator> TPascalLoomProjectCreator::CreateDefault()
{
    IPtr<TPascalLoomProjectCreator> c(
        new TPascalLoomProjectCreator(QDir(StartupDirectory()).filePath(QStringLiteral("default.opr"))));
    // The flag is set after construction and makes CreateDefaultModule return before it adds a
    // form. It has to be set before the host asks for the modules.
    c->FIsDefaultProj = true;
    return c;
}

QString TPascalLoomProjectCreator::NewProjectSource(const QString& ProjectName)
{
    // An empty project name falls back to the module name taken from the creator's file name. The
    // result is checked either way, because it becomes the name after "program" in template 1.
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    if (!IsValidIdent(name, true)) ValidateIdent(name);
    return FormatSource(LoomTemplate(1), {name});
}

void TPascalLoomProjectCreator::CreateDefaultModule(TNewProjectModules& Module)
{
    // For the default project the list stays as it came in, so the interface overload passes an
    // empty one on to CreateProjectModules.
    if (FIsDefaultProj) return;
    TNewForm item;
    item.CreateForm(true, Module);
}

QString TPascalLoomProjectCreator::GetPersonality() { return sOrnithPersonality; }

// This overload does the work in three steps: options on the project, then a fresh module list
// filled by the other overload, then creation of those modules in the given project.
void TPascalLoomProjectCreator::CreateDefaultModule(const IPtr<IInterface>& Module)
{
    SetInitialOptions(Supports<IOTAProject>(Module));
    TNewProjectModules modules;
    CreateDefaultModule(modules);
    CreateProjectModules(modules, Module);
}

void TPascalLoomProjectCreator::SetInitialOptions(const IPtr<IOTAProject>& Project)
{
    AddInitialOrnithIcon(Project);
    AddOrnithUWPArtwork(Project);
}

// ---- items ----------------------------------------------------------------------------

IPtr<IOTAProjectCreator> TNewApplication::GetProjectCreator()
{
    return IPtr<IOTAProjectCreator>(new TPascalLoomProjectCreator(ProjectFileName()));
}

// Gives the new source modules their owner, the active project. The result is null when the module
// services are not available.
static IPtr<IInterface> loomActiveModule()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}

IPtr<ISourceCreator> TNewForm::CreateFormModule(const QString& Ancestor)
{
    // The file name comes from the item and the form name is left empty. GetSource later reads the
    // name to write from FormIdent().
    IPtr<IOTAModuleCreator> c(new TPascalLoomFormCreator(FileName, QString(), Ancestor));
    return IPtr<ISourceCreator>(new TSourceModule(c, loomActiveModule(), QString()));
}

IPtr<ISourceCreator> TNewFrame::CreateFormModule(const QString& Ancestor)
{
    IPtr<IOTAModuleCreator> c(new TPascalLoomFrameCreator(FileName, QString(), Ancestor));
    return IPtr<ISourceCreator>(new TSourceModule(c, loomActiveModule(), QString()));
}

IPtr<IOTAModuleCreator> TNewLoomInheritedProjectModule::GetModuleCreator()
{
    // FormName is passed in the ancestor position, not as the new form's name, so the new form
    // descends from the template's form. File and form name are left empty.
    return IPtr<IOTAModuleCreator>(new TPascalLoomFormCreator(QString(), QString(), FormName));
}

IPtr<IInterface> TLoomPascalComponentCreator::CreateComponentV(const QString& A, const QString& B, const QString& C,
                                                               const QString& D)
{
    IPtr<IOTAModuleCreator> c(new TWin32LoomComponentCreator(A, B, C, D));
    return IPtr<IInterface>(new TSourceModule(c, loomActiveModule(), QString()));
}

// ---- registration ---------------------------------------------------------------------

void IDERegister()
{
    const QString personality = sOrnithPersonality;
    // This test comes before anything is added, so without the framework gRegistrations stays
    // empty and finalization() has nothing to undo.
    if (!IsFrameworkAvailable(QStringLiteral("Loom"), personality)) return;

    GetFormCreator() = [](const QString& FileName, const QString& FormName, const QString& Ancestor) {
        return IPtr<IOTAModuleCreator>(new TPascalLoomFormCreator(FileName, FormName, Ancestor));
    };
    GetProjectCreator() = [](const QString& FileName) {
        return IPtr<IOTAProjectCreator>(new TPascalLoomProjectCreator(FileName));
    };
    // The capture runs recordRegistration right here, after both hooks are set, not when the
    // handle is undone. Undoing clears the hooks first and then forgets the record, which carries
    // the same cleanup of its own.
    gRegistrations << kx::RegistrationHandle(
        [record =
             kx::recordRegistration(QStringLiteral("creator hooks"), QStringLiteral("Loom"), [] { dropHooks(); })] {
            dropHooks();
            kx::forgetRegistration(record);
        });

    auto manager = GalleryCategoryManager();
    // This category is the parent of the next two, so it must be added first.
    // TilvoIDECmd::IDERegister names the same three identifiers.
    const auto newCat =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    const auto windows =
        manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.Windows"), hoststr::sCategoryWindows, 0);
    const auto files = manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                                            hoststr::sCategoryIndividualFiles, 0);

    // gioRunWizard is a bit position, hence the shift to turn it into a set with one member. Form
    // and frame use this set, while the application passes true in its place.
    const TGalleryItemOperations wizardOnly = 1u << gioRunWizard;
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewLoomOrnithApp"), QStringLiteral("TNewApplication"),
        [] { return std::unique_ptr<TGalleryItem>(new TNewApplication); }, {newCat, windows},
        QStringLiteral("NEWLOOMAPP"), QStringLiteral("Windows Loom Application"), true,
        QStringLiteral("A UI app using Windows native controls, using the Windows-native Loom framework"))
                   << kx::addNewHandler(
                          QStringLiteral("NewLoomOrnithForm"), QStringLiteral("TNewForm"),
                          [] { return std::unique_ptr<TGalleryItem>(new TNewForm); }, {windows, files},
                          QStringLiteral("NEWLOOMFORM"), QStringLiteral("Loom Form"), wizardOnly, QString())
                   << kx::addNewHandler(
                          QStringLiteral("NewLoomOrnithFrame"), QStringLiteral("TNewFrame"),
                          [] { return std::unique_ptr<TGalleryItem>(new TNewFrame); }, {windows, files},
                          QStringLiteral("NEWLOOMFRAME"), QStringLiteral("Loom Frame"), wizardOnly,
                          QStringLiteral("A set of UI controls in their own container, which can be reused by placing "
                                         "them on another form or frame"));

    // The template class joins the class library's TControl group and is
    // registered there.
    kx::registerComponentClass(
        {QString::fromLatin1(kInheritedModuleClass), QStringLiteral("LoomIDECmd"), QString::fromLatin1(kControlGroup)});
    // The undo must name the same class and group as the registration above, which is why both
    // take them from the two constants.
    gRegistrations << kx::RegistrationHandle([] {
        kx::unregisterComponentClass(QString::fromLatin1(kInheritedModuleClass), QString::fromLatin1(kControlGroup));
    });
    gRegistrations << kx::addProjFormTemplateClass(
        personality, QStringLiteral("Loom"), QStringLiteral("TNewLoomInheritedProjectModule"),
        [] { return std::unique_ptr<TProjectFormTemplate>(new TNewLoomInheritedProjectModule); });

    // The null test comes first so that IsFrameworkKnown is not called without a service. The
    // framework is added both when the service is missing and when it does not know Loom for this
    // personality.
    auto frameworks = FrameworkServices();
    if (!frameworks || !frameworks->IsFrameworkKnown(QStringLiteral("Loom"), personality))
        AddLoomFramework(personality);
    const IPtr<IFrameworkComponentCreator> creator(new TLoomPascalComponentCreator);
    RegisterFrameworkComponentCreator(QStringLiteral("Loom"), personality, creator);
    // Capturing the pointer by value keeps the creator alive until the undo runs and makes sure
    // the very object that was registered is the one unregistered.
    gRegistrations << kx::RegistrationHandle([creator] { UnregisterFrameworkComponentCreator(creator); });
    LoomFormDesignerIDERegister();
}

} // namespace LoomIDECmd
