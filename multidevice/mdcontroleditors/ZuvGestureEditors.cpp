// The gesture rows of a touch manager and the gesture id and touch
// manager editors.
#include "mdcontroleditors/ZuvGestureEditors.h"

#include "mdcontroleditors/ZuvCommonEditors.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "rtl/Exceptions.h"
#include "zuv/Catalog.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

const QString SActionCategoryNone = QStringLiteral("(None)");

namespace {

// The first object of the designer's selection; null when there is none.
TPersistent* firstSelected(const IPtr<IDesigner>& designer)
{
    if (!designer) return nullptr;
    IPtr<IDesignerSelections> selected(new TDesignerSelections);
    designer->GetSelections(selected);
    return selected->GetCount() > 0 ? selected->Get(0) : nullptr;
}

// The result points into the control itself, so it must not be deleted or kept beyond the control.
// Null comes back for a null control as well as for one without gesture support.
Zuv::TTouchManager* touchManagerOf(TComponent* control)
{
    if (auto* gc = dynamic_cast<Zuv::IGestureControl*>(control)) return &gc->GetTouchManager();
    return nullptr;
}

} // namespace

// ---- the action drop-down ----------------------------------------------------------------------------------

TActionListView::TActionListView()
{
    setObjectName(QStringLiteral("ActionListView"));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    resize(200, 17);
    // A click is passed on as a row number, so the list rows and entries_ must keep the same order
    // and length.
    QObject::connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Choose(row(item)); });
}

// Rebuilds the rows and entries_ together. Without a designer or a root the list stays empty.
void TActionListView::SetDesigner(const IPtr<IDesigner>& designer)
{
    designer_ = designer;
    clear();
    entries_.clear();
    TComponent* root = designer_ ? designer_->GetRoot() : nullptr;
    if (!root) return;
    // The designed form first, then the other open forms, whose entries
    // carry their form's name ("Form2.Action1").
    QList<TComponent*> roots{root};
    // The designed form may itself be among the open roots; the contains test keeps its actions
    // from being listed twice.
    for (IRoot* other : OpenRoots())
        if (TComponent* c = other->GetRootComponent(); c && !roots.contains(c)) roots << c;
    auto caption = [root](TComponent* c) {
        return c->Owner() == root || !c->Owner() ? c->Name() : c->Owner()->Name() + QLatin1Char('.') + c->Name();
    };
    // Two passes over the forms put the "New Action" rows of all forms ahead of the existing
    // actions.
    for (TComponent* form : roots)
        for (TComponent* c : form->ComponentList())
            if (auto* list = dynamic_cast<Zuv::TCustomActionList*>(c)) {
                addItem(QStringLiteral("New Action (%1)").arg(caption(list)));
                entries_.push_back({list, true});
            }
    for (TComponent* form : roots)
        for (TComponent* c : form->ComponentList())
            if (auto* action = dynamic_cast<Zuv::TCustomAction*>(c)) {
                addItem(caption(action));
                entries_.push_back({action, false});
            }
    int wide = width();
    // Starts from the current width, so the list can only grow: a width set by the caller
    // beforehand acts as a minimum.
    for (int i = 0; i < count(); ++i) wide = qMax(wide, fontMetrics().horizontalAdvance(item(i)->text()) + 25);
    // sizeHintForRow gives -1 for an empty list; the inner qMax guards against that, and the outer
    // one keeps a height of at least 17.
    resize(wide, qMax(17, count() * qMax(1, sizeHintForRow(0))));
}

void TActionListView::Choose(int row)
{
    // Rows out of range and rows whose target is null are ignored.
    if (row < 0 || row >= int(entries_.size()) || !entries_[size_t(row)].target) return;
    // Works on a copy, so the entry stays readable even if a callback leads to entries_ being
    // rebuilt.
    const Entry e = entries_[size_t(row)];
    if (e.isNew) {
        if (OnNewAction)
            OnNewAction(SActionCategoryNone, dynamic_cast<Zuv::TCustomActionList*>(e.target.data()),
                        Zuv::FindCatalogClass(QStringLiteral("TAction")));
    } else if (OnSelectAction) {
        OnSelectAction(e.target);
    }
}

