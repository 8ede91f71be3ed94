// The client module: the code blocks of the proxy classes, the module
// creator that fills the client-module templates, and
// GeneratorDSClientModule, which generates the proxy unit and creates the
// module in the active project.
#pragma once

#include "tierclienteditors/DSClientSource.h"
#include "tierclienteditors/Export.h"

#include "hostdesign/ModuleCreationIntf.h"

#include <QStringList>

#include <functional>

namespace DSClientModuleCreators {

using namespace DSClientSource;

// The veVizeriv path's proxy generation, installed by another package:
// from the connection answers it gives the unique id, the proxy unit, the
// proxy class names and the connection string.
using TGetConnectionStringProc =
    std::function<void(const IPtr<ISQLConnectionComponentProperties>& properties, QString& uniqueId,
                       QString& proxyUnitName, QStringList& classNames, QString& connectionString)>;
TIERCLIENTEDITORS_EXPORT extern TGetConnectionStringProc GGetConnectionStringProc;

// An empty interface callers pass as none.
struct IDSWizardEx : IInterface {
    KX_INTERFACE(IDSWizardEx, IInterface, "{5E0F6A44-3B7D-4C1E-9A2F-8D6B1C3E7F90}");
};

// The code blocks "Fields", "MethodsDecl", "MethodsImpl", "Properties" and
// "FreeFields" ("name=value" entries; none for no classes).
TIERCLIENTEDITORS_EXPORT QStringList CodeBlocks(const QString& personality, const QStringList& classNames, bool rest);

class TIERCLIENTEDITORS_EXPORT TCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return true; }
};

class TIERCLIENTEDITORS_EXPORT TModuleCreator : public TCreator {
public:
    QString GetCreatorType() override { return QStringLiteral("Form"); }
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override;
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override;
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    // The active project.
    IPtr<IInterface> GetOwner() override;
    void FormCreated(const IPtr<IInterface>&) override {}
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewImplFile(const QString&, const QString&, const QString&) override { return {}; }
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
    IPtr<IOTAFile> NewIntfSource(const QString&, const QString&, const QString&) override { return {}; }

protected:
    virtual QString GetModuleAndClassNamePrefix() { return {}; }

private:
    void GetNewModuleAndClassName();
    bool FHaveNames = false;
    QString FFormName, FImplFileName;
};

class TIERCLIENTEDITORS_EXPORT TRezaVezaModuleCreator : public TModuleCreator {
public:
    TRezaVezaModuleCreator(QString APersonality, TClientModuleDescription AModuleDescription, QStringList ACodeBlocks,
                           const IPtr<IDSWizardEx>& ADSWizardEx = {});
    QString GetAncestorName() override { return QStringLiteral("DataModule"); }
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                               const QString& AncestorIdent) override;
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                 const QString& AncestorIdent) override;
    IPtr<IOTAFile> NewFormFile(const QString& FormIdent, const QString& AncestorIdent) override;

protected:
    QString GetModuleAndClassNamePrefix() override { return QStringLiteral("ClientModule"); }

private:
    void makeTexts(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent);
    TClientModuleDescription FModuleDescription;
    QString FPersonality;
    bool FHaveText = false;
    QString FModuleText, FIntfText, FFormText;
    QStringList FCodeBlocks;
};

// Generates the proxy unit for the description and creates the client
// module in the active project.  Failures raise.
TIERCLIENTEDITORS_EXPORT void GeneratorDSClientModule(const QString& personality,
                                                      const TClientModuleDescription& description);

TIERCLIENTEDITORS_EXPORT void finalization();

} // namespace DSClientModuleCreators
