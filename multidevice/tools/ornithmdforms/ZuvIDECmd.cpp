// The ZUV commands' gallery item, creators and registration.
#include "ornithmdforms/ZuvIDECmd.h"
#include "ZuvResources.h"

#include "ornithmdforms/OrnithZuvFramework.h"

#include "mdformdesigner/ZuvFormDesigner.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"

namespace ZuvIDECmd {

namespace {
// The templates IDERegister loads, kept until finalization.
QStringList& zuvSources()
{
    // Being local to the function, the list is built on first use and does not depend on the order
    // in which files set up their statics.
    static QStringList s;
    return s;
}
kx::RegistrationList gRegistrations;

// Used to register the class, to unregister it and to name its form template, so these places must
// keep the same text.
const char* const kInheritedModuleClass = "TNewZuvInheritedProjectModule";
const char* const kZuvGroup = "TZuvObject";

// The three names a unit is made of, each checked.
void checkFormNames(const QString& Unit, const QString& Form, const QString& Ancestor)
{
    // ValidateIdent sees a unit name only when IsValidIdent has refused it; the form and ancestor
    // go straight to ValidateIdent.
    if (!IsValidIdent(Unit, true)) ValidateIdent(Unit);
    ValidateIdent(Form);
    ValidateIdent(Ancestor);
}

IPtr<IInterface> activeProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? IPtr<IInterface>(ms->GetActiveProject()) : IPtr<IInterface>();
}
} // namespace

// An index out of range gives an empty string, as does any index before IDERegister or after
// finalization.
QString ZuvTemplate(int Index) { return zuvSources().value(Index); }

void finalization()
{
    // The registered items go before the templates that their creators read.
    gRegistrations.reset();
    zuvSources().clear();
}

IPtr<IOTAFile> TPascalZuvFormCreator::GetSource()
{
    checkFormNames(UnitName(), FormIdent(), AncestorIdent());
    // Template 2 takes unit, form and ancestor in that order and uses the form again for its
    // variable: Unit1, Main and Form give TMain = class(TForm) and Main: TMain.
    return FormatFile(GetImplFileName(), ZuvTemplate(2),
                      std::initializer_list<TVarRec>{UnitName(), FormIdent(), AncestorIdent()});
}

IPtr<IOTAFile> TPascalZuvFrameCreator::GetSource()
{
    checkFormNames(UnitName(), FormIdent(), AncestorIdent());
    // Template 0 declares no variable, so each of the three names is used once.
    return FormatFile(GetImplFileName(), ZuvTemplate(0),
                      std::initializer_list<TVarRec>{UnitName(), FormIdent(), AncestorIdent()});
}

IPtr<ISourceCreator> TNewZuvFrame::CreateFormModule(const QString& Ancestor)
{
    IPtr<IOTAModuleCreator> c(new TPascalZuvFrameCreator(FileName, QString(), Ancestor));
    return IPtr<ISourceCreator>(new TSourceModule(c, activeProject(), QString()));
}

IPtr<IOTAModuleCreator> TNewZuvInheritedProjectModule::GetModuleCreator()
{
    // FormName goes in the third place, the ancestor's, so the new form descends from that form;
    // its own file and form names are left empty.
    return IPtr<IOTAModuleCreator>(new TPascalZuvFormCreator(QString(), QString(), FormName));
}

void IDERegister()
{
    // Three templates: the frame unit, the program and the form unit.
    zuvSources() = InitModuleSources(ZuvRes::TextResources(), ZuvRes::sZuvIdeCmdResource, 3);

    auto manager = GalleryCategoryManager();
    const auto newCat =
        manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
    const auto files = manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.IndividualFiles"),
                                            hoststr::sCategoryIndividualFiles, 0);
    // A mask with the single bit of gioRunWizard set.
    const TGalleryItemOperations wizardOnly = 1u << gioRunWizard;
    gRegistrations << kx::addNewHandler(
        QStringLiteral("NewOrnithZuvFrame"), QStringLiteral("TNewZuvFrame"),
        [] { return std::unique_ptr<TGalleryItem>(new TNewZuvFrame); }, {files}, QStringLiteral("NEWZUVFRAME"),
        QStringLiteral("VozaRurevo Frame"), wizardOnly,
        QStringLiteral("A set of UI controls in their own container, which can be reused by "
                       "placing them on another form or frame"));

    kx::registerComponentClass(
        {QString::fromLatin1(kInheritedModuleClass), QStringLiteral("ZuvIDECmd"), QString::fromLatin1(kZuvGroup)});
    // Wraps the undo call in a handle, so that the reset in finalization also takes this class
    // out, by the same name and group.
    gRegistrations << kx::RegistrationHandle([] {
        kx::unregisterComponentClass(QString::fromLatin1(kInheritedModuleClass), QString::fromLatin1(kZuvGroup));
    });
    gRegistrations << kx::addProjFormTemplateClass(
        sOrnithPersonality, QStringLiteral("ZUV"), QString::fromLatin1(kInheritedModuleClass),
        [] { return std::unique_ptr<TProjectFormTemplate>(new TNewZuvInheritedProjectModule); });

    // Comes before the component creator, which is registered under this framework's name.
    OrnithZuvFramework::EnsureZuvFramework();
    const IPtr<IFrameworkComponentCreator> creator(new OrnithZuvFramework::TOrnithZuvComponentCreator);
    RegisterFrameworkComponentCreator(QStringLiteral("ZUV"), sOrnithPersonality, creator);
    // Unregistering needs the same pointer, and the copy in the lambda keeps the creator alive
    // until then.
    gRegistrations << kx::RegistrationHandle([creator] { UnregisterFrameworkComponentCreator(creator); });
    ZuvFormDesigner::RegisterDesigner();
}

} // namespace ZuvIDECmd
