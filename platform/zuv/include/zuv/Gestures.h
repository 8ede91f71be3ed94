// Gestures: the 34 standard gestures, gesture items and their collections,
// the gesture manager with its recorded gestures and the gestures
// registered for every manager, and the touch manager a control keeps (the
// gesture manager it uses and the gestures it reacts to, each with an
// optional action).
//
//     TGestureManager manager(form);
//     button->Touch.GestureManager = &manager;
//     button->Touch.SelectGesture(zgLeft);            // the button reacts to a stroke to the left
//     manager.UnselectGesture(button, zgLeft);         // and no longer
//
// The standard gestures' paths are our own: each is a polyline in a square
// of 0..100 points, y growing downwards, drawn from its first point.  The
// directional ones are strokes of 100 points ("UpLeft": up, then left),
// the shapes are closed or open outlines of the shape named, and the
// round ones are sampled every 15 degrees.
#pragma once

#include "loom/Classes.h"
#include "loom/Component.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Zuv {

using TGestureID = int;
using TGesturePointArray = QList<QPoint>;

// Where a gesture comes from: one of the library's standard gestures, one
// recorded into a gesture manager, or one registered for all managers.
enum class TGestureType { Standard, Recorded, Registered, None };

// The standard gestures' ids, 1 to 34 (0: no gesture).
enum TStandardGestureID : TGestureID {
    zgNoGesture = 0,
    zgLeft,
    zgRight,
    zgUp,
    zgDown,
    zgUpLeft,
    zgUpRight,
    zgDownLeft,
    zgDownRight,
    zgLeftUp,
    zgLeftDown,
    zgRightUp,
    zgRightDown,
    zgUpDown,
    zgDownUp,
    zgLeftRight,
    zgRightLeft,
    zgZigzag,
    zgWave,
    zgTriangle,
    zgSquare,
    zgDiamond,
    zgCheck,
    zgHourglass,
    zgCircle,
    zgDoubleCircle,
    zgHalfCircleLeft,
    zgHalfCircleRight,
    zgChevronUp,
    zgChevronDown,
    zgChevronLeft,
    zgChevronRight,
    zgSpiral,
    zgStar,
    zgLoop,
};
inline constexpr int kStandardGestureCount = 34;

// One gesture: its id, kind, name, path and the action it runs.
class ZUV_EXPORT TCustomGestureCollectionItem : public TPersistent {
public:
    TGestureID GestureID = 0;
    TGestureType GestureType = TGestureType::None;
    QString GestureName;
    TGesturePointArray Points;
    // The action the gesture runs; null for none.
    QPointer<TComponent> Action;
    // The unit that declares the gesture (for the form's uses list).
    QString UnitName;
    // The name, else the gesture's identifier, else its id.
    QString DisplayName() const;
    // Copies everything of the other gesture.
    void Assign(const TCustomGestureCollectionItem& source);
};

// Gestures owned by the collection, in order.
class ZUV_EXPORT TGestureCollection : public TPersistent {
public:
    TCustomGestureCollectionItem* Add();
    int Count() const { return int(items_.size()); }
    TCustomGestureCollectionItem* Item(int index) const { return items_.at(size_t(index)).get(); }
    // The first gesture of the id; null when none.
    TCustomGestureCollectionItem* Find(TGestureID id) const;
    // Removes the gestures of the id; answers whether there was one.
    bool Remove(TGestureID id);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TCustomGestureCollectionItem>> items_;
};

// The standard gesture of the id (a gesture of the library's own table);
// null for any other id.
ZUV_EXPORT const TCustomGestureCollectionItem* FindStandardGesture(TGestureID id);
// "zgLeft" for a standard id; false for any other.
ZUV_EXPORT bool GestureToIdent(TGestureID id, QString& ident);
// The id of a standard gesture's identifier (case-insensitive).
ZUV_EXPORT bool IdentToGesture(const QString& ident, TGestureID& id);

class TTouchManager;

// What a control that reacts to gestures offers.
struct IGestureControl : IInterface {
    KX_INTERFACE(IGestureControl, IInterface, "{A263006D-3472-40F8-A917-F2221B48A459}");
    virtual TTouchManager& GetTouchManager() = 0;
};

class ZUV_EXPORT TCustomGestureManager : public TComponent {
public:
    using TComponent::TComponent;
    // The gestures recorded into this manager (type Recorded).
    TGestureCollection& RecordedGestures() { return recorded_; }
    // The gestures registered for every manager (type Registered).
    static TGestureCollection& RegisteredGestures();
    // The recorded or registered gesture of the id; null when none.
    TCustomGestureCollectionItem* FindCustomGesture(TGestureID id);
    // The control no longer reacts to the gesture.
    virtual void UnselectGesture(TComponent* control, TGestureID id);

private:
    TGestureCollection recorded_;
};

// At design time the manager hands its custom gestures to the designer hook.
class ZUV_EXPORT TGestureManager : public TCustomGestureManager {
public:
    using TCustomGestureManager::TCustomGestureManager;
    using TDesignerHook = std::function<void(TCustomGestureCollectionItem* gesture)>;
    static TDesignerHook FDesignerHook;
    // Passes the gesture to the hook when one is set; answers whether it did.
    bool AddCustomGesture(TCustomGestureCollectionItem* gesture);
};

// A control's gestures: the gesture manager they come from and the
// gestures the control reacts to, in the order chosen.  Form files keep the
// manager as "GestureManager" and the gestures as "GestureData", a list of
// (id, action name) pairs; actions are found by name once the form is read.
class ZUV_EXPORT TTouchManager : public TPersistent {
public:
    explicit TTouchManager(TComponent* control = nullptr) : control_(control) {}
    TComponent* Control() const { return control_; }
    QPointer<TCustomGestureManager> GestureManager;
    TGestureCollection& Gestures() { return gestures_; }
    // The chosen gesture of the id; null when none.
    TCustomGestureCollectionItem* FindGesture(TGestureID id) const { return gestures_.Find(id); }
    // Adds the standard gesture, or the gesture manager's custom one, of the
    // id (once); nothing for an id neither knows.
    void SelectGesture(TGestureID id);
    void RemoveGesture(TGestureID id) { gestures_.Remove(id); }
    // No gesture manager and no gestures.
    bool IsDefault() const { return !GestureManager && gestures_.Count() == 0; }
    void DefineProperties(TFiler& filer) override;
    // After reading: actions named in the form file are looked up in the
    // root (names that are no component are dropped).  Custom gestures read
    // before their manager was known (it is a reference, fixed up once the
    // whole form is read) take their name, type and path from the manager
    // now; those it does not know keep their id alone.
    void ResolveActions(TComponent* root);

private:
    TComponent* control_;
    TGestureCollection gestures_;
    QList<QString> pendingActions_;
    // Ids of the gestures read with no gesture to take their name from.
    QList<TGestureID> unresolved_;
};

} // namespace Zuv
