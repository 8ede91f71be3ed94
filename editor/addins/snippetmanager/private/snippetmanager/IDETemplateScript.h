// The default template script engine of the script language "IDE" (unit
// IDETemplateScript).  The package never registers it; its Execute reads
// the script and changes nothing.
#pragma once

#include "snippetmanager/CodeTemplateAPI.h"
#include "snippetmanager/Export.h"

class SNIPPETMANAGER_EXPORT TIDETemplateEngine : public TInterfacedObject, public IOTACodeTemplateScriptEngine {
public:
    KX_INTERFACES(IOTACodeTemplateScriptEngine)
    QString GetIDString() override { return QStringLiteral("Kestrix.TemplateScriptEngine.IDE.Default"); }
    QString GetLanguage() override { return QStringLiteral("IDE"); }
    void Execute(const IPtr<IOTACodeTemplate>& codeTemplate, const IPtr<IOTACodeTemplatePoint>& point,
                 const IPtr<IInterface>& syncPoints, const IPtr<IOTACodeTemplateScript>& script, bool& cancel) override;
    // The class's registration: does nothing.
    static void Register() {}
};

namespace IDETemplateScript {
// The unit's registration procedure: does nothing.
void Register();
} // namespace IDETemplateScript
