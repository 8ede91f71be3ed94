// The module-handler gauntlet: its members are asked to attach their
// handlers to every module the host makes, project modules
// (kx::newProject, kx::loadProjectFile) and document modules
// (kx::openModule, kx::createModule) alike, before anybody else sees the
// module.
//
//     const int index = kx::addModuleHandlerGauntletMember(member, 900);
//     ...
//     kx::removeModuleHandlerGauntletMember(index);
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

// A member of the gauntlet.  Module: the project (IOTAProject) or the
// document module (TDocumentModule) the host made.
class HOSTDESIGN_EXPORT TModuleHandlerGauntletMember : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    virtual void AttachHandler(const IPtr<IInterface>& Module) = 0;
};

namespace kx {
// Members with a higher priority are asked first; equal priorities in the
// order added.  Add answers an index for Remove.
HOSTDESIGN_EXPORT int addModuleHandlerGauntletMember(const IPtr<TModuleHandlerGauntletMember>& Member, int Priority);
HOSTDESIGN_EXPORT void removeModuleHandlerGauntletMember(int Index);
// Hands a module the host made to every member, highest priority first.
HOSTDESIGN_EXPORT void runModuleHandlerGauntlet(const IPtr<IInterface>& Module);
} // namespace kx
