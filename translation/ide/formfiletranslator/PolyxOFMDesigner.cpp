// The designer of the translated form: design and test mode, the grid, the
// events of the form's widgets (mouse to the drag, keys to the keyboard
// commands) and setting properties from form-file text.
#include "formfiletranslator/PolyxOFMDesigner.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <exception>

// Turns a live widget form into a design surface. One event filter, installed on the form and the
// widgets below it, passes events to IsDesignMsg, which either eats an event or lets the widget
// have it. Mouse presses and drags go on to the grab handles object, which also holds the
// selection, and keys go to keyDown, which moves, resizes or changes that selection. Named widgets
// count as controls, while unnamed ones are looked through when the tree is walked. In test mode
// the filter stays installed but input reaches the widgets.
class TPolyxFormDesigner::EventFilter : public QObject {
public:
    explicit EventFilter(TPolyxFormDesigner* designer) : designer_(designer) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        return designer_->IsDesignMsg(static_cast<QWidget*>(watched), event);
    }

private:
    TPolyxFormDesigner* designer_;
};

TPolyxFormDesigner::TPolyxFormDesigner(QWidget* form, const QString& rootName) : FForm(form), FRootName(rootName)
{
    FFilter = new EventFilter(this);
    if (!form) return;
    FGrabHandles = new TGrabHandles(this, form, rootName);
    FSeparator = new QAction(form);
    FSeparator->setSeparator(true);
    FTestAction = new QAction(QStringLiteral("&Test"), form);
    FTestAction->setCheckable(true);
    FTestAction->setData(PolyxTestCommandId);
    form->addAction(FSeparator);
    form->addAction(FTestAction);
    FOldMenuPolicy = form->contextMenuPolicy();
    form->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter is the connection's context object, so deleting it ends the connection and the
    // captured pointer is not used afterwards. A checked action means test mode, hence the
    // negation.
    QObject::connect(FTestAction, &QAction::toggled, FFilter, [this](bool checked) { SetEnabled(!checked); });
    // A form that is already visible sends no further Show event, so the flag that lets resizes
    // through must start from its present state.
    FShown = form->isVisible();
    watch(form);
}

TPolyxFormDesigner::~TPolyxFormDesigner()
{
    delete FGrabHandles;
    delete FFilter; // leaves every widget's filter list
    delete FTestAction;
    delete FSeparator;
    if (FForm) {
        FForm->setContextMenuPolicy(FOldMenuPolicy);
        FForm->update();
    }
}

// Covers the widgets that exist now; later ones come in through ChildAdded. Installing the same
// filter twice does not double it, so watching a subtree again does no harm.
void TPolyxFormDesigner::watch(QWidget* widget)
{
    widget->installEventFilter(FFilter);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) watch(static_cast<QWidget*>(child));
}

// ---- options ----------------------------------------------------------------------------------------------

QPoint TPolyxFormDesigner::GetGridOffset()
{
    // A form that is not a scroll area counts as unscrolled.
    int sx = 0;
    int sy = 0;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(FForm.data())) {
        sx = area->horizontalScrollBar()->value();
        sy = area->verticalScrollBar()->value();
    }
    return {PolyxGridOffset(FGridSize.x(), sx), PolyxGridOffset(FGridSize.y(), sy)};
}

TPolyxSnapGrid TPolyxFormDesigner::Grid()
{
    TPolyxSnapGrid grid;
    grid.Offset = GetGridOffset();
    grid.Size = FGridSize;
    grid.Snap = FSnapToGrid;
    return grid;
}

void TPolyxFormDesigner::SetDisplayGrid(bool value)
{
    if (value == FDisplayGrid) return;
    FDisplayGrid = value;
    if (FForm) FForm->update();
}

void TPolyxFormDesigner::SetGridSize(const QPoint& value)
{
    // Zero or negative steps are refused because paintGrid adds them in its loops and would never
    // reach the form's edge.
    if (value == FGridSize || value.x() <= 0 || value.y() <= 0) return;
    FGridSize = value;
    if (FForm) FForm->update();
}

// ---- designer ---------------------------------------------------------------------------------------------

