// The host's designer windows: the embedded form designer (the view
// "Kestrix.FormDesignerView" of a module's form editor) and the undocked
// designer window, both Qt widgets, and the wrapper base through which a
// framework's container shows itself in them.
//
//     IPtr<IFormDesignerEditor> editor = FormDesignerEditor("/src/Unit1.pas");
//     editor->Show();
//     editor->ShowView(TEditorFormDesigner::ViewName(), containerAsGetWrapper);
#pragma once

#include "hostdesign/PropertyEditors.h"
#include "loom/Component.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TEditorFormDesigner;

// What a framework puts into a designer window for one design root.
class HOSTDESIGN_EXPORT TEditorFormDesignerWrapper {
public:
    virtual ~TEditorFormDesignerWrapper();
    // The class name of the designed form; empty when none.
    virtual QString GetRootClassName() = 0;
    virtual void DisplayDesigner(TEditorFormDesigner* AEditorFormDesigner) = 0;
    // The wrapper of the view the user works on now (this one or another
    // view of the same form).
    virtual TEditorFormDesignerWrapper* GetActiveDesignerWrapper() = 0;
    virtual void HideDesigner() = 0;
    virtual bool IsModule(const IPtr<IInterface>& Module) = 0;
    virtual bool IsChildView(TEditorFormDesigner* AEditorFormDesigner) = 0;
    virtual int GetEditState() = 0;
    virtual bool EditAction(int Action) = 0;
    virtual IPtr<IInterface> GetStructureViewContext() = 0;
};

// A design form that has a designer-window wrapper.
struct IGetEditorFormDesignerWrapper : IInterface {
    KX_INTERFACE(IGetEditorFormDesignerWrapper, IInterface, "{9C2E51B7-3A06-4F8D-B1E4-7D53A0C862F1}");
    virtual TEditorFormDesignerWrapper* GetFormWrapper() = 0;
};

// The embedded form designer: the area a wrapper displays its design root
// in.  It knows the designer of what it shows, without holding it: the
// designer goes when its wrapper is forgotten.
class HOSTDESIGN_EXPORT TEditorFormDesigner : public QWidget {
public:
    explicit TEditorFormDesigner(QWidget* Parent = nullptr);
    static QString ViewName() { return QStringLiteral("Kestrix.FormDesignerView"); }
    void SetActiveDesigner(const IPtr<IDesigner>& Designer);
    IPtr<IDesigner> ActiveDesigner() const;
    // Hides what it showed before and lets the wrapper display itself.
    void Display(TEditorFormDesignerWrapper* Wrapper);
    TEditorFormDesignerWrapper* Displayed() const { return displayed_; }
    // A wrapper going away is no longer displayed.
    void Forget(TEditorFormDesignerWrapper* Wrapper);

private:
    IDesigner* designer_ = nullptr;
    TEditorFormDesignerWrapper* displayed_ = nullptr;
};

// A module's form-designer editor: its embedded designer and the views
// shown in it.
struct IFormDesignerEditor : IInterface {
    KX_INTERFACE(IFormDesignerEditor, IInterface, "{4D460588-10A6-4CAD-87E7-5654266073F9}");
    virtual bool GetShown() = 0;
    virtual void Show() = 0;
    // Shows the named view for the design form; false for a view the
    // editor has not.
    virtual bool ShowView(const QString& ViewName, const IPtr<IGetEditorFormDesignerWrapper>& Form) = 0;
    virtual int GetViewCount() = 0;
    virtual TEditorFormDesigner* GetFormDesigner() = 0;
};

// The module's form-designer editor, made on the first ask; Find answers
// null when the module has none.  Close drops it (its window with it).
HOSTDESIGN_EXPORT IPtr<IFormDesignerEditor> FormDesignerEditor(const QString& FileName);
HOSTDESIGN_EXPORT IPtr<IFormDesignerEditor> FindFormDesignerEditor(const QString& FileName);
HOSTDESIGN_EXPORT void CloseFormDesignerEditor(const QString& FileName);

// A window of its own for one design root (the option
// "InternalEmbeddedDesigner" off).
class HOSTDESIGN_EXPORT TUndockedDesignerForm : public QWidget {
public:
    TUndockedDesignerForm(const QString& FileName, TComponent* Root, bool Multiview);
    QString FileName() const { return fileName_; }
    TComponent* Root() const { return root_; }
    bool Multiview() const { return multiview_; }
    TEditorFormDesigner* FormDesigner() const { return designer_; }
    // The form's wrapper displays itself in the window, which shows.
    void DisplayContainer(const IPtr<IGetEditorFormDesignerWrapper>& Form);
    // Takes the window out of the host's window list (it hides).
    void Undock();
    bool Docked() const { return docked_; }

private:
    QString fileName_;
    QPointer<TComponent> root_;
    bool multiview_;
    TEditorFormDesigner* designer_;
    bool docked_ = true;
};
