// The form viewer: a form file shown as a real window, the original as a
// read-only preview and the translation in a light design mode.  The form
// in question is written as a binary form into the tools' private temporary
// folder and read into a generic form of the class library's standard
// controls (unknown classes become placeholders).  Also the form type the
// form translator registers (".ofm" and ".ofn"), with its test whether a
// property is localizable.
//
// Substitute classes that hand texts to native controls as wide text when
// the form's code page differs from the system's are not needed here: Qt
// widgets take Unicode text, so the class substitution is the identity.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxFormType.h"

#include "loom/Controls.h"

#include <QPointer>

#include <functional>
#include <memory>

// Makes the designer of a translated form: the designer unit installs it
// while the package is loaded; without one the translated form has none.
// The answer is the designer object, which also answers its options.
// Setting one answers the one it replaced (an empty one removes it).
using TPolyxDesignerFactory = std::function<IPtr<IDispatch>(TCustomForm& form, const QString& rootName)>;
FORMFILETRANSLATOR_EXPORT TPolyxDesignerFactory SetPolyxDesignerFactory(TPolyxDesignerFactory factory);

// The dispatch side of the viewer's interfaces: every method answers
// E_NOTIMPL, as TPolyxStubIDispatch does.
#define POLYX_OFM_STUB_DISPATCH                                                                                        \
    HResult GetTypeInfoCount(int*) override { return E_NOTIMPL; }                                                      \
    HResult GetTypeInfo(int, std::uint32_t, void**) override { return E_NOTIMPL; }                                     \
    HResult GetIDsOfNames(const TGUID&, const QStringList&, std::uint32_t, std::int32_t*) override                     \
    {                                                                                                                  \
        return E_NOTIMPL;                                                                                              \
    }                                                                                                                  \
    HResult Invoke(std::int32_t, const TGUID&, std::uint32_t, std::uint16_t, void*, void*, void*, std::uint32_t*)      \
        override                                                                                                       \
    {                                                                                                                  \
        return E_NOTIMPL;                                                                                              \
    }

// Sets a property of the form (an object name equal to the form's name,
// ignoring case) or of its component of that name from text, as the
// designer does: integers also by identifier (colour names), a value that
// does not fit the property is ignored.  False when nothing was set.
FORMFILETRANSLATOR_EXPORT bool PolyxSetFormPropValue(TCustomForm& form, const QString& objectName,
                                                     const QString& propName, const QString& value);

class FORMFILETRANSLATOR_EXPORT TPolyxFormType : public TInterfacedObject, public IPolyxFormType {
public:
    KX_INTERFACES(IPolyxFormType)
    IPtr<IPolyxDesignerForm> CreateDesignerForm(bool designMode) override;
    QString GetFormExt() override { return QStringLiteral(".ofm"); }
    QString GetNotesExt() override { return QStringLiteral(".ofn"); }
    // True unless the class is one a design package registered and it has
    // that property, which then must lie in the host's localizable
    // category (for a sub-object property: the path's last name in the
    // sub-object's class).
    bool IsLocalizable(const QString& className, const QString& propName, const QString& propPath) override;
    POLYX_OFM_STUB_DISPATCH
};

class FORMFILETRANSLATOR_EXPORT TPolyxDesignerForm : public TInterfacedObject, public IPolyxDesignerForm {
public:
    KX_INTERFACES(IPolyxDesignerForm)
    POLYX_OFM_STUB_DISPATCH
    explicit TPolyxDesignerForm(bool designMode);
    ~TPolyxDesignerForm() override;

    void CreateDesigner(const QString& rootName) override;
    void Release() override;
    // Reads the file into a new form; on failure the form held before stays
    // and nothing of the new one is left.
    void LoadFromFile(const QString& fileName, std::uint32_t lcid, bool original) override;
    IPtr<IDispatch> GetDesigner() override { return FDesigner; }
    IPtr<IDispatch> GetDesignerOptions() override { return FDesigner; }
    int GetLeft() override;
    int GetTop() override;
    int GetWidth() override;
    int GetHeight() override;
    void SetLeft(int value) override;
    void SetTop(int value) override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    bool GetStayOnTop() override;
    bool GetVisible() override;
    void SetStayOnTop(bool value) override;
    void SetVisible(bool value) override;
    void SetNotifier(const IPtr<IPolyxDesignerFormNotifier>& notifier) override;

    // The form (null after Release).
    TCustomForm* Form() const { return FForm.get(); }
    bool DesignMode() const { return FDesignMode; }

private:
    TCustomForm& form();
    void hookClose();

    bool FDesignMode;
    std::unique_ptr<TCustomForm> FForm;
    IPtr<IDispatch> FDesigner;
    IPtr<IPolyxDesignerFormNotifier> FNotifier;
    QPointer<QObject> FCloseFilter;
};

// The one viewer of the process (OFMViewer()).  OnClose tells which form
// the user closed (true: the original).
class FORMFILETRANSLATOR_EXPORT TOFMViewer {
public:
    TOFMViewer() = default;
    ~TOFMViewer();
    TOFMViewer(const TOFMViewer&) = delete;
    TOFMViewer& operator=(const TOFMViewer&) = delete;

    // Builds the form of the form file F unless it exists; nothing when no
    // form type serves F's extension or the creator fails.  A form that
    // fails to read raises, leaving no form behind.
    void CreateForm(const QString& fileName, bool orig);
    void ShowForm(const QString& fileName, bool orig, bool stayOnTop);
    void HideForm(bool orig);
    void DestroyForm(bool orig);
    void UpdateFormStyle(bool orig, bool stayOnTop);
    // The translated form's designer takes the form-designer options.
    void UpdateDesignerOptions();
    IPtr<IDispatch> GetDesigner() const;
    IPtr<IDispatch> GetDesignerOptions() const;
    IPtr<IPolyxDesignerForm> Form(bool orig) const { return orig ? FOrigForm : FXlatForm; }

    std::function<void(bool original)> OnClose;

    // The left edge of a form W wide on a screen S wide: the original
    // centred in the left half, the translation in the right half, moved
    // in when it would cross the right edge, never below 0.
    static int PlaceLeft(int formWidth, int screenWidth, bool orig);

private:
    IPtr<IPolyxDesignerForm> FOrigForm;
    IPtr<IPolyxDesignerForm> FXlatForm;
};

FORMFILETRANSLATOR_EXPORT TOFMViewer* OFMViewer();

// The designer-options hook the viewer calls in UpdateDesignerOptions:
// display grid, snap to grid, grid size (X, Y).  The designer unit
// installs it with its factory; setting one answers the one it replaced.
using TPolyxDesignerOptionsSetter =
    std::function<void(const IPtr<IDispatch>& options, bool displayGrid, bool snapToGrid, int gridX, int gridY)>;
FORMFILETRANSLATOR_EXPORT TPolyxDesignerOptionsSetter SetPolyxDesignerOptionsSetter(TPolyxDesignerOptionsSetter setter);

namespace PolyxOFMFormType {
void initialization();
void finalization();
} // namespace PolyxOFMFormType
namespace PolyxOFMViewer {
void finalization();
} // namespace PolyxOFMViewer