void TPolyxFormDesigner::SetEnabled(bool value)
{
    if (value == FEnabled) return;
    FEnabled = value;
    if (FTestAction) {
        // The action shows test mode, the opposite of enabled. Blocking its signals keeps toggled
        // from calling back into this method.
        const QSignalBlocker block(FTestAction);
        FTestAction->setChecked(!value);
    }
    if (FGrabHandles) FGrabHandles->ShowHandles();
    if (FForm) FForm->update();
}

void TPolyxFormDesigner::SetNotifier(const IPtr<IPolyxFormDesignerNotifier>& notifier)
{
    if (FGrabHandles) FGrabHandles->SetNotifier(notifier);
}

void TPolyxFormDesigner::SelectComponent(const QString& name)
{
    if (!FGrabHandles) return;
    // An unknown name leaves the present selection as it was.
    if (QWidget* control = findControl(name)) FGrabHandles->SetSelection(control);
}

QWidget* TPolyxFormDesigner::findControl(const QString& name) const
{
    if (!FForm || name.isEmpty()) return nullptr;
    for (QWidget* w : FForm->findChildren<QWidget*>())
        if (IsControl(w) && w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

bool TPolyxFormDesigner::SetPropValue(const QString& objectName, const QString& propName, const QString& value)
{
    if (!FForm) return false;
    // The form has to be matched by its root name here, since findControl looks at its descendants
    // and not at the form itself.
    QWidget* target = objectName.compare(FRootName, Qt::CaseInsensitive) == 0 ? FForm.data() : findControl(objectName);
    if (!target) return false;
    bool done = false;
    try {
        // A setter supplied from outside replaces the default one entirely; a false result from it
        // is not tried again here.
        done = FSetPropValue ? FSetPropValue(target, propName, value) : defaultSetPropValue(target, propName, value);
    } catch (const std::exception&) {
        done = false;
    }
    // The property may have moved or resized the selected control, so its handles are brought up
    // to date.
    if (done && FGrabHandles && target == FGrabHandles->Selection()) FGrabHandles->UpdateSelection();
    return done;
}

// Tries position and size first, then the caption, then a Qt property of the same name. Returns
// false when the value does not convert or no writable property matches.
bool TPolyxFormDesigner::defaultSetPropValue(QWidget* target, const QString& propName, const QString& value)
{
    bool isNumber = false;
    const int n = value.trimmed().toInt(&isNumber);
    auto is = [&](const char* name) { return propName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Left") || is("Top") || is("Width") || is("Height") || is("ClientWidth") || is("ClientHeight")) {
        if (!isNumber) return false;
        // One coordinate is replaced and the other is read back from the widget. Client sizes are
        // handled like outer sizes, and negative sizes become 0.
        if (is("Left")) target->move(n, target->y());
        else if (is("Top")) target->move(target->x(), n);
        else if (is("Width") || is("ClientWidth")) target->resize(std::max(n, 0), target->height());
        else target->resize(target->width(), std::max(n, 0));
        return true;
    }
    if (is("Caption") && target->isWindow()) {
        target->setWindowTitle(value);
        return true;
    }
    const QMetaObject* meta = target->metaObject();
    QByteArray qtName = propName.toLatin1();
    // Off a window, a caption is looked up as the Qt property "text".
    if (is("Caption")) qtName = "text";
    // The properties are searched by hand because Qt's own lookup by name is case-sensitive:
    // "Enabled" has to find "enabled".
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (qstricmp(prop.name(), qtName.constData()) != 0) continue;
        if (!prop.isWritable()) return false;
        QVariant v(value);
        // For an integer property "12" is converted and written, while "abc" is refused and leaves
        // the widget unchanged.
        if (!v.convert(prop.metaType())) return false;
        return prop.write(target, v);
    }
    return false;
}

// ---- the control tree -------------------------------------------------------------------------------------

bool TPolyxFormDesigner::IsControl(const QWidget* widget)
{
    if (!widget || widget->isWindow()) return false;
    const QString name = widget->objectName();
    // Qt gives internal helper widgets names that start with "qt_", so a name alone does not make
    // a control. The grab handles are excluded too, or they could be selected themselves.
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !dynamic_cast<const TGrabHandle*>(widget);
}

QList<QWidget*> TPolyxFormDesigner::ControlsOf(QWidget* parent) const
{
    QList<QWidget*> result;
    if (!parent) return result;
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow()) continue;
        if (IsControl(w)) result << w;
        else result << ControlsOf(w);
    }
    return result;
}

