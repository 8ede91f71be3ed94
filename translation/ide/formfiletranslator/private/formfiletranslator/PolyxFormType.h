// The registry of form file types: each type names its form-file and
// notes-file extensions, answers which properties are localizable and
// creates the designer form that shows a loaded form.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxUtils.h"

#include "rtl/Interfaces.h"

#include <QString>

#include <vector>

// Told when the user closes a shown form.
struct IPolyxDesignerFormNotifier : IDispatch {
    KX_INTERFACE(IPolyxDesignerFormNotifier, IDispatch, "{445EE013-F2C4-487D-9B53-82B168634191}");
    virtual void FormClosed(bool original) = 0;
};

// The window that hosts a form read from a binary form file: the original
// as a preview, the translation with a designer.  Failures raise the class
// library's exceptions.
struct IPolyxDesignerForm : IDispatch {
    KX_INTERFACE(IPolyxDesignerForm, IDispatch, "{AD21CB78-00E5-4F83-B6B0-8FB219A0A01C}");
    // Attaches a designer (from the factory the designer unit installs).
    virtual void CreateDesigner(const QString& rootName) = 0;
    // Frees the form.
    virtual void Release() = 0;
    virtual void LoadFromFile(const QString& fileName, std::uint32_t lcid, bool original) = 0;
    // The designer and its options side (one object); nil without one.
    virtual IPtr<IDispatch> GetDesigner() = 0;
    virtual IPtr<IDispatch> GetDesignerOptions() = 0;
    virtual int GetLeft() = 0;
    virtual int GetTop() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual bool GetStayOnTop() = 0;
    virtual bool GetVisible() = 0;
    virtual void SetStayOnTop(bool value) = 0;
    virtual void SetVisible(bool value) = 0;
    virtual void SetNotifier(const IPtr<IPolyxDesignerFormNotifier>& notifier) = 0;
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
