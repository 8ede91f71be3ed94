// A template-driven unit creator (TWebServiceModuleCreator) and the two
// routines published for other packages: CreateModules and
// GetUniqueFileName.
#pragma once

#include "webserviceeditors/Export.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ModuleCreationIntf.h"

#include <QString>

class WEBSERVICEEDITORS_EXPORT TWebServiceModuleCreator : public TInterfacedObject, public IOTAModuleCreatorFiles {
public:
    KX_INTERFACES(IOTAModuleCreatorFiles)
    TWebServiceModuleCreator(const IPtr<IExpertFilter>& filter, const QString& sourceTemplate,
                             const QString& sourceName, const QString& intfTemplate, const QString& intfName);

    QString GetCreatorType() override { return QStringLiteral("Unit"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override;
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override;
    QString GetIntfFileName() override;
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return false; }
    bool GetShowSource() override { return true; }
    IPtr<IOTAFile> NewFormFile(const QString&, const QString&) override { return {}; }
    // The source template expanded by the filter (none without a template
    // name); a ".cpp" or ".h" template comes from the C++ template folder.
    IPtr<IOTAFile> NewImplFile(const QString& ModuleIdent, const QString& FormIdent,
                               const QString& AncestorIdent) override;
    IPtr<IOTAFile> NewIntfSource(const QString& ModuleIdent, const QString& FormIdent,
                                 const QString& AncestorIdent) override;
    void FormCreated(const IPtr<IInterface>&) override {}

private:
    IPtr<IOTAFile> expand(const QString& templateName);

    IPtr<IExpertFilter> FExpertFilter;
    QString FSourceTemplate, FSourceName, FIntfTemplate, FIntfName;
};

// Creates one module through the host's module services.
WEBSERVICEEDITORS_EXPORT IPtr<IOTAModule> CreateModules(const IPtr<IExpertFilter>& filter,
                                                        const QString& sourceTemplate, const QString& sourceName,
                                                        const QString& intfTemplate, const QString& intfName);
// prefix + n + suffix for the first n = 1, 2, ... that no open module has as
// its file name (file-name part, ignoring case).
WEBSERVICEEDITORS_EXPORT QString GetUniqueFileName(const QString& prefix, const QString& suffix);
