// The registry of form file types: each type names its form-file and
// notes-file extensions, answers which properties are localizable and
// creates the designer form that shows a loaded form.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxUtils.h"

#include "rtl/Interfaces.h"

#include <QString>

#include <vector>

// The form that hosts a loaded form for viewing; its methods come with the
// form viewer.
struct IPolyxDesignerForm : IDispatch {
    KX_INTERFACE(IPolyxDesignerForm, IDispatch, "{AD21CB78-00E5-4F83-B6B0-8FB219A0A01C}");
};

struct IPolyxFormType : IDispatch {
    KX_INTERFACE(IPolyxFormType, IDispatch, "{C0F9DE68-C582-4813-99D4-2CE9603FEBFB}");
    virtual IPtr<IPolyxDesignerForm> CreateDesignerForm(bool designMode) = 0;
    virtual QString GetFormExt() = 0;
    virtual QString GetNotesExt() = 0;
    virtual bool IsLocalizable(const QString& className, const QString& propName, const QString& propPath) = 0;
};

class FORMFILETRANSLATOR_EXPORT TPolyxFormTypes {
public:
    TPolyxFormTypes() = default;
    TPolyxFormTypes(const TPolyxFormTypes&) = delete;
    TPolyxFormTypes& operator=(const TPolyxFormTypes&) = delete;

    // Appends the type; nil is ignored.
    void RegisterFormType(const IPtr<IPolyxFormType>& formType);
    void UnregisterFormType(const IPtr<IPolyxFormType>& formType);
    int Count() const { return static_cast<int>(FFormTypes.size()); }
    int GetCount() const { return Count(); }
    IPtr<IPolyxFormType> Get(int index) const;
    // The form-file extensions joined by ";" (empty without types).
    QString GetExts() const;
    // The first type of that form-file (or notes-file) extension, compared
    // case-insensitively; nil when none.
    IPtr<IPolyxFormType> IndexOfExt(const QString& ext) const;
    IPtr<IPolyxFormType> IndexOfNotesExt(const QString& notesExt) const;

private:
    std::vector<IPtr<IPolyxFormType>> FFormTypes;
};

// The one registry, from the unit's initialization to its finalization.
FORMFILETRANSLATOR_EXPORT TPolyxFormTypes* PolyxFormTypes();

namespace PolyxFormType {
void initialization();
void finalization();
} // namespace PolyxFormType
