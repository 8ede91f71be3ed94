/*
 * Goes from the current source module to its first form editor and on to that editor's designer,
 * giving null when a step finds nothing.
 */
#include "echorelay/MirrorCommon.h"

namespace MirrorCommon {

IPtr<IOTAFormEditor> GetActiveFormEditor()
{
    const IPtr<kx::TSourceModule> module = kx::currentSourceModule();
    if (!module) return {};
    for (const IPtr<IInterface>& editor : module->ModuleFileEditors())
        if (const auto formEditor = Supports<IOTAFormEditor>(editor)) return formEditor;
    return {};
}

IPtr<IDesigner> GetActiveFormDesigner()
{
    const auto native = Supports<INTAFormEditor>(GetActiveFormEditor());
    return native ? native->GetFormDesigner() : IPtr<IDesigner>();
}

} // namespace MirrorCommon
