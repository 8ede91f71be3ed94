// FilterExpertFile: a template of the host's Win32 template folder run
// through the expert filter into a new file.
#include "ornithcomwizards/PasProCrtrs.h"

#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace PasComExpertCodegen {

IPtr<IOTAFile> FilterExpertFile(const IPtr<IExpertFilter>& Filter, const QString& TemplateName,
                                const QString& ModuleFileName, const QString& Extension)
{
    auto services = Supports<IOTAServices>(KestrixIDEServices());
    QString folder = services ? services->GetTemplateDirectory() : QString();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    folder += QStringLiteral("OrnithWin32/");
    const QString path = folder + TemplateName;
    if (!QFileInfo(path).isFile()) throw Exception(Format(sWizardFileNotFound, {path}));
    const QString text = Filter->FilterTemplate(folder, TemplateName);
    return IPtr<IOTAFile>(new TStringFile(text, ChangeFileExt(ModuleFileName, Extension)));
}

} // namespace PasComExpertCodegen