// The counterpart of ControlsOf: climbs past unnamed widgets to the nearest control. Null means
// that the control lies directly on the form, or that none was given.
QWidget* TPolyxFormDesigner::ControlParent(QWidget* control) const
{
    for (QWidget* p = control ? control->parentWidget() : nullptr; p && p != FForm; p = p->parentWidget())
        if (IsControl(p)) return p;
    return nullptr;
}

// Lists a parent before its children and finishes its subtree before the next sibling. This is the
// order in which Tab moves.
QList<QWidget*> TPolyxFormDesigner::ControlsInOrder() const
{
    QList<QWidget*> result;
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QWidget* c : ControlsOf(parent)) {
            result << c;
            walk(c);
        }
    };
    walk(FForm);
    return result;
}

// ---- events -----------------------------------------------------------------------------------------------

bool TPolyxFormDesigner::IsDesignMsg(QWidget* target, QEvent* event)
{
    if (!FForm || !FGrabHandles) return false;
    // A widget that has left the form is none of the designer's business.
    if (target != FForm && !FForm->isAncestorOf(target)) return false;
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) watch(static_cast<QWidget*>(child));
        return false;
    }
    case QEvent::Show:
        if (target == FForm) FShown = true;
        return false;
    case QEvent::Resize:
        // Resizes that come before the form is first shown are not reported.
        if (target == FForm && FShown) FGrabHandles->FormResized();
        return false;
    case QEvent::Paint:
        // The filter runs before the form's own paint handler, so whatever the form paints itself
        // lies over the dots.
        if (target == FForm && FEnabled && FDisplayGrid) paintGrid();
        return false;
    default: break;
    }
    if (!FEnabled) return false;
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                       || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    // This test comes before the target is looked at, because during a drag the mouse may be over
    // another control or a handle. Positions are mapped to the form, so they stay comparable
    // whichever widget reports them.
    if (mouse && FGrabHandles->Dragging()) {
        // The drag has the mouse wherever it goes.
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = target->mapTo(FForm.data(), me->position().toPoint());
        if (type == QEvent::MouseMove) FGrabHandles->MouseMove(pos);
        else if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) FGrabHandles->MouseUp(pos);
        return true;
    }
    if (auto* handle = dynamic_cast<TGrabHandle*>(target)) {
        // Moves and releases over a handle are eaten, while other events, such as painting, still
        // reach it.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return mouse;
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return true;
        // A press on a handle passes no component but the handle's tag; a press on a component
        // passes the component and -1.
        FGrabHandles->MouseDown(nullptr, handle->Tag(), target->mapTo(FForm.data(), me->position().toPoint()));
        return true;
    }
    if (target == FGrabHandles->DragFrame()) return false;
    QWidget* component = target;
    while (component && component != FForm && !IsControl(component)) component = component->parentWidget();
    if (!component || component == FForm) return formMessage(event);
    return componentMessage(component, target, event);
}

bool TPolyxFormDesigner::formMessage(QEvent* event)
{
    switch (event->type()) {
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of firing a
    // shortcut.
    case QEvent::ShortcutOverride:
        event->accept(); // every key is the designer's
        return true;
    case QEvent::KeyPress: return keyDown(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Other buttons pass through, so a right click can still open the context menu.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        FGrabHandles->SetSelection(nullptr);
        FForm->setFocus();
        return true;
    default: return false;
    }
}

bool TPolyxFormDesigner::componentMessage(QWidget* component, QWidget* target, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys a control would get go to the designer's keyboard commands.
        return formMessage(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        // Focus goes to the form rather than the clicked control.
        FForm->setFocus();
        FGrabHandles->MouseDown(component, -1, target->mapTo(FForm.data(), me->position().toPoint()));
        return true;
    }
    case QEvent::MouseMove:
    // Eaten so that the control does not react to the mouse while it is being designed.
    case QEvent::MouseButtonRelease: return true;
    default: return false;
    }
}