// ---- "Gestures" --------------------------------------------------------------------------------------------

TGesturesProperty::TGesturesProperty(const IPtr<IDesigner>& designer, int propCount, Zuv::TTouchManager* touchManager)
    : TCustomSyntheticProperty(designer, propCount), touchManager_(touchManager)
{
    // The row needs a selected component to act on; an empty selection or a selected object that
    // is not a component raises the exception.
    auto* control = dynamic_cast<TComponent*>(firstSelected(designer));
    if (!control) throw Exception(SNoSelectedControl);
    control_ = control;
    // Ids start at 1 and the upper bound is included. Each id in the range has to resolve, because
    // the result is dereferenced directly.
    for (int id = 1; id <= Zuv::kStandardGestureCount; ++id) standard_.Add()->Assign(*Zuv::FindStandardGesture(id));
}

TPropertyAttributes TGesturesProperty::GetAttributes()
{
    TPropertyAttributes a{paReadOnly, paVolatileSubProperties, paNotNestable};
    // The row can be expanded only once a gesture manager is assigned; until then GetValue shows a
    // prompt instead.
    if (touchManager_ && touchManager_->GestureManager) a << paSubProperties;
    return a;
}

QString TGesturesProperty::GetValue()
{
    return touchManager_ && touchManager_->GestureManager ? QString() : QStringLiteral("(Assign GestureManager)");
}

// Yields up to two child rows: "Custom" for recorded and registered gestures, left out when there
// are none, then "Standard". Without a gesture manager it yields nothing.
void TGesturesProperty::GetProperties(const TGetPropProc& proc)
{
    if (!touchManager_ || !touchManager_->GestureManager) return;
    Zuv::TCustomGestureManager* manager = touchManager_->GestureManager;
    Zuv::TGestureCollection& recorded = manager->RecordedGestures();
    Zuv::TGestureCollection& registered = Zuv::TCustomGestureManager::RegisteredGestures();
    if (recorded.Count() > 0 || registered.Count() > 0) {
        QList<const Zuv::TCustomGestureCollectionItem*> custom;
        for (int i = 0; i < recorded.Count(); ++i) custom << recorded.Item(i);
        for (int i = 0; i < registered.Count(); ++i) custom << registered.Item(i);
        // Highest id first, so 3, 9, 5 becomes 9, 5, 3. The stable sort keeps a recorded gesture
        // ahead of a registered one with the same id.
        std::stable_sort(custom.begin(), custom.end(), [](auto* a, auto* b) { return a->GestureID > b->GestureID; });
        proc(IPtr<IProperty>(new TGestureListProperty(Designer(), 1, QStringLiteral("Custom"), custom, control_,
                                                      {Zuv::TGestureType::Recorded, Zuv::TGestureType::Registered})));
    }
    QList<const Zuv::TCustomGestureCollectionItem*> standard;
    for (int i = 0; i < standard_.Count(); ++i) standard << standard_.Item(i);
    proc(IPtr<IProperty>(new TGestureListProperty(Designer(), 1, QStringLiteral("Standard"), standard, control_,
                                                  {Zuv::TGestureType::Standard})));
}

// ---- "Custom" and "Standard" --------------------------------------------------------------------------------

TGestureListProperty::TGestureListProperty(const IPtr<IDesigner>& designer, int propCount, const QString& name,
                                           const QList<const Zuv::TCustomGestureCollectionItem*>& gestures,
                                           TComponent* control, QList<Zuv::TGestureType> types)
    : TCustomSyntheticProperty(designer, propCount), control_(control), types_(std::move(types)), name_(name)
{
    // The items are copied, so the caller's pointer list may be temporary. Null entries are
    // dropped.
    for (const Zuv::TCustomGestureCollectionItem* g : gestures)
        if (g) gestures_.Add()->Assign(*g);
}

