// The component editor of the multi-view control (unit
// ZUV.Editor.MultiView): shows or hides the master pane at design time and
// picks the mode from a radio submenu.
#pragma once

#include "mdcontroleditors/EditorClasses.h"

#include <QPointer>

namespace Zuv {
class TMultiView;
}

class MDCONTROLEDITORS_EXPORT TMultiViewEditor : public TComponentEditor {
public:
    TMultiViewEditor(TComponent* component, const IPtr<IDesigner>& designer);
    static const TComponentEditorClassInfo Class;

    // "Platform Behavior", "Docked Panel", "Popover", "Drawer", "Custom",
    // "Navigation Pane" by mode value; empty for any other.
    static QString ModeToString(int mode);
    // The presenter's name, or the mode's text while there is no presenter.
    QString DefineCurrentMode() const;

    int GetVerbCount() override { return 2; }
    // 0: "Hide" while the master pane shows, else "Show"; 1: "Mode (<mode>)".
    QString GetVerb(int index) override;
    // 0 is enabled only with a presenter that lets the designer show and
    // hide the pane; 1 gets one radio entry per mode, the current checked.
    void PrepareItem(int index, const IPtr<IMenuItem>& item) override;
    void ExecuteVerb(int index) override;
    // A mode entry was chosen: its tag is the mode.
    void DoSetMode(const IPtr<IMenuItem>& sender);

private:
    QPointer<Zuv::TMultiView> FMultiView;
};
