// The SOAP Server Interface gallery wizard (InvokableWizard.h).
#include "webservicehosteditors/InvokableWizard.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"
#include "rtl/Format.h"
#include "webserviceeditors/GenCreator.h"
#include "webserviceeditors/InvWizFrm.h"
#include "webserviceeditors/SoapDesConst.h"

#include <QUuid>

namespace {

// The braces and upper case give the text that the templates place in the interface's GUID. Each
// call returns a new value, so it must be called just once for each generated interface.
QString newGuidString() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// The file name without its first ".pas" (ignoring case).
QString withoutPas(const QString& fileName)
{
    QString s = fileName;
    const qsizetype at = s.indexOf(QLatin1String(".pas"), 0, Qt::CaseInsensitive);
    if (at >= 0) s.remove(at, 4);
    return s;
}

} // namespace

// Stores the choices made in the form. The file names and the class name come from SetOption,
// which must run before a source or file name is asked for.
TSoapSourceGen::TSoapSourceGen(const QString& unitIdent, const QString& typeIdent, const QString& activationModel,
                               bool samples, bool commenting, bool isPascal, const QString& frameWorkType)
    : FUnitIdent(unitIdent), FSamples(samples), FIsPascal(isPascal), FFrameWorkType(frameWorkType),
      FTypeIdent(typeIdent), FActivationModel(activationModel), FCommenting(commenting)
{}

// Derives the names for one pass of CreateUnits. With unit "Stock" and type "Quote", the Pascal
// implementation pass gives StockImpl.pas, StockIntf.pas and TQuote, while C++ gives Stock.cpp,
// Stock.h and TQuoteImpl.
void TSoapSourceGen::SetOption(TIntfImplOption option)
{
    FOption = option;
    if (FIsPascal) {
        // In the Pascal interface pass the interface unit itself travels as the implementation
        // file, so this name and FIntfFileName are then the same.
        FImplFileName = FUnitIdent + (option == iiPascalIntf ? QStringLiteral("Intf") : QStringLiteral("Impl"))
                        + QStringLiteral(".pas");
        FIntfFileName = FUnitIdent + QStringLiteral("Intf.pas");
        FImplClassName = QStringLiteral("T") + FTypeIdent;
    } else {
        FImplFileName = FUnitIdent + QStringLiteral(".cpp");
        FIntfFileName = FUnitIdent + QStringLiteral(".h");
        FImplClassName = QStringLiteral("T") + FTypeIdent + QStringLiteral("Impl");
    }
}

QString TSoapSourceGen::GetImplSource()
{
    if (!FIsPascal) return GetImplSourceCorvane();
    return FOption == iiPascalIntf ? GetIntfSourcePascal() : GetImplSourcePascal();
}

// Empty for Pascal, where the interface is a unit of its own that GetImplSource returns in the
// iiPascalIntf pass.
QString TSoapSourceGen::GetIntfSource() { return FIsPascal ? QString() : GetIntfSourceCorvane(); }

