// The ZUV form every ZUV-built design dialog derives from: it follows the
// form designer being edited (bound at construction to the active
// component designer, on a design notification that a designer opened, or
// when a caller sets its designer; unbound when its own designer closes),
// places itself below the IDE's main window, and brings the main window
// forward when it goes.  As the host sees it, it is a design window
// (IDesignWindow, so also a listener of the design notifications), takes
// the edit actions (IEditHandler: none by default) and can be brought
// forward again (IActivatable) when the object inspector it opened for an
// edit hands the keyboard back; it hands its selection to the host's
// component designer.  TExceptionWatcher keeps stay-on-top design windows
// from hiding error messages: on an application exception they become
// normal windows.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/PropertyEditors.h"
#include "zuv/Forms.h"

#include <QList>

#include <exception>
#include <functional>

class MDFORMDESIGNER_EXPORT TZuvDesignWindow : public Zuv::TForm,
                                               public IActivatable,
                                               public IEditHandler,
                                               public IDesignWindow {
public:
    explicit TZuvDesignWindow(TComponent* owner = nullptr);
    ~TZuvDesignWindow() override;

    // The window lives as a component: references do not count.
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    bool Active() const { return FActive; }
    const IPtr<IDesigner>& Designer() const { return FDesigner; }
    void SetDesigner(const IPtr<IDesigner>& value);
    const IPtr<IComponentDesigner>& ComponentDesigner() const { return FComponentDesigner; }
    // Kept above other windows (the window's stay-on-top flag; a shown
    // window stays shown); an application exception clears it.
    bool StayOnTop();
    void SetStayOnTop(bool value);

    // A unique name for a component from the class name (by the designer).
    virtual QString UniqueName(TComponent* component);

    // The window keeps no clipboard of its own.
    bool ClipboardComponents() const { return false; }
    // Puts the components (in selection order, written for `root`) on the
    // clipboard in the component format.
    void CopyComponents(TComponent* root, const IPtr<IDesignerSelections>& components);
    // Reads the clipboard's components into `owner` under `parent` and
    // adds each to `components`.  A name `owner` already holds gets a fresh
    // one (UniqueName).  All or nothing: a reading error (malformed text,
    // an unknown class) reaches the caller and inserts nothing.
    void PasteComponents(TComponent* owner, TComponent* parent, const IPtr<IDesignerSelections>& components);
    // The edit actions: none here (subclasses take theirs).
    TEditState GetEditState() override { return 0; }
    bool EditAction(int) override { return false; }
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>& designer, bool resurrecting) override;
    void DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant) override;
    void ItemsModified(const IPtr<IDesigner>&) override {}
    void WindowHide() override;
    void WindowShow() override;

    // A hook for subclasses: the window became the active one.
    virtual void Activated() {}
    // Brings the window's own window to the front.
    void ForceActive() override;
    // The object inspector takes the keyboard to edit, starting with the
    // typed character; the window comes forward again when the edit ends.
    // Only while bound to a component designer.
    void ActivateInspector(QChar ch);
    // The selection of the window's designer becomes `selection`, the
    // window named as the source of the change (it does not hear of it
    // again).  Only while bound to a component designer and a designer.
    void SetSelection(const IPtr<IDesignerSelections>& selection);
    bool IsShowing() const { return showing_; }

    // The live design windows, in the order they were made.
    static QList<TZuvDesignWindow*> Windows();

private:
    void place();

    bool FActive = false;
    IPtr<IDesigner> FDesigner;
    IPtr<IComponentDesigner> FComponentDesigner;
    kx::RegistrationHandle notifications_;
    bool showing_ = false;
};

// The host's active component designer: the first of the host's list that
// answers Active; null when none.
MDFORMDESIGNER_EXPORT IPtr<IComponentDesigner> ActiveComponentDesigner();

// One per process, made by the first design window; installed as the
// application's exception handler in front of the one it found, which
// still handles the error.
class MDFORMDESIGNER_EXPORT TExceptionWatcher {
public:
    TExceptionWatcher();
    virtual ~TExceptionWatcher();
    virtual void HandleAppException(const std::exception& e);
    static TExceptionWatcher* Instance();

private:
    std::function<void(const std::exception&)> previous_;
};

namespace ZuvDesignWindows {
MDFORMDESIGNER_EXPORT void finalization();
}
