// The template-driven unit creator, CreateModules and GetUniqueFileName
// (WebServiceCrtrs.h).
#include "webserviceeditors/WebServiceCrtrs.h"

#include "webserviceeditors/GenWizard.h"
#include "webserviceeditors/SoapDesConst.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

TWebServiceModuleCreator::TWebServiceModuleCreator(const IPtr<IExpertFilter>& filter, const QString& sourceTemplate,
                                                   const QString& sourceName, const QString& intfTemplate,
                                                   const QString& intfName)
    : FExpertFilter(filter), FSourceTemplate(sourceTemplate), FSourceName(sourceName), FIntfTemplate(intfTemplate),
      FIntfName(intfName)
{}

// The new module goes into the project that is active when the owner is asked for.
IPtr<IInterface> TWebServiceModuleCreator::GetOwner() { return IPtr<IInterface>(ActiveProject().get()); }

QString TWebServiceModuleCreator::GetImplFileName()
{
    // An empty name stays empty instead of being expanded into a path.
    return FSourceName.isEmpty() ? QString() : ExpandFileName(FSourceName);
}

QString TWebServiceModuleCreator::GetIntfFileName()
{
    return FIntfName.isEmpty() ? QString() : ExpandFileName(FIntfName);
}

// Filters one template into a source file. The extension picks the folder: ".cpp" and ".h", in
// either case, come from the C++ templates, other extensions from the general ones. Without a
// template name or a filter the result is null.
IPtr<IOTAFile> TWebServiceModuleCreator::expand(const QString& templateName)
{
    if (templateName.isEmpty() || !FExpertFilter) return {};
    const QString ext = ExtractFileExt(templateName);
    const bool cpp = ext.compare(QLatin1String(".cpp"), Qt::CaseInsensitive) == 0
                     || ext.compare(QLatin1String(".h"), Qt::CaseInsensitive) == 0;
    return StringToIOTAFile(FExpertFilter->FilterTemplate(cpp ? GetCppTemplateDir() : GetTemplateDir(), templateName));
}

QString TWebServiceModuleCreator::NewImplSource(const QString& ModuleIdent, const QString& FormIdent,
                                                const QString& AncestorIdent)
{
    // Goes through NewImplFile so that both ways of asking give the same expanded template; a null
    // file becomes an empty string.
    const IPtr<IOTAFile> f = NewImplFile(ModuleIdent, FormIdent, AncestorIdent);
    return f ? f->GetSource() : QString();
}

IPtr<IOTAFile> TWebServiceModuleCreator::NewImplFile(const QString&, const QString&, const QString&)
{
    return expand(FSourceTemplate);
}

IPtr<IOTAFile> TWebServiceModuleCreator::NewIntfSource(const QString&, const QString&, const QString&)
{
    return expand(FIntfTemplate);
}

IPtr<IOTAModule> CreateModules(const IPtr<IExpertFilter>& filter, const QString& sourceTemplate,
                               const QString& sourceName, const QString& intfTemplate, const QString& intfName)
{
    // Module creation is an optional interface of the IDE services; without it no creator is made
    // and the result is null.
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    if (!creation) return {};
    return creation->CreateModule(
        IPtr<IOTACreator>(new TWebServiceModuleCreator(filter, sourceTemplate, sourceName, intfTemplate, intfName)));
}

// Returns the lowest number that is free among the open modules: with "Unit1.pas" and "Unit2.pas"
// open, the prefix "Unit" and suffix ".pas" give "Unit3.pas". Folders and case are ignored in the
// comparison, and files on disk that are not open are not looked at. The open list is finite, so
// the loop ends.
QString GetUniqueFileName(const QString& prefix, const QString& suffix)
{
    const QStringList open = kx::openDocModules();
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n) + suffix;
        bool taken = false;
        for (const QString& m : open)
            if (ExtractFileName(m).compare(name, Qt::CaseInsensitive) == 0) {
                taken = true;
                break;
            }
        if (!taken) return name;
    }
}