// Builds a fresh filter with the variables the templates share; callers add those that only their
// own template needs. FImplClassName is read here, so SetOption has to come first.
IPtr<IExpertFilter> TSoapSourceGen::GetExpertFilter()
{
    IPtr<IExpertFilter> f = CoExpertFilter::Create();
    // The bare unit name, since the C++ templates append ".h" or the guard's "H" themselves.
    f->SetVariable(QStringLiteral("IntfFileName"), FUnitIdent);
    f->SetVariable(QStringLiteral("InterfaceName"), FTypeIdent);
    f->SetVariable(QStringLiteral("ImplClassName"), FImplClassName);
    // The templates test Comments and Samples in conditional blocks; an option that is off leaves
    // its variable unset rather than set to FALSE.
    if (FCommenting) f->SetVariable(QStringLiteral("Comments"), QStringLiteral("TRUE"));
    if (FSamples) f->SetVariable(QStringLiteral("Samples"), QStringLiteral("TRUE"));
    f->SetVariable(QStringLiteral("FrameWorkType"), FFrameWorkType);
    f->SetVariable(QStringLiteral("Activation"), FActivationModel);
    f->SetVariable(QStringLiteral("CLX"), IsCLXProject() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    const auto custom = Supports<ICustomProject>(ActiveProject());
    const bool zuv = custom && custom->GetFrameworkType() == QLatin1String("ZUV");
    f->SetVariable(QStringLiteral("FrameWorkType"), zuv ? QStringLiteral("ZUV") : QStringLiteral("Loom"));
    return f;
}

QString TSoapSourceGen::GetIntfSourcePascal()
{
    const IPtr<IExpertFilter> f = GetExpertFilter();
    f->SetVariable(QStringLiteral("GUIDString"), newGuidString());
    f->SetVariable(QStringLiteral("IntfUnitName"), withoutPas(FIntfFileName));
    // The filtered text serves as a format string with the unit name as its argument, so a percent
    // sign in the template is read as a format specifier. The C++ templates skip this step.
    return Format(f->FilterTemplate(GetTemplateDir(), QStringLiteral("SoapWebServiceIntf.pas")), {TVarRec(FUnitIdent)});
}

QString TSoapSourceGen::GetImplSourcePascal()
{
    const IPtr<IExpertFilter> f = GetExpertFilter();
    f->SetVariable(QStringLiteral("ImplUnitName"), withoutPas(FImplFileName));
    f->SetVariable(QStringLiteral("IntfUnitName"), withoutPas(FIntfFileName));
    return Format(f->FilterTemplate(GetTemplateDir(), QStringLiteral("SoapWebServiceImpl.pas")), {TVarRec(FUnitIdent)});
}

QString TSoapSourceGen::GetIntfSourceCorvane()
{
    const IPtr<IExpertFilter> f = GetExpertFilter();
    f->SetVariable(QStringLiteral("GUIDString"), newGuidString());
    return f->FilterTemplate(GetCppTemplateDir(), QStringLiteral("SoapWebService.h"));
}

QString TSoapSourceGen::GetImplSourceCorvane()
{
    return GetExpertFilter()->FilterTemplate(GetCppTemplateDir(), QStringLiteral("SoapWebService.cpp"));
}

// Repeats the suffix choice of SetOption without the extension, so the two must change together.
QString TSoapSourceGen::GetImplFileUnit() const
{
    if (!FIsPascal) return FUnitIdent;
    return FUnitIdent + (FOption == iiPascalIntf ? QStringLiteral("Intf") : QStringLiteral("Impl"));
}

QString TSoapSourceGen::GetIntfFileUnit() const { return FIsPascal ? QString() : FUnitIdent; }

TSOAPWebCodeGenWizard::TSOAPWebCodeGenWizard(const QString& personality) : TGenericWizard(personality)
{
    OffersFrameworks = true;
    Author = QStringLiteral("Vantrel");
    Comment =
        QStringLiteral("Creates an interface with methods that are exposed as a Web Service. Use this Wizard with SOAP "
                       "Server Applications.");
    IDString = QStringLiteral("Kestrix.SOAPInterfaceWizard");
    Name = QStringLiteral("SOAP Server Interface");
    Page = IsPascal(personality) ? QStringLiteral("Kestrix.Ornith.Web") : QStringLiteral("Kestrix.Corvane.Web");
    IconResource = QStringLiteral("INVOKABLEWIZARD");
}

TSOAPWebCodeGenWizard::TSOAPWebCodeGenWizard(const QString& personality, const QString& frameWorkType)
    : TSOAPWebCodeGenWizard(personality)
{
    FrameWorkType = frameWorkType;
}

void TSOAPWebCodeGenWizard::Execute()
{
    // The callback captures this, and the form that holds it lives on the stack, so CreateUnits
    // has to run before the modal call returns.
    TFrmInvWiz form(nullptr, FrameWorkType, IsPascal(Personality),
                    [this](const QString& u, const QString& t, const QString& a, bool s, bool c, bool p,
                           const QString& f) { CreateUnits(u, t, a, s, c, p, f); });
    ShowModalForm(&form, 12202);
}

// Makes one module per option: Pascal yields the implementation unit and then the interface unit,
// while C++ yields a single module with source and header. Without the module creation service it
// returns silently and nothing is made.
void TSOAPWebCodeGenWizard::CreateUnits(const QString& AUnitIdent, const QString& ATypeIdent,
                                        const QString& AActivationModel, bool ASamples, bool ACommenting, bool IsPascal,
                                        const QString& AFrameWorkType)
{
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    if (!creation) return;
    IPtr<TGenCreator> creator(new TGenCreator);
    TSoapSourceGen gen(AUnitIdent, ATypeIdent, AActivationModel, ASamples, ACommenting, IsPascal, AFrameWorkType);
    const QList<TIntfImplOption> options =
        IsPascal ? QList<TIntfImplOption>{iiPascalImpl, iiPascalIntf} : QList<TIntfImplOption>{iiCorvane};
    for (TIntfImplOption option : options) {
        // Must precede the getters below, which depend on the option and names set here; the one
        // creator is refilled on every pass.
        gen.SetOption(option);
        creator->ImplSource = gen.GetImplSource();
        creator->IntfSource = gen.GetIntfSource();
        creator->IntfFileName = gen.IntfFileName();
        creator->ImplFileName = gen.ImplFileName();
        const IPtr<IOTAModule> module =
            creation->CreateModule(IPtr<IOTACreator>(static_cast<IOTAModuleCreatorFiles*>(creator.get())));
        if (const auto files = Supports<IOTAModuleFiles>(module)) files->Show();
    }
}

namespace InvokableWizard {

namespace {
kx::RegistrationList gRegistrations;
} // namespace

void Register()
{
    // One wizard per personality; the constructor picks the gallery page from it.
    for (const QString& personality : {QStringLiteral("Ornith.Personality"), QStringLiteral("Corvane.Personality")})
        gRegistrations << kx::addWizard(
            IPtr<IOTAWizard>(static_cast<IOTARepositoryWizard160*>(new TSOAPWebCodeGenWizard(personality))));
}

void finalization() { gRegistrations.reset(); }

} // namespace InvokableWizard