TPropertyAttributes TGestureListProperty::GetAttributes()
{
    TPropertyAttributes a{paReadOnly};
    if (gestures_.Count() > 0) a << paSubProperties;
    return a;
}

// Lists the gestures chosen on the control, not the ones this row offers, filtered by the row's
// gesture types.
QString TGestureListProperty::GetValue()
{
    QString names;
    if (Zuv::TTouchManager* tm = touchManagerOf(control_)) {
        Zuv::TGestureCollection& chosen = tm->Gestures();
        for (int i = 0; i < chosen.Count(); ++i) {
            const Zuv::TCustomGestureCollectionItem* g = chosen.Item(i);
            if (int(g->GestureType) <= 7 && types_.contains(g->GestureType))
                names += g->DisplayName() + QLatin1Char(',');
        }
        // Removes the trailing comma: "Left,Right," ends as "[Left,Right]". With nothing chosen
        // the text is empty, chop does nothing and the result is "[]".
        names.chop(1);
    }
    return QStringLiteral("[%1]").arg(names);
}

void TGestureListProperty::GetProperties(const TGetPropProc& proc)
{
    for (int i = 0; i < gestures_.Count(); ++i)
        proc(IPtr<IProperty>(new TGestureProperty(Designer(), 1, gestures_.Item(i), control_)));
}

// ---- one gesture -------------------------------------------------------------------------------------------

TGestureProperty::TGestureProperty(const IPtr<IDesigner>& designer, int propCount,
                                   Zuv::TCustomGestureCollectionItem* gesture, TComponent* control)
    : TCustomSyntheticProperty(designer, propCount), control_(control),
      gesture_(std::make_unique<Zuv::TCustomGestureCollectionItem>())
{
    // The row edits its own copy; what the control really uses lives in its touch manager and is
    // looked up by gesture id.
    if (gesture) gesture_->Assign(*gesture);
    const Zuv::TCustomGestureCollectionItem* standard =
        gesture_->GestureType == Zuv::TGestureType::Standard ? Zuv::FindStandardGesture(gesture_->GestureID) : nullptr;
    // A standard gesture draws the points of the standard table when it is found there; other
    // gestures use the points they carry.
    previewPoints_ = standard ? standard->Points : gesture_->Points;
    // If the control already has this gesture chosen, its action is taken over so that GetValue
    // shows the current assignment.
    if (Zuv::TTouchManager* tm = touchManager())
        if (const Zuv::TCustomGestureCollectionItem* chosen = tm->FindGesture(gesture_->GestureID))
            gesture_->Action = chosen->Action;
}

// The row owns the list made by Edit, and the list's callbacks capture the row, so the two must go
// together. Deleting null is harmless if Edit never ran.
TGestureProperty::~TGestureProperty() { delete list_.data(); }

Zuv::TTouchManager* TGestureProperty::touchManager() const { return touchManagerOf(control_); }

TPropertyAttributes TGestureProperty::GetAttributes() { return {paCustomDropDown}; }

QString TGestureProperty::GetName() { return gesture_->DisplayName(); }

QString TGestureProperty::GetValue()
{
    // An action of the designed form, or one without an owner, shows its bare name; others get the
    // owner's name in front. SetValue accepts the dotted form back.
    TComponent* action = gesture_->Action;
    if (!action) return {};
    TComponent* owner = action->Owner();
    if (!owner || (Designer() && owner == Designer()->GetRoot())) return action->Name();
    return owner->Name() + QLatin1Char('.') + action->Name();
}

