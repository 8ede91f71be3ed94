// The gesture editors of the multi-device controls (unit ZuvReg): the
// "Gestures" row a filter inserts among a touch manager's rows, its
// "Custom" and "Standard" rows, one checkable row per gesture with a
// drop-down of actions, and the gesture id and touch manager editors.
#pragma once

#include "mdcontroleditors/EditorClasses.h"
#include "mdcontroleditors/ZuvReg.h"

#include "zuv/Gestures.h"

#include <QListWidget>
#include <QPointer>

#include <functional>
#include <memory>

namespace Zuv {
class TCustomActionList;
} // namespace Zuv

// The action drop-down of a gesture row: a "New Action" entry for each
// action list of the designer's root, then the root's actions by name.
class MDCONTROLEDITORS_EXPORT TActionListView : public QListWidget {
public:
    TActionListView();
    // Fills the list from the designer's root.
    void SetDesigner(const IPtr<IDesigner>& designer);
    const IPtr<IDesigner>& Designer() const { return designer_; }
    // A new action of the class was asked for in the list (category as
    // shown, the host's "(None)" for none).
    std::function<void(const QString& category, Zuv::TCustomActionList* list, TPersistentClass actionClass)>
        OnNewAction;
    // An existing action was chosen.
    std::function<void(TComponent* action)> OnSelectAction;
    // A person clicked the entry.
    void Choose(int row);

private:
    IPtr<IDesigner> designer_;
    struct Entry {
        QPointer<TComponent> target;
        bool isNew = false;
    };
    std::vector<Entry> entries_;
};

// The host's text for actions without a category.
MDCONTROLEDITORS_EXPORT extern const QString SActionCategoryNone;

// "Gestures": sub-rows "Custom" (when there are recorded or registered
// gestures) and "Standard", once the touch manager has a gesture manager.
class MDCONTROLEDITORS_EXPORT TGesturesProperty : public TCustomSyntheticProperty {
public:
    // Raises "No control selected" when the designer's selection does not
    // start with a component.
    TGesturesProperty(const IPtr<IDesigner>& designer, int propCount, Zuv::TTouchManager* touchManager);
    TPropertyAttributes GetAttributes() override;
    QString GetName() override { return QStringLiteral("Gestures"); }
    QString GetValue() override;
    void GetProperties(const TGetPropProc& proc) override;
    Zuv::TGestureCollection& StandardGestures() { return standard_; }

private:
    QPointer<TComponent> control_;
    Zuv::TTouchManager* touchManager_;
    Zuv::TGestureCollection standard_;
};

// "Custom" or "Standard": one row per gesture of its own copies.
class MDCONTROLEDITORS_EXPORT TGestureListProperty : public TCustomSyntheticProperty {
public:
    TGestureListProperty(const IPtr<IDesigner>& designer, int propCount, const QString& name,
                         const QList<const Zuv::TCustomGestureCollectionItem*>& gestures, TComponent* control,
                         QList<Zuv::TGestureType> types);
    TPropertyAttributes GetAttributes() override;
    QString GetName() override { return name_; }
    // "[Left,Circle]": the control's chosen gestures of the row's types.
    QString GetValue() override;
    void GetProperties(const TGetPropProc& proc) override;

private:
    QPointer<TComponent> control_;
    Zuv::TGestureCollection gestures_;
    QList<Zuv::TGestureType> types_;
    QString name_;
};

