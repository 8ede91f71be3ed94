// The small designer of the translated form: over any tree of Qt widgets
// (the form the viewer reads), the user selects controls with the mouse or
// the keyboard, moves and resizes them with snapping to a grid, and can
// switch the form into test mode where its controls work normally.
//
// A control, to the designer, is a widget with an object name (not one of
// Qt's internal "qt_..." parts); unnamed widgets in between are looked
// through, and a click on an unnamed widget counts for its nearest named
// parent.  Every change is reported to the notifier (the form editor):
//  - ComponentSelected(path) when the selection changes (the form's path
//    when nothing is selected);
//  - ComponentMoved(path, left, top) and ComponentResized(path, width,
//    height) when a drag or a key changes a control's bounds, in form-file
//    units (scaled back by SetTextHeights);
//  - ComponentResized(form path, ...) when the shown form is resized.
// In design mode the designer keeps every key and left-button event of the
// form's widgets to itself; right-clicking the form offers "&Test", which
// switches between design and test mode.
#pragma once

#include "formfiletranslator/Export.h"
#include "formfiletranslator/PolyxFormDesigner.h"
#include "formfiletranslator/PolyxOFMDesignerRules.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class TGrabHandles;
class TPolyxFormDesigner;

// The command id of "&Test" in the form's menu.
inline constexpr int PolyxTestCommandId = 16;
// The grid colour.
inline constexpr QRgb PolyxGridDotColor = 0xFFCED8FF; // RGB(206, 216, 255)

// One of the eight black 5-by-5 handles; its tag is its index.  A left
// press on it starts a drag of its edges (the designer sees the press).
class TGrabHandle : public QWidget {
public:
    TGrabHandle(int tag, QWidget* parent);
    int Tag() const { return tag_; }

private:
    int tag_;
};

// The selection, its eight handles (children of the form) and the drag.
class FORMFILETRANSLATOR_EXPORT TGrabHandles : public QObject {
public:
    TGrabHandles(TPolyxFormDesigner* designer, QWidget* form, const QString& rootName);
    ~TGrabHandles() override;

    QWidget* Selection() const { return selection_; }
    // Places and shows the handles around a new selection (hides them for
    // none) and reports it.
    void SetSelection(QWidget* control);
    // Puts the handles around the selection again.
    void UpdateSelection();
    // Shows the handles when there is a selection, the designer is in
    // design mode and no drag runs; hides them otherwise.
    void ShowHandles();
    void SetNotifier(const IPtr<IPolyxFormDesignerNotifier>& notifier) { notifier_ = notifier; }
    TGrabHandle* Handle(int index) const { return handles_.at(std::size_t(index)); }
    // The outline drawn while dragging; null otherwise.
    QWidget* DragFrame() const { return frame_; }
    QString RootName() const { return rootName_; }

    // The drag, in the form's client coordinates.  target is the control
    // pressed (it becomes the selection), or null for handle `handle`.
    void MouseDown(QWidget* target, int handle, const QPoint& formPos);
    void MouseMove(const QPoint& formPos);
    void MouseUp(const QPoint& formPos);
    bool Dragging() const { return dragging_; }
    // The outline shown while dragging (in the selection's parent).
    TPolyxRect SnappedRect() const { return snapped_; }

    // New bounds (in the parent) for the selection: reported and set;
    // nothing when they are the bounds it has.
    void ApplyBounds(const TPolyxRect& bounds);
    void FormResized();
    // The path of a control (the form's for null or the form).
    QString PathOf(QWidget* control) const;

private:
    TPolyxFormDesigner* designer_;
    QPointer<QWidget> form_;
    QString rootName_;
    QPointer<QWidget> selection_;
    std::array<QPointer<TGrabHandle>, PolyxGrabHandleCount> handles_{};
    IPtr<IPolyxFormDesignerNotifier> notifier_;
    bool dragging_ = false;
    int dragHandle_ = -1;
    QPoint lastPos_;
    TPolyxRect dragged_;
    TPolyxRect snapped_;
    QPointer<QWidget> frame_;
};

// How the designer sets a property it is given as form-file text; the
// viewer may install its own (its controls know their published
// properties).  Answers whether the property was set.
using TPolyxSetPropValueHandler = std::function<bool(QWidget* target, const QString& propName, const QString& value)>;