void TGestureProperty::SetValue(const QString& value)
{
    // Empty text clears the action but leaves the gesture checked.
    if (value.isEmpty()) {
        assignAction(nullptr);
        return;
    }
    // The designer's own lookup goes first; the dotted form is tried only if that fails.
    // "Form2.Action1" has its dot at 5, giving form "Form2" and component "Action1", while a
    // leading dot is not split.
    TComponent* found = Designer() ? Designer()->GetComponent(value) : nullptr;
    // "Form2.Action1": an action of another open form.
    if (const qsizetype dot = value.indexOf(QLatin1Char('.')); !found && dot > 0)
        if (IRoot* other = FindRoot(value.left(dot)))
            if (TComponent* form = other->GetRootComponent()) found = form->FindComponent(value.mid(dot + 1));
    auto* action = dynamic_cast<Zuv::TCustomAction*>(found);
    // Unknown names and components that are not actions both end here, before anything has been
    // changed.
    if (!action) throw EPropertyError(QStringLiteral("'%1' is not an action of the form").arg(value));
    assignAction(action);
}

// The check state is not stored in the row: a gesture counts as checked while the touch manager
// can find its id.
bool TGestureProperty::Checked() const
{
    Zuv::TTouchManager* tm = touchManager();
    return tm && tm->FindGesture(gesture_->GestureID);
}

void TGestureProperty::SetChecked(bool value)
{
    Zuv::TTouchManager* tm = touchManager();
    if (!tm) return;
    if (value) {
        // A gesture that is already chosen only has its action updated, so it is not selected a
        // second time.
        if (Zuv::TCustomGestureCollectionItem* chosen = tm->FindGesture(gesture_->GestureID))
            chosen->Action = gesture_->Action;
        else tm->SelectGesture(gesture_->GestureID);
        if (gesture_->GestureType == Zuv::TGestureType::Registered)
            TGestureSelectionEditor::SelectGesture(gesture_->GestureName);
    } else if (tm->GestureManager) {
        // Unchecking goes through the gesture manager, so without one the gesture stays as it was.
        tm->GestureManager->UnselectGesture(control_, gesture_->GestureID);
    }
}

void TGestureProperty::assignAction(TComponent* action)
{
    // Assigning an action also checks the gesture, and this must come first: the lookup below
    // finds nothing for an unchecked gesture, and the action would stay in the row's copy alone.
    // Clearing the action checks nothing.
    if (action && !Checked()) SetChecked(true);
    gesture_->Action = action;
    if (Zuv::TTouchManager* tm = touchManager())
        if (Zuv::TCustomGestureCollectionItem* chosen = tm->FindGesture(gesture_->GestureID)) chosen->Action = action;
    if (Designer()) Designer()->Modified();
}

void TGestureProperty::Edit(const IPtr<IPropertyHost>& host, bool)
{
    host_ = host;
    // Edit can run more than once for the same row, so the list of the previous call is freed
    // first.
    delete list_.data();
    list_ = new TActionListView;
    // Must happen before SetDesigner, which takes the current width as its minimum when it fits
    // the list to its captions.
    if (IPtr<IPropertyHost20> sized = Supports<IPropertyHost20>(host))
        list_->resize(sized->GetDropDownWidth(), list_->height());
    list_->OnNewAction = [this](const QString& category, Zuv::TCustomActionList* list, TPersistentClass cls) {
        CreateAction(category, list, cls);
    };
    list_->OnSelectAction = [this](TComponent* action) {
        if (host_) host_->CloseDropDown();
        assignAction(action);
    };
    list_->SetDesigner(Designer());
    list_->setVisible(true);
    if (host_) host_->DropDownControl(list_);
}

