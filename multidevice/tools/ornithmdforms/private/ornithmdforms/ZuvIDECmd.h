// The ZUV commands of the Pascal personality: the "VozaRurevo Frame" item
// of the gallery, the project-form template through which the ZUV forms of
// the open project become ancestors of inherited forms, the creators that
// fill the package's "ZUVIDECMD" templates, and the registration that ends
// with the framework step, the ZUV component creator and the designer.
#pragma once

#include "ornithmdforms/Export.h"

#include "ornithhostcore/FormCreators.h"

namespace ZuvIDECmd {

// The template of an index (0 frame unit, 1 program, 2 form unit); empty
// outside IDERegister's lifetime.
ORNITHMDFORMS_EXPORT QString ZuvTemplate(int Index);

class ORNITHMDFORMS_EXPORT TPascalZuvFormCreator : public TPascalFormCreator {
public:
    using TPascalFormCreator::TPascalFormCreator;
    QString FormFileExtension() const override { return QStringLiteral(".zuv"); }
    // Template 2 with the unit, form and ancestor names; raises
    // EInvalidIdent when one is not an identifier.
    IPtr<IOTAFile> GetSource() override;
};

class ORNITHMDFORMS_EXPORT TPascalZuvFrameCreator : public TPascalZuvFormCreator {
public:
    using TPascalZuvFormCreator::TPascalZuvFormCreator;
    // Template 0: a frame has no variable.
    IPtr<IOTAFile> GetSource() override;
    QString BaseName() const override { return QStringLiteral("Frame"); }
};

class ORNITHMDFORMS_EXPORT TNewZuvFrame : public TNewPascalFormItem {
public:
    QStringList GetFrameworks() override { return {QStringLiteral("ZUV")}; }
    QString DefaultAncestor() const override { return QStringLiteral("Frame"); }
    IPtr<ISourceCreator> CreateFormModule(const QString& Ancestor) override;
};

class ORNITHMDFORMS_EXPORT TNewZuvInheritedProjectModule : public TProjectFormTemplate {
public:
    QStringList GetFrameworks() { return {QStringLiteral("ZUV")}; }
    IPtr<IOTAModuleCreator> GetModuleCreator() override;
};

ORNITHMDFORMS_EXPORT void finalization();
ORNITHMDFORMS_EXPORT void IDERegister();

} // namespace ZuvIDECmd
