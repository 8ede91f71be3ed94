// Temporary: the options interface until the options unit provides it.
#pragma once

#include "translationwin/PolyxW32ProjectOptions.h"

#include "hostdesign/ProjectDocuments.h"
#include "rtl/Paths.h"

// Supplies a Win32 project's options object with a default target name, while its editing methods
// do nothing and report no change or no object.
class TPolyxW32OptionsInterface : public TPolyxBaseResDLLOptionsInterface {
public:
    explicit TPolyxW32OptionsInterface(TDocumentProject* Project)
        : TPolyxBaseResDLLOptionsInterface(std::make_unique<TPolyxW32Options>(), Project)
    {
        // "App_DEU.kpxproj" gives the target "App_DEU.dll" in the same directory; a null project
        // leaves the target name as it is.
        if (Project) FOptions->TargetName = ChangeFileExt(Project->GetFileName(), QStringLiteral(".dll"));
    }
    bool Edit(const QString&) override { return false; }
    void EditLocalOptions_(const QString&) override {}
    std::unique_ptr<TPolyxPropertyObject> CreateLocalOption() override { return nullptr; }
};
