// The SOAP Server Interface gallery wizard: it asks for a service name and
// unit identifier ("Add New WebService") and creates the interface and
// implementation units of an invokable service from the host's templates.
#pragma once

#include "webservicehosteditors/Export.h"

#include "hostdesign/ExpertFilter.h"
#include "webserviceeditors/GenWizard.h"

#include <QString>

enum TIntfImplOption { iiCorvane, iiPascalIntf, iiPascalImpl };

// The texts of one service's units, from the template folder's
// "SoapWebServiceIntf.pas", "SoapWebServiceImpl.pas" and its "cpp"
// subfolder's "SoapWebService.h" and "SoapWebService.cpp".  The Pascal
// templates are format strings taking the unit identifier.
class WEBSERVICEHOSTEDITORS_EXPORT TSoapSourceGen {
public:
    TSoapSourceGen(const QString& unitIdent, const QString& typeIdent, const QString& activationModel, bool samples,
                   bool commenting, bool isPascal, const QString& frameWorkType);

    void SetOption(TIntfImplOption option);
    TIntfImplOption Option() const { return FOption; }
    QString GetImplSource();
    QString GetIntfSource();
    QString GetImplSourcePascal();
    QString GetIntfSourcePascal();
    QString GetImplSourceCorvane();
    QString GetIntfSourceCorvane();
    // A new template filter with the service's fields.
    IPtr<IExpertFilter> GetExpertFilter();
    QString GetImplFileUnit() const;
    QString GetIntfFileUnit() const;

    bool Commenting() const { return FCommenting; }
    QString ImplFileName() const { return FImplFileName; }
    QString IntfFileName() const { return FIntfFileName; }
    QString ImplClassName() const { return FImplClassName; }

private:
    QString FUnitIdent, FImplClassName;
    bool FSamples;
    TIntfImplOption FOption = iiPascalImpl;
    bool FIsPascal;
    QString FFrameWorkType, FTypeIdent, FActivationModel;
    bool FCommenting;
    QString FImplFileName, FIntfFileName;
};

class WEBSERVICEHOSTEDITORS_EXPORT TSOAPWebCodeGenWizard : public TGenericWizard {
public:
    explicit TSOAPWebCodeGenWizard(const QString& personality);
    TSOAPWebCodeGenWizard(const QString& personality, const QString& frameWorkType);
    // Shows "Add New WebService" with CreateUnits as its event.
    void Execute() override;
    void CreateUnits(const QString& AUnitIdent, const QString& ATypeIdent, const QString& AActivationModel,
                     bool ASamples, bool ACommenting, bool IsPascal, const QString& AFrameWorkType);
    QStringList GetFrameworkTypes() override { return {}; }
    QStringList GetPlatforms() override { return {QStringLiteral("Win32"), QStringLiteral("Win64")}; }
};

namespace InvokableWizard {
WEBSERVICEHOSTEDITORS_EXPORT void Register();
WEBSERVICEHOSTEDITORS_EXPORT void finalization();
} // namespace InvokableWizard

namespace SOAPServerWiz {
// The SOAP Server Application wizard's procedure for a personality.
WEBSERVICEHOSTEDITORS_EXPORT void ExecuteSoapServerWizard(const QString& personality);
WEBSERVICEHOSTEDITORS_EXPORT void Register();
WEBSERVICEHOSTEDITORS_EXPORT void finalization();
} // namespace SOAPServerWiz
