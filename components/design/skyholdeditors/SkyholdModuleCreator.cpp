// The resource module of an application-server package: our own module
// templates (Pascal unit, C++ source and header) filled with the
// generator's properties, made through the host's module creation.
#include "skyholdeditors/SkyholdExpertsCreatorsUnit.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ToolsIntf.h"
#include "hostwizardcreators/ExpertsCreators.h"

namespace SkyholdExpertsCreatorsUnit {

namespace {

// newSkyholdmodules.pas
const char* const kPascalModule = R"(unit [!ModuleIdent];

interface

uses
  System.SysUtils, System.Classes,
[!if=(DBEndPoints)]
  DadoVAD.Comp.Client, Skyhold.Resource.DataSet,
[!endif]
  Skyhold.Resource;

type
  [ResourceName('[!ResourceName]')]
[!if=(ModuleSource)]
  T[!FormIdent] = class(TDataModule)
[!endif]
[!if=(UnitSource)]
  T[!FormIdent] = class
[!endif]
[!if=(DBEndPoints)]
[!DBEndPointsDecl]
[!endif]
  published
[!if=(Get)]
    procedure Get(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
[!endif]
[!if=(GetItem)]
    [ResourceSuffix('{item}')]
    procedure GetItem(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
[!endif]
[!if=(Post)]
    procedure Post(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
[!endif]
[!if=(PutItem)]
    [ResourceSuffix('{item}')]
    procedure PutItem(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
[!endif]
[!if=(DeleteItem)]
    [ResourceSuffix('{item}')]
    procedure DeleteItem(const AContext: TEndpointContext; const ARequest: TEndpointRequest; const AResponse: TEndpointResponse);
[!endif]
  end;

procedure Register;

implementation

[!if=(ModuleSource)]
{%CLASSGROUP 'System.Classes.TPersistent'}

{$R *.ofm}

[!endif]
procedure Register;
begin
  RegisterResource(TypeInfo(T[!FormIdent]));
end;

end.
)";

// cpp\newSkyholdmodules.cpp
const char* const kCppModule = R"(#include "[!ModuleIdent].h"
[!if=(ModuleSource)]
#pragma resource "*.ofm"
[!endif]

__fastcall T[!FormIdent]::T[!FormIdent](TComponent* Owner)
[!if=(ModuleSource)]
    : TDataModule(Owner)
[!endif]
{
}

static void Register()
{
    std::unique_ptr<TSkyholdResourceAttributes> attributes(new TSkyholdResourceAttributes());
    attributes->ResourceName = "[!ResourceName]";
[!if=(DBEndPoints)]
[!DBEndPointsAttr]
[!endif]
    RegisterResource(__typeinfo(T[!FormIdent]), attributes.release());
}
)";

// cpp\newSkyholdmodules.h
const char* const kCppHeader = R"(#ifndef [!ModuleIdent]H
#define [!ModuleIdent]H
#include <System.Classes.hpp>
#include <Skyhold.Resource.hpp>
[!if=(DBEndPoints)]
#include <DadoVAD.Comp.Client.hpp>
#include <Skyhold.Resource.DataSet.hpp>
[!endif]

[!if=(ModuleSource)]
class T[!FormIdent] : public TDataModule
[!endif]
[!if=(UnitSource)]
class T[!FormIdent] : public TObject
[!endif]
{
__published:
[!if=(DBEndPoints)]
[!DBEndPointsDecl]
[!endif]
public:
    __fastcall T[!FormIdent](TComponent* Owner);
};
#endif
)";

// Selects the C++ templates; any other personality gets the Pascal one.
bool isCorvane(const QString& Personality)
{
    return Personality.compare(u"Corvane.Personality", Qt::CaseInsensitive) == 0;
}

// Answers the host's questions while it creates one module. Whether that is a data module or a
// plain unit is fixed at construction, and the type, ancestor, form and template answers all
// follow from that one flag, so they cannot disagree. The generator is held by reference and must
// outlive this object, and its properties must be up to date before the host starts asking.
class TSkyholdModuleCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    TSkyholdModuleCreator(const TFleetcoreExpertsModule& Module, bool DataModule)
        : module_(Module), dataModule_(DataModule)
    {}
    QString GetCreatorType() override { return dataModule_ ? QStringLiteral("Form") : QStringLiteral("Unit"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    // The new module goes into the active project; without module services there is no owner and
    // the result is null.
    IPtr<IInterface> GetOwner() override
    {
        const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
        return services ? IPtr<IInterface>(services->GetActiveProject()) : IPtr<IInterface>();
    }
    // Together with the empty file names below, this leaves the naming to the host, which is why
    // the module identifier arrives only as an argument of the New... calls.
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return dataModule_ ? QStringLiteral("DataModule") : QString(); }
    QString GetImplFileName() override { return {}; }
    QString GetIntfFileName() override { return {}; }
    // This name comes from the generator's last UpdateProperties, the same run that set the
    // FormIdent used in the source templates, so form and class match.
    QString GetFormName() override { return dataModule_ ? module_.DataModuleFormName() : QString(); }
    // The source is delivered by NewImplFile, so this text variant stays empty.
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return dataModule_; }
    bool GetShowSource() override { return true; }
    // A plain unit has no form and returns null here, in step with GetShowForm.
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override
    {
        return dataModule_ ? StringToIOTAFile(module_.ExpandFormTemplate()) : IPtr<IOTAFile>();
    }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString&, const QString&) override
    {
        return StringToIOTAFile(fill(isCorvane(module_.Personality()) ? kCppModule : kPascalModule, ModuleIdent));
    }
    // A Pascal unit holds its interface and implementation in one file, so only C++ gets a second
    // one.
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString&, const QString&) override
    {
        if (!isCorvane(module_.Personality())) return {};
        return StringToIOTAFile(fill(kCppHeader, ModuleIdent));
    }
    void FormCreated(const IPtr<IInterface>&) override {}

private:
    // Expands one template with a new filter per call, so no variable carries over from one file
    // to the next. ModuleSource and UnitSource are always opposites, which leaves exactly one
    // class heading in the Pascal unit and in the C++ header. With the FormIdent
    // "OrdersapiResource", for example, the class becomes TOrdersapiResource, derived from
    // TDataModule when ModuleSource is TRUE.
    QString fill(const char* Template, const QString& ModuleIdent)
    {
        const IPtr<IExpertFilter> filter = CoExpertFilter::Create();
        for (const auto& [n, v] : module_.TemplateProperties()) filter->SetVariable(n, v);
        filter->SetVariable(QStringLiteral("ModuleIdent"), ModuleIdent);
        filter->SetVariable(QStringLiteral("ModuleSource"),
                            dataModule_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        filter->SetVariable(QStringLiteral("UnitSource"),
                            dataModule_ ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
        filter->SetVariable(QStringLiteral("AncestorIdent"), QStringLiteral("TDataModule"));
        QString text = QString::fromUtf8(Template);
        // The templates are written with bare LF. The conversion has to come before the filtering,
        // because the inserted endpoint texts already end their lines with CR LF and would
        // otherwise get a second CR.
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return filter->FilterText(text);
    }
    const TFleetcoreExpertsModule& module_;
    bool dataModule_;
};

// The project component: its modules come from the generator.
class TFleetcoreProject : public TCustomExpertsProject {
public:
    // May be left empty, in which case the project is made without modules.
    std::function<void()> OnCreateModules;
    void CreateModules() override
    {
        if (OnCreateModules) OnCreateModules();
    }
};

} // namespace

// Sets up a project component, lets it make the project and call back for the modules, then
// applies the project options. If making the project raises, the recorded calls stay those of the
// previous run and the options step is skipped.
IPtr<IOTAProject> TFleetcoreExpertsModule::CreateProject()
{
    // Clears the flag on every way out, exceptions included. It is still set while the callback
    // runs, and that is how CreateModule knows that a project is being made.
    struct Creating {
        bool& Flag;
        explicit Creating(bool& F) : Flag(F) { Flag = true; }
        ~Creating() { Flag = false; }
    } creating(FCreatingProject);
    TFleetcoreProject project;
    project.FrameworkType = QStringLiteral("None");
    project.ProjectKind = FProjectKind;
    project.PlatformTypes = {QStringLiteral("Win32")};
    if (FPersonality.compare(u"Ornith.Personality", Qt::CaseInsensitive) == 0)
        project.PlatformTypes << QStringLiteral("Linux64");
    project.SetProperty(etProject, QStringLiteral("ProjectType"), QStringLiteral("Package"));
    // Runs inside project.CreateProject below, so capturing this is enough: the component is a
    // local and does not outlive the call.
    project.OnCreateModules = [this] {
        if (FFleetcorePackageOptions.CreateModule) CreateModule();
    };
    const IPtr<IOTAProject> made = project.CreateProject(FPersonality);
    FProjectCalls = project.Calls;
    // An empty package gets its options only here. One with a module has already had them set once
    // by CreateModule, and this call applies them again after the module exists.
    SetProjectOptions();
    return made;
}

// Serves both the package wizard, through the callback in CreateProject, and adding a module to a
// project that already exists. In the second case the flag is normally off and the project's
// options are left alone.
IPtr<IOTAModule> TFleetcoreExpertsModule::CreateModule()
{
    if (FCreatingProject) SetProjectOptions();
    // Must come before the creator is handed over, since the host reads the form name and the
    // template properties through it during the call below.
    UpdateProperties();
    const auto creation = kx::hostModuleCreation();
    // Passed to the creator by value, so the kind of module stays the same throughout the
    // creation.
    const bool dataModule =
        FResourceModuleOptions.ResourceFileType == SkyholdExpertsFeatures::TResourceFileType::DataModuleFile;
    return creation->CreateModule(
        IPtr<IOTACreator>(static_cast<IOTAModuleCreatorFiles*>(new TSkyholdModuleCreator(*this, dataModule))));
}

} // namespace SkyholdExpertsCreatorsUnit