// Plain arrows select a neighbour, Ctrl moves the selection by a pixel, Ctrl with Shift by a grid
// step, and Shift alone resizes it. The result is true for any key, so none reaches a control.
bool TPolyxFormDesigner::keyDown(QKeyEvent* event)
{
    QWidget* selection = FGrabHandles->Selection();
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const QList<QWidget*> order = ControlsInOrder();
        if (order.isEmpty()) return true;
        const qsizetype n = order.size();
        const qsizetype at = selection ? order.indexOf(selection) : -1;
        const bool back = key == Qt::Key_Backtab || shift;
        qsizetype next = 0;
        if (at < 0) next = back ? n - 1 : 0;
        else next = back ? (at + n - 1) % n : (at + 1) % n;
        FGrabHandles->SetSelection(order[next]);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // For a control directly on the form the parent is null, which clears the selection.
        if (selection) FGrabHandles->SetSelection(ControlParent(selection));
        return true;
    }
    TPolyxDirection direction;
    switch (key) {
    case Qt::Key_Left: direction = TPolyxDirection::Left; break;
    case Qt::Key_Right: direction = TPolyxDirection::Right; break;
    case Qt::Key_Up: direction = TPolyxDirection::Up; break;
    case Qt::Key_Down: direction = TPolyxDirection::Down; break;
    default: return true;
    }
    if (!selection) return true;
    const TPolyxRect bounds =
        TPolyxRect::Bounds(selection->x(), selection->y(), selection->width(), selection->height());
    if (!shift && !ctrl) {
        // Siblings may sit in unnamed widgets between them and their
        // parent: compare them all in the parent's coordinates.
        QWidget* parent = ControlParent(selection) ? ControlParent(selection) : FForm.data();
        auto rectIn = [parent](QWidget* w) {
            const QPoint at = w->mapTo(parent, QPoint(0, 0));
            return TPolyxRect::Bounds(at.x(), at.y(), w->width(), w->height());
        };
        QList<QWidget*> siblings = ControlsOf(parent);
        siblings.removeAll(selection);
        std::vector<TPolyxRect> rects;
        // The rectangles keep the order of the siblings, so the index found can be used on either
        // list. A negative index means no neighbour on that side.
        for (QWidget* w : siblings) rects.push_back(rectIn(w));
        const int found = PolyxNearestSibling(rectIn(selection), rects, direction);
        if (found >= 0) FGrabHandles->SetSelection(siblings[found]);
        return true;
    }
    TPolyxRect next = bounds;
    const bool horizontal = direction == TPolyxDirection::Left || direction == TPolyxDirection::Right;
    const int sign = (direction == TPolyxDirection::Left || direction == TPolyxDirection::Up) ? -1 : 1;
    if (ctrl) {
        // With a grid width of 8, Ctrl+Shift+Left takes a control from 40 to 32; from 43 it goes
        // to 35, as the step is not aligned to the grid.
        const int step = shift ? (horizontal ? FGridSize.x() : FGridSize.y()) : 1;
        next = TPolyxRect::Bounds(bounds.Left + (horizontal ? sign * step : 0),
                                  bounds.Top + (horizontal ? 0 : sign * step), bounds.Width(), bounds.Height());
    } else if (horizontal) {
        // The left edge stays put and the right one moves by a pixel, stopping at the left edge so
        // that the width cannot become negative.
        next.Right = std::max(bounds.Left, bounds.Right + sign);
    } else {
        next.Bottom = std::max(bounds.Top, bounds.Bottom + sign);
    }
    FGrabHandles->ApplyBounds(next);
    return true;
}

void TPolyxFormDesigner::paintGrid()
{
    // Qt allows painting on a widget only while it handles a paint event, so this may be called
    // only from the Paint case of IsDesignMsg.
    QPainter p(FForm.data());
    p.setPen(QColor::fromRgb(PolyxGridDotColor));
    const QPoint offset = GetGridOffset();
    const int w = FForm->width();
    const int h = FForm->height();
    for (int x = offset.x(); x < w; x += FGridSize.x())
        for (int y = offset.y(); y < h; y += FGridSize.y()) p.drawPoint(x, y);
}

IPtr<IPolyxFormDesigner> PolyxOFMDesigner::Create(QWidget* form, const QString& rootName)
{
    return IPtr<IPolyxFormDesigner>(new TPolyxFormDesigner(form, rootName));
}
