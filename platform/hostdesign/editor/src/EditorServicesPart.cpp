// The editor part's services through the IDE services object: the editor
// services (EditorAPI.cpp), the editor-view service (EditorViews.cpp) and
// the help services (HelpAPI.cpp); a reset closes the editor views, whose
// pages may belong to packages whose code goes next.
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/Hintwise.h"
#include "hostdesign/HostServiceParts.h"

namespace {

HResult queryEditorPartServices(const TGUID& iid, void** obj)
{
    if (iid == IOTAEditorViewServices::IID) return kx::hostEditorViewServices()->QueryInterface(iid, obj);
    if (iid == IOTAHintwiseServices::IID) return kx::hintwiseServices()->QueryInterface(iid, obj);
    if (kx::queryEditorHostServices(iid, obj) == S_OK) return S_OK;
    return kx::queryHelpHostServices(iid, obj);
}

const kx::HostServicePartHandle gEditorPart({&queryEditorPartServices, &kx::closeAllEditorViews, nullptr});

} // namespace