// Creates the action under the list's owner, names it, links it to the list and then assigns it to
// this gesture as if it had been picked.
void TGestureProperty::CreateAction(const QString& category, Zuv::TCustomActionList* list, TPersistentClass actionClass)
{
    if (!list || !actionClass) return;
    TComponent* owner = list->Owner();
    // The framework type is empty: the host's defaults apply, and no IDE
    // actions class is there to initialise the action.
    auto* action = dynamic_cast<Zuv::TCustomAction*>(::CreateAction(owner, actionClass));
    if (!action) return;
    // If naming, linking or assigning throws, the new action is deleted so that no half-made
    // component remains on the form, and the exception goes on to the caller.
    try {
        const QString baseName = QStringLiteral("Action");
        if (Designer() && owner == Designer()->GetRoot()) {
            action->SetName(Designer()->UniqueName(baseName));
        } else if (IPtr<IDesigner> other = FindRootDesigner(owner)) {
            // Another open form's list: named by that form's designer.
            action->SetName(other->UniqueName(baseName));
            // The other form gains a component, so its designer is notified here; the designer of
            // this row is notified by assignAction.
            other->Modified();
        } else {
            throw Exception(
                QString(SUnableToFindComponent).replace(QStringLiteral("%s"), owner ? owner->Name() : QString()));
        }
        // The "(None)" placeholder is stored as an empty category, whatever its letter case.
        action->Category = category.compare(SActionCategoryNone, Qt::CaseInsensitive) == 0 ? QString() : category;
        action->ActionList = list;
        if (host_) host_->CloseDropDown();
        assignAction(action);
    } catch (...) {
        delete action;
        throw;
    }
}

// ---- drawing and the mouse ---------------------------------------------------------------------------------

QRect TGestureProperty::PropDrawValueRect(const QRect& rect)
{
    // Also stores previewSize_, which PropDrawValue reads. A row 18 high gives a preview of 16 and
    // a width of 40: 20 for the check box, a gap of 4 and 16 for the picture.
    previewSize_ = rect.height() - 2;
    return QRect(rect.left(), rect.top(), 2 * previewSize_ + 8, rect.height());
}

void DrawGesturePath(QPainter& canvas, const QPoint& origin, int size, const Zuv::TGesturePointArray& points)
{
    if (points.isEmpty() || size < 2) return;
    // Only maxima are tracked, starting at 0, so the scaling expects coordinates that are not
    // negative.
    int maxX = 0, maxY = 0;
    for (const QPoint& p : points) {
        maxX = qMax(maxX, p.x());
        maxY = qMax(maxY, p.y());
    }
    // One scale for both axes keeps the proportions, and the offsets centre the shorter side. For
    // size 21 and a largest point of (100, 50) the scale is 0.2, offX is 0 and offY is 5. The
    // inner qMax avoids dividing by zero when every point is at the origin.
    const double scale = double(size - 1) / qMax(1, qMax(maxX, maxY));
    const int offX = (size - 1 - qRound(maxX * scale)) / 2;
    const int offY = (size - 1 - qRound(maxY * scale)) / 2;
    auto at = [&](const QPoint& p) {
        return QPoint(origin.x() + offX + qRound(p.x() * scale) + 2, origin.y() + offY + qRound(p.y() * scale) + 1);
    };
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(QColor(128, 128, 128), 0, Qt::SolidLine));
    QPolygon line;
    for (const QPoint& p : points) line << at(p);
    canvas.drawPolyline(line);
    // A polyline needs two points to draw anything; this keeps a single-point gesture visible.
    canvas.drawPoint(line.last());
    canvas.restore();
}

void TGestureProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool)
{
    // Has to run before previewSize_ is read, since the call sets it for this row's height.
    const QRect area = PropDrawValueRect(rect);
    const int size = previewSize_;
    QStyleOptionButton box;
    box.rect = QRect(area.left(), area.top(), size + 4, area.height());
    box.state = QStyle::State_Enabled | (Checked() ? QStyle::State_On : QStyle::State_Off);
    // When painting on something other than a widget, such as a pixmap, the application's style is
    // used with a null widget.
    QWidget* device = dynamic_cast<QWidget*>(canvas.device());
    QStyle* style = device ? device->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &canvas, device);
    DrawGesturePath(canvas, QPoint(area.left() + size + 4 + 4, area.top()), size, previewPoints_);
}

void TGestureProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool)
{
    canvas.drawText(rect.adjusted(2, 1, 0, 0), Qt::AlignTop | Qt::AlignLeft, GetName());
}

bool TGestureProperty::MouseUp(const QRect& itemRect, const QPoint& point)
{
    // The hit area is a square as high as the row, just right of itemRect. With a right edge of 99
    // and a height of 18 it covers x from 101 to 118.
    const QRect box(itemRect.right() + 2, itemRect.top(), itemRect.height(), itemRect.height());
    // Clicks outside the box are reported as not handled and change nothing.
    if (!box.contains(point)) return false;
    SetChecked(!Checked());
    if (Designer()) Designer()->Modified();
    return true;
}

void TGestureProperty::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& point, const QRect& itemRect,
                               bool& handled)
{
    handled = MouseUp(itemRect, point);
}

void TGestureProperty::HintShow(THintInfo& hint, bool, bool& handled)
{
    hint.HintStr = HintText();
    handled = true;
}

QString TGestureProperty::HintText() const
{
    QString ident;
    // Gestures without an identifier show their plain number.
    if (!Zuv::GestureToIdent(gesture_->GestureID, ident)) ident = QString::number(gesture_->GestureID);
    return QStringLiteral("Name: %1  ID: %2").arg(gesture_->DisplayName(), ident);
}

// ---- the filter and the editors ---------------------------------------------------------------------------

void TTouchManagerPropertyFilter::FilterProperties(const IPtr<IDesignerSelections>& selection,
                                                   TPropertyList& properties)
{
    // A null selection ends the loop at once. Each touch manager found in the selection adds its
    // own "Gestures" row.
    for (int i = 0; selection && i < selection->GetCount(); ++i) {
        TPersistent* p = selection->Get(i);
        TPersistentClass cls = p ? ClassOf(*p) : nullptr;
        // Compares the exact class name, so a descendant registered under another name gets no
        // row.
        if (!cls || cls->ClassName != QByteArrayLiteral("TTouchManager")) continue;
        auto* tm = dynamic_cast<Zuv::TTouchManager*>(p);
        if (!tm) continue;
        IPtr<IProperty> row(new TGesturesProperty(Designer(), 1, tm));
        // Inserts at index 1, after the first property, or at 0 when the list is empty. With
        // several touch managers, a later row lands ahead of an earlier one.
        properties.insert(properties.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(properties.size())), row);
    }
}

QString TGestureIDProperty::GetValue()
{
    const QString value = TIntegerProperty::GetValue();
    bool ok = false;
    const int id = value.toInt(&ok);
    QString ident;
    // Falls back to the inherited text when it is not a number or the id has no identifier.
    return ok && Zuv::GestureToIdent(id, ident) ? ident : value;
}

void TGestureIDProperty::SetValue(const QString& value)
{
    Zuv::TGestureID id = 0;
    // Accepts an identifier, ignoring surrounding blanks, and passes its number on. Other text
    // goes unchanged to the integer property, which handles plain numbers.
    if (Zuv::IdentToGesture(value.trimmed(), id)) TIntegerProperty::SetValue(QString::number(id));
    else TIntegerProperty::SetValue(value);
}

TPropertyAttributes TTouchManagerProperty::GetAttributes()
{
    return {paSubProperties, paReadOnly, paVolatileSubProperties};
}

bool TTouchManagerProperty::GetIsDefault()
{
    const TPropInfo* info = GetPropInfo();
    // Only the first selected component is consulted. The touch manager judges for itself whether
    // it is at its defaults; if it cannot be reached, the inherited test decides.
    TPersistent* instance = GetComponent(0);
    if (info && instance && info->Object)
        if (auto* tm = dynamic_cast<Zuv::TTouchManager*>(info->Object(*instance))) return tm->IsDefault();
    return TClassProperty::GetIsDefault();
}
