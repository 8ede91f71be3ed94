// The "IDE" script engine: reads the script's text and leaves the editor,
// the template, its points and the cancel flag as they are.
#include "snippetmanager/IDETemplateScript.h"

void TIDETemplateEngine::Execute(const IPtr<IOTACodeTemplate>&, const IPtr<IOTACodeTemplatePoint>&,
                                 const IPtr<IInterface>&, const IPtr<IOTACodeTemplateScript>& script, bool&)
{
    if (script) (void)script->GetScript();
}

namespace IDETemplateScript {
void Register() { TIDETemplateEngine::Register(); }
} // namespace IDETemplateScript
