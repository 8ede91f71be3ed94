// The interfaces between the translated form's designer, the form editor
// and the option pages: the grid options, the designer itself and the
// notifier through which it reports what the user did to the form.
#pragma once

#include "translationkernel/PolyxUtils.h"

#include "rtl/Interfaces.h"

#include <QPoint>
#include <QString>

// The designer's grid.  Sizes run from 2 to 128 in each direction.
struct IPolyxFormDesignerOptions : IDispatch {
    KX_INTERFACE(IPolyxFormDesignerOptions, IDispatch, "{5F32E557-0E06-421B-BEE2-C884010A3EC6}");
    virtual bool GetDisplayGrid() = 0;
    // Where the first grid line lies, from the form's scroll positions.
    virtual QPoint GetGridOffset() = 0;
    virtual QPoint GetGridSize() = 0;
    virtual bool GetSnapToGrid() = 0;
    virtual void SetDisplayGrid(bool value) = 0;
    virtual void SetGridSize(const QPoint& value) = 0;
    virtual void SetSnapToGrid(bool value) = 0;
};

// What the form editor hears from the designer.  A path names a control
// by its chain of named parents: "O:<root>" for the form itself,
// "O:<root>.O:Panel1.O:Button1" for a button on a panel of the form.
// Positions and sizes come in the units of the form file (the designer
// scales screen pixels back by the form's text heights), so the editor can
// write them as they are into the rows of Left/Top, Width/Height or, for
// the form, ClientWidth/ClientHeight.
struct IPolyxFormDesignerNotifier : IDispatch {
    KX_INTERFACE(IPolyxFormDesignerNotifier, IDispatch, "{8666FBE3-68A0-4D90-A841-102DC161532D}");
    // The control's top-left corner (in its parent) changed.
    virtual void ComponentMoved(const QString& path, int left, int top) = 0;
    // Its size changed; for the form this follows every resize after it
    // was shown (its Width/Height when the form stores "Width", else its
    // client size).
    virtual void ComponentResized(const QString& path, int width, int height) = 0;
    // The selection changed; the form's own path when nothing is selected.
    virtual void ComponentSelected(const QString& path) = 0;
};

// The designer of one form.  Enabled is design mode; disabled is test
// mode, in which the form's controls work normally.  The methods never
// throw: a failure inside leaves things as they were.
struct IPolyxFormDesigner : IDispatch {
    KX_INTERFACE(IPolyxFormDesigner, IDispatch, "{95EE0730-9CE2-45D2-AC81-C435F3382DA5}");
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual void SetNotifier(const IPtr<IPolyxFormDesignerNotifier>& notifier) = 0;
    // Selects the form's control of that name; nothing for another name.
    virtual void SelectComponent(const QString& name) = 0;
    // Sets a property of the form (object name = the root name) or of one
    // of its controls from its text in the form file; false when there is
    // no such object or property, or the value does not convert.
    virtual bool SetPropValue(const QString& objectName, const QString& propName, const QString& value) = 0;
};
