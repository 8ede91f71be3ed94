// The version information a project's options carry (the host's
// IProjectVersionOptions): the object the version-information page edits.
// A project of the host gets one with its module (made on first use, as
// its compiler options are); a personality's own project may answer the
// interface itself.
//
//     if (auto v = kx::projectVersionOptions(project)) v->GetVersionInfo()->IncludeVersionInfo = true;
//
// The interface id is of our own choosing.
#pragma once

#include "hostdesign/VersionInfo.h"
#include "rtl/Interfaces.h"

struct IProjectVersionOptions : IInterface {
    KX_INTERFACE(IProjectVersionOptions, IInterface, "{E866C641-C70D-4198-9872-A84362B5DA87}");
    // The options' version information; it lives as long as the object.
    virtual TVersionInfo* GetVersionInfo() = 0;
};

namespace kx {
// The project's version options: what the project answers itself, else the
// ones kept with its module (made on first use); null for null or for an
// object that is no project.
HOSTDESIGN_EXPORT IPtr<IProjectVersionOptions> projectVersionOptions(const IPtr<IInterface>& Project);
} // namespace kx
