// The ZUV framework of the Pascal personality and the shared start-up steps.
#include "ornithmdforms/OrnithZuvFramework.h"

#include "mdformdesigner/ZuvFormDesigner.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/FormCreators.h"

namespace OrnithZuvFramework {

namespace {

// Set by the first initialization and cleared by the finalization that brings the count back to 0.
QString gCaption;
int gInitCount = 0;
kx::RegistrationList gRegistrations;

// Gives an empty pointer when the module services are not there, and CreateComponentV passes that
// on as it is.
IPtr<IInterface> activeProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}

// The platforms of the multi-device framework.
const QStringList kZuvPlatforms{QStringLiteral("Win32"),       QStringLiteral("Win64"),   QStringLiteral("OSX64"),
                                QStringLiteral("iOSDevice64"), QStringLiteral("Android"), QStringLiteral("Android64"),
                                QStringLiteral("Linux64")};

} // namespace

QString ZuvCaption() { return gCaption; }

// ---- component creator ----------------------------------------------------------

IPtr<IInterface> TOrnithZuvComponentCreator::CreateComponentV(const QString& A, const QString& B, const QString& C,
                                                              const QString& D)
{
    // A to D are, in order, the ancestor, class name, palette page and unit file name, as the
    // source creator's constructor takes them.
    IPtr<IOTAModuleCreator> c(new TOrnithZuvComponentSourceCreator(A, B, C, D));
    return IPtr<IInterface>(new TSourceModule(c, activeProject(), QString()));
}

// ---- source creator -------------------------------------------------------------

TOrnithZuvComponentSourceCreator::TOrnithZuvComponentSourceCreator(const QString& Ancestor, const QString& ClassName,
                                                                   const QString& PalettePage,
                                                                   const QString& UnitFileName)
    : TPascalCreator(QStringLiteral("Unit"), UnitFileName, Ancestor), classAncestor_(Ancestor), className_(ClassName),
      page_(PalettePage)
{}

// Has an effect only while GetUnits runs, as list_ is null once that returns. Pascal names ignore
// case, so system.classes is not added beside System.Classes.
void TOrnithZuvComponentSourceCreator::AddUnitName(const QString& Unit)
{
    if (list_ && !list_->contains(Unit, Qt::CaseInsensitive)) list_->append(Unit);
}

void TOrnithZuvComponentSourceCreator::GetUnits(QStringList& List)
{
    list_ = &List;
    TPersistentClass previous = nullptr;
    bool activated = false;
    // Undoes both changes on each way out: the early return, the normal end and an exception. It
    // holds references, so it sees the values of previous and activated at that moment; activated
    // keeps it from switching groups when no switch took place.
    struct Restore {
        TOrnithZuvComponentSourceCreator* self;
        TPersistentClass& previous;
        bool& activated;
        ~Restore()
        {
            self->list_ = nullptr;
            if (activated) ActivateClassGroup(previous);
        }
    } restore{this, previous, activated};
    const IPtr<IComponentDesigner> designer = Designers()->FindByExtension(QStringLiteral("zuv"));
    if (!designer) return;
    previous = ActivateClassGroup(designer->GetActiveClassGroup({}));
    activated = true;
    designer->GetUnitNames(classAncestor_, [this](const QString& unit) { AddUnitName(unit); });
}

QString TOrnithZuvComponentSourceCreator::NewImplSource(const QString& ModuleIdent, const QString&, const QString&)
{
    // These two lead the uses clause. GetUnits appends to them, so a designer that names
    // System.Classes again adds nothing, and without a designer they are the whole list.
    QStringList units{QStringLiteral("System.SysUtils"), QStringLiteral("System.Classes")};
    GetUnits(units);
    const QString unit = ModuleIdent.isEmpty() ? ExtractModuleName(fileName_) : ModuleIdent;
    // The five values go into one arg call, which replaces the markers in a single pass: a class
    // name put in for %2 is not searched for markers again. The page stands inside a Pascal string
    // literal, hence PascalStringContent.
    return QStringLiteral(
               "unit %1;\n\ninterface\n\nuses\n  %5;\n\ntype\n"
               "  %2 = class(%3)\n  private\n    { Private declarations }\n  protected\n    { Protected declarations "
               "}\n"
               "  public\n    { Public declarations }\n  published\n    { Published declarations }\n  end;\n\n"
               "procedure Register;\n\nimplementation\n\nprocedure Register;\nbegin\n  RegisterComponents('%4', "
               "[%2]);\nend;\n\nend.\n")
        .arg(unit, className_, classAncestor_, PascalStringContent(page_), units.join(QStringLiteral(", ")));
}

// ---- selection manager and callback ---------------------------------------------

void TOrnithZuvComponentSelectionManager::Initialize()
{
    // The list doubles as the done flag: it is made before a creator is asked, so an empty answer
    // is kept too. Only the first creator is asked.
    if (list_) return;
    list_ = std::make_unique<QStringList>();
    const QList<IPtr<IFrameworkComponentCreator>> creators =
        FrameworkComponentCreators(QStringLiteral("ZUV"), sOrnithPersonality);
    if (!creators.isEmpty()) creators.first()->GetRegisteredComponents(*list_);
}

IPtr<ISelectionManager> TOrnithZuvComponentCallback::CreateSelectionManager()
{
    return IPtr<ISelectionManager>(new TOrnithZuvComponentSelectionManager);
}

// ---- shared start-up steps --------------------------------------------------------

void EnsureZuvFramework()
{
    auto frameworks = FrameworkServices();
    // Several units come through here, and whichever is second finds the framework known. Without
    // framework services the check is skipped and the registration is made.
    if (frameworks && frameworks->IsFrameworkKnown(QStringLiteral("ZUV"), sOrnithPersonality)) return;
    kx::registerFramework(QStringLiteral("ZUV"), sOrnithPersonality, QStringLiteral("Multi-Device"), kZuvPlatforms);
}

void RegisterFrameworkAndDesigner()
{
    EnsureZuvFramework();
    ZuvFormDesigner::RegisterDesigner();
}

// ---- unit -------------------------------------------------------------------------

void initialization()
{
    // Only the call that takes the count from 0 to 1 builds the caption.
    if (gInitCount++ == 0) gCaption = QStringLiteral("&VozaRurevo for %1").arg(OrnithDisplayName);
}

void finalization()
{
    // Registrations go at each call, while the caption stays until the count is back at 0, so
    // calls must pair with initialization.
    gRegistrations.reset();
    if (--gInitCount == 0) gCaption.clear();
}

void IDERegister() { gRegistrations << kx::addWizardCallback(IPtr<IWizardCallback>(new TOrnithZuvComponentCallback)); }

} // namespace OrnithZuvFramework