// One gesture: a check box and the gesture's path; the value is its action.
// The row works on a copy of the gesture it is made with.
class MDCONTROLEDITORS_EXPORT TGestureProperty : public TCustomSyntheticProperty,
                                                 public ICustomPropertyDrawing80,
                                                 public ICustomPropertyMessage {
public:
    KX_INTERFACES(IProperty80, IPropertyKind, ICustomPropertyDrawing80, ICustomPropertyMessage)
    TGestureProperty(const IPtr<IDesigner>& designer, int propCount, Zuv::TCustomGestureCollectionItem* gesture,
                     TComponent* control);
    ~TGestureProperty() override;
    // Custom drop-down.
    TPropertyAttributes GetAttributes() override;
    TTypeKind GetKind() override { return tkEnumeration; }
    QString GetName() override;
    QString GetValue() override;
    // Empty: no action; else the root's component of that name when it is
    // an action.
    void SetValue(const QString& value) override;
    // The drop-down of actions.
    void Edit(const IPtr<IPropertyHost>& host, bool dblClick) override;
    using TCustomSyntheticProperty::Edit;

    Zuv::TCustomGestureCollectionItem* Gesture() const { return gesture_.get(); }
    bool Checked() const;
    void SetChecked(bool value);
    TActionListView* ActionListView() const { return list_; }
    // A new action from the drop-down: made in the list's owner, named,
    // put in the list and assigned; freed again when a step fails.
    void CreateAction(const QString& category, Zuv::TCustomActionList* list, TPersistentClass actionClass);

    void PropDrawName(QPainter& canvas, const QRect& rect, bool selected) override;
    void PropDrawValue(QPainter& canvas, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    // The check box and the picture, from the left edge.
    QRect PropDrawValueRect(const QRect& rect) override;
    // A release over the check box (the square of the row's height 2
    // pixels right of `itemRect`) toggles the row; answers whether it did.
    bool MouseUp(const QRect& itemRect, const QPoint& point);
    // "Name: Left  ID: zgLeft".
    QString HintText() const;

    // The inspector's mouse messages and hint: a release over the check
    // box toggles the row; presses and moves are left to the inspector.
    void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&, const QRect&, bool& handled) override
    {
        handled = false;
    }
    void MouseMove(Qt::KeyboardModifiers, const QPoint&, const QRect&, bool& handled) override { handled = false; }
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& point, const QRect& itemRect,
                 bool& handled) override;
    void HintShow(THintInfo& hint, bool inNameRect, bool& handled) override;
    int PreviewSize() const { return previewSize_; }
    const Zuv::TGesturePointArray& PreviewPoints() const { return previewPoints_; }

private:
    void assignAction(TComponent* action);
    Zuv::TTouchManager* touchManager() const;

    QPointer<TComponent> control_;
    // The row's own copy of its gesture: the row may outlive the list row
    // it came from.
    std::unique_ptr<Zuv::TCustomGestureCollectionItem> gesture_;
    Zuv::TGesturePointArray previewPoints_;
    int previewSize_ = 20;
    IPtr<IPropertyHost> host_;
    QPointer<TActionListView> list_;
    // The framework type handed to the host's action routines: empty, so
    // the host's defaults apply.
    QString frameworkType_;
};

// Inserts "Gestures" as the second row of a touch manager's rows.
class MDCONTROLEDITORS_EXPORT TTouchManagerPropertyFilter : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    KX_INTERFACES(ISelectionEditor, ISelectionPropertyFilter)
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void FilterProperties(const IPtr<IDesignerSelections>& selection, TPropertyList& properties) override;
};

// A gesture id shown by its identifier ("zgLeft"); an identifier or a
// number is accepted.
class MDCONTROLEDITORS_EXPORT TGestureIDProperty : public TIntegerProperty {
public:
    using TIntegerProperty::TIntegerProperty;
    static const TPropertyEditorClassInfo Class;
    QString GetValue() override;
    void SetValue(const QString& value) override;
};

// A control's touch manager: sub-rows; default while it is untouched.
class MDCONTROLEDITORS_EXPORT TTouchManagerProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    bool GetIsDefault() override;
};

// Draws the path scaled into a (size - 1) square, centred, in grey, from
// `origin` (shifted 2 right and 1 down).
MDCONTROLEDITORS_EXPORT void DrawGesturePath(QPainter& canvas, const QPoint& origin, int size,
                                             const Zuv::TGesturePointArray& points);