class FORMFILETRANSLATOR_EXPORT TPolyxFormDesigner : public TPolyxStubIDispatch,
                                                     public IPolyxFormDesigner,
                                                     public IPolyxFormDesignerOptions {
public:
    // Design mode on, grid 8 by 8, shown and snapping.  The form stays the
    // caller's; the designer lets go of it when either goes.
    TPolyxFormDesigner(QWidget* form, const QString& rootName);
    ~TPolyxFormDesigner() override;
    KX_INTERFACES(IPolyxFormDesigner, IPolyxFormDesignerOptions)

    HResult GetTypeInfoCount(int* count) override { return TPolyxStubIDispatch::GetTypeInfoCount(count); }
    HResult GetTypeInfo(int index, std::uint32_t localeID, void** typeInfo) override
    {
        return TPolyxStubIDispatch::GetTypeInfo(index, localeID, typeInfo);
    }
    HResult GetIDsOfNames(const TGUID& iid, const QStringList& names, std::uint32_t localeID,
                          std::int32_t* dispIDs) override
    {
        return TPolyxStubIDispatch::GetIDsOfNames(iid, names, localeID, dispIDs);
    }
    HResult Invoke(std::int32_t dispID, const TGUID& iid, std::uint32_t localeID, std::uint16_t flags, void* params,
                   void* varResult, void* exceptInfo, std::uint32_t* argErr) override
    {
        return TPolyxStubIDispatch::Invoke(dispID, iid, localeID, flags, params, varResult, exceptInfo, argErr);
    }

    // IPolyxFormDesignerOptions
    bool GetDisplayGrid() override { return FDisplayGrid; }
    QPoint GetGridOffset() override;
    QPoint GetGridSize() override { return FGridSize; }
    bool GetSnapToGrid() override { return FSnapToGrid; }
    void SetDisplayGrid(bool value) override;
    void SetGridSize(const QPoint& value) override;
    void SetSnapToGrid(bool value) override { FSnapToGrid = value; }

    // IPolyxFormDesigner
    bool GetEnabled() override { return FEnabled; }
    void SetEnabled(bool value) override;
    void SetNotifier(const IPtr<IPolyxFormDesignerNotifier>& notifier) override;
    void SelectComponent(const QString& name) override;
    bool SetPropValue(const QString& objectName, const QString& propName, const QString& value) override;

    QWidget* Form() const { return FForm; }
    TGrabHandles* GrabHandles() const { return FGrabHandles; }
    // "&Test", checked in test mode.
    QAction* TestAction() const { return FTestAction; }
    TPolyxSnapGrid Grid();
    // The form's text heights (PolyxFormTextHeights), by which reported
    // values are scaled; whether the form file stores "Width" (the form's
    // resizes are then reported as its outer size, unscaled).
    void SetTextHeights(const TPolyxTextHeights& heights) { FTextHeights = heights; }
    TPolyxTextHeights TextHeights() const { return FTextHeights; }
    void SetStoresWidth(bool value) { FStoresWidth = value; }
    bool StoresWidth() const { return FStoresWidth; }
    void SetPropValueHandler(TPolyxSetPropValueHandler handler) { FSetPropValue = std::move(handler); }

    // The control tree as the designer sees it.
    static bool IsControl(const QWidget* widget);
    // The named controls directly below `parent`, looking through unnamed
    // widgets, in their parents' order.
    QList<QWidget*> ControlsOf(QWidget* parent) const;
    // The nearest named parent below the form; null for a control on the form.
    QWidget* ControlParent(QWidget* control) const;
    // Every control of the form, each before its children.
    QList<QWidget*> ControlsInOrder() const;

    // The designer's share of an event sent to a widget of the form: true
    // when the designer handled it and the widget must not see it.
    bool IsDesignMsg(QWidget* target, QEvent* event);

private:
    friend class TGrabHandles;
    class EventFilter;
    void watch(QWidget* widget);
    bool formMessage(QEvent* event);
    bool componentMessage(QWidget* component, QWidget* target, QEvent* event);
    bool keyDown(QKeyEvent* event);
    void paintGrid();
    QWidget* findControl(const QString& name) const;
    bool defaultSetPropValue(QWidget* target, const QString& propName, const QString& value);

    QPointer<QWidget> FForm;
    QString FRootName;
    bool FEnabled = true;
    bool FShown = false;
    Qt::ContextMenuPolicy FOldMenuPolicy = Qt::DefaultContextMenu;
    QPointer<TGrabHandles> FGrabHandles;
    QPointer<QAction> FTestAction;
    QPointer<QAction> FSeparator;
    EventFilter* FFilter = nullptr;
    bool FDisplayGrid = true;
    QPoint FGridSize{8, 8};
    bool FSnapToGrid = true;
    TPolyxTextHeights FTextHeights;
    bool FStoresWidth = false;
    TPolyxSetPropValueHandler FSetPropValue;
};

class TCustomForm;

// Sets a published property of the class library's control behind the
// widget from its form-file text, as the viewer's designer does: integers
// also by identifier (colour names); false, changing nothing, when the
// widget has no control, the control no such property or the text does not
// fit it.
bool PolyxSetControlPropValue(QWidget* target, const QString& propName, const QString& value);
// The designer the viewer gives its translated form: over the form's
// window, with the form's text heights and whether it stores "Width",
// setting properties through PolyxSetControlPropValue.
IPtr<IPolyxFormDesigner> PolyxCreateFormDesigner(TCustomForm& form, const QString& rootName);

namespace PolyxOFMDesigner {
// A new designer for the form (design mode on).
FORMFILETRANSLATOR_EXPORT IPtr<IPolyxFormDesigner> Create(QWidget* form, const QString& rootName);
// Installs PolyxCreateFormDesigner as the viewer's designer factory, and
// the grid-options setter; the finalization removes both.
void initialization();
void finalization();
} // namespace PolyxOFMDesigner
