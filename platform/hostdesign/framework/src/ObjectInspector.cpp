// The Object Inspector's services, its rows model and its window.
#include "hostdesign/ObjectInspector.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "hostcontrols/InspListBox.h"
#include "hostcore/PackageUnloading.h"
#include "hostdesign/ComponentRoot.h"
#include "rtl/Exceptions.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The inspector windows, newest last; the window an edit started from
// (activateInspector) gets the keyboard back when it ends.
struct InspectorWindows {
    QList<QPointer<TObjectInspector>> windows;
    IPtr<IActivatable> returnTo;
};

InspectorWindows& inspectorWindows()
{
    // Allocated on first use and not deleted, so windows and edits that end late in the shutdown
    // still find it.
    static auto* w = new InspectorWindows;
    return *w;
}

} // namespace

namespace kx {
void activateInspector(QChar Ch, const IPtr<IActivatable>& ReturnTo)
{
    InspectorWindows& w = inspectorWindows();
    // Destroyed windows have turned into null pointers. They are removed first, so that last() is
    // a living window.
    w.windows.removeAll(nullptr);
    if (w.windows.isEmpty()) return;
    TObjectInspector* inspector = w.windows.last();
    QLineEdit* edit = inspector->ValueEdit();
    // A read-only value cannot take the keystroke, so the focus and the earlier return target stay
    // as they are.
    if (edit->isReadOnly()) return;
    w.returnTo = ReturnTo;
    // The typed character replaces the whole value and begins the new one; with a null character
    // the present text stays for editing.
    if (!Ch.isNull()) edit->setText(QString(Ch));
    inspector->activateWindow();
    edit->setFocus();
}

void forgetInspectorReturnTarget(IActivatable* Target)
{
    // Only the target that is waiting is dropped; a call for another one leaves the pending return
    // in place.
    if (Target && inspectorWindows().returnTo.get() == Target) inspectorWindows().returnTo = nullptr;
}
} // namespace kx

// ---- selections and services ----------------------------------------------------------------------------------

TComponentPropInspSelection::TComponentPropInspSelection(const IPtr<IDesigner>& designer,
                                                         const IPtr<IDesignerSelections>& objects)
    : designer_(designer), objects_(objects)
{
    // The rows are collected from the property editors first, because the selection editors'
    // filters then work on the finished list and may change it.
    GetComponentProperties(objects, designer, [this](const IPtr<IProperty>& p) { rows_.push_back(p); });
    for (const IPtr<ISelectionEditor>& editor : GetSelectionEditors(objects, designer))
        if (auto filter = Supports<ISelectionPropertyFilter>(editor)) filter->FilterProperties(objects, rows_);
}

IPtr<IProperty> TComponentPropInspSelection::GetItem(int index)
{
    return index >= 0 && index < GetCount() ? rows_[index] : IPtr<IProperty>();
}

namespace {

// Holds the one selection that inspector windows show. Every new selection passes through give,
// which records it, watches its objects and sends the change event; windows answer by reading the
// state back from here.
class TPropInspServices : public TInterfacedObject, public IOTAPropInspServices, public IOTAInspectorSelectionService {
public:
    KX_INTERFACES(IOTAPropInspServices, IOTAInspectorSelectionService)
    void SetSelection(const IPtr<IOTAPropInspSelection>& selection) override { give({selection, nullptr, nullptr}); }
    IPtr<IOTAPropInspSelection> GetSelection() override { return current_; }
    void SelectObjects(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& objects) override
    {
        // A copy is kept, so that later changes the caller makes to its own list do not alter the
        // history or the shown selection.
        IPtr<IDesignerSelections> copy(new TDesignerSelections(objects));
        give({IPtr<IOTAPropInspSelection>(new TComponentPropInspSelection(designer, copy)), designer, copy});
    }
    void SelectPersistents(const QList<TPersistent*>& objects) override
    {
        IPtr<IDesignerSelections> selections(new TDesignerSelections);
        for (TPersistent* p : objects)
            if (p) selections->Add(p);
        // A list with nothing but null pointers leaves the current selection alone.
        if (selections->GetCount() > 0) SelectObjects(nullptr, selections);
    }
    QList<TPropInspRecord> History() override { return history_; }
    void ClearHistory() override { history_.clear(); }
    TMulticastEvent<>& SelectionChanged() override { return changed_; }

    // What packages handed over goes when the host resets its services.
    void reset()
    {
        // No change event is sent here, unlike in packageFinalizing.
        current_ = nullptr;
        history_.clear();
        watch({});
    }
    // A package is about to go: the rows of the current selection and of
    // every kept one may be its property editors, so all of them go now,
    // and the windows showing the selection let go of their rows too.
    void packageFinalizing()
    {
        // Noted before the selection is cleared, so that the event is sent only if something was
        // shown.
        const bool had = current_ != nullptr;
        history_.clear();
        current_ = nullptr;
        watch({});
        if (had) changed_.Send();
    }

private:
    void give(const TPropInspRecord& record)
    {
        // History, current selection and watches are all in place before the event goes out.
        // Refresh compares the last history record with the current selection, and would find no
        // verbs if the event came earlier.
        history_ << record;
        current_ = record.Selection;
        watch(record);
        changed_.Send();
    }

    // An object of the shown selection that is freed (a node a view let go,
    // a component deleted) leaves it at once: the inspector never reads a
    // freed object.
    void watch(const TPropInspRecord& record)
    {
        // The old connections are cut before new ones are made; otherwise an object of an earlier
        // selection could still trigger gone.
        for (const QMetaObject::Connection& c : std::exchange(watched_, {})) QObject::disconnect(c);
        shown_ = record;
        const IPtr<IDesignerSelections>& objects = record.Objects;
        for (int i = 0; objects && i < objects->GetCount(); ++i) {
            TPersistent* object = objects->Get(i);
            // Only objects that are also QObjects can announce their end. When destroyed is
            // emitted the derived parts of the object are already gone, so the captured pointer
            // may be compared but not used.
            if (auto* q = dynamic_cast<QObject*>(object))
                watched_ << QObject::connect(q, &QObject::destroyed, [this, object] { gone(object); });
        }
    }
    void gone(TPersistent* object)
    {
        // A copy, because selecting the rest runs watch, which overwrites shown_ while its
        // designer and objects are still in use.
        const TPropInspRecord shown = shown_;
        IPtr<IDesignerSelections> rest(new TDesignerSelections);
        // The remaining objects are gathered by address alone. From A, B and C with B freed, A and
        // C are selected anew.
        for (int i = 0; shown.Objects && i < shown.Objects->GetCount(); ++i)
            if (shown.Objects->Get(i) != object) rest->Add(shown.Objects->Get(i));
        // With a designer an empty rest is still a selection of that designer; without one there
        // is nothing left to show.
        if (rest->GetCount() == 0 && !shown.Designer) SetSelection(nullptr);
        else SelectObjects(shown.Designer, rest);
    }

    IPtr<IOTAPropInspSelection> current_;
    TPropInspRecord shown_;
    QList<QMetaObject::Connection> watched_;
    QList<TPropInspRecord> history_;
    TMulticastEvent<> changed_;
};

TPropInspServices* services()
{
    // The services hear of every package that goes for as long as they live;
    // the host's own handler, whichever package asked for them first.
    struct Holder {
        // Declared before the cookie, because members are initialised in this order and the
        // handler registered there uses s.
        IPtr<TPropInspServices> s{new TPropInspServices};
        int cookie = [this] {
            kx::PackageScope host{QString()};
            return kx::PackageFinalizing().Add([this](const QString&) { s->packageFinalizing(); });
        }();
        // The handler captures this holder, so it has to be removed before the holder goes.
        ~Holder() { kx::PackageFinalizing().Remove(cookie); }
    };
    static Holder h;
    return h.s.get();
}

} // namespace

namespace kx {
IPtr<IOTAPropInspServices> PropInspServices() { return IPtr<IOTAPropInspServices>(services()); }
void resetPropInspServices() { services()->reset(); }
} // namespace kx

// ---- following the designers ------------------------------------------------------------------------------

namespace {

// The inspector's selection when it is the designer's, else null.
TComponentPropInspSelection* shownSelectionOf(const IPtr<IDesigner>& Designer)
{
    // Any other kind of selection, or none, fails the cast and gives null, so the follower leaves
    // it alone.
    auto* shown = dynamic_cast<TComponentPropInspSelection*>(services()->GetSelection().get());
    return shown && Designer && shown->Designer().get() == Designer.get() ? shown : nullptr;
}

// Carries the designers' notifications over to the inspector's services. Deletions and closings
// count only if the shown selection belongs to that designer, so one form does not disturb what
// another has put there.
class TInspectorFollower : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    void ItemDeleted(const IPtr<IDesigner>& Designer, TPersistent* Item) override
    {
        TComponentPropInspSelection* shown = shownSelectionOf(Designer);
        const IPtr<IDesignerSelections> objects = shown ? shown->Objects() : IPtr<IDesignerSelections>();
        if (!objects) return;
        IPtr<IDesignerSelections> rest(new TDesignerSelections);
        bool held = false;
        for (int i = 0; i < objects->GetCount(); ++i) {
            if (objects->Get(i) == Item) held = true;
            else rest->Add(objects->Get(i));
        }
        // Selecting again rebuilds the rows, so it is done only if the deleted item was among the
        // shown ones. The rest may be empty and still belongs to the designer.
        if (held) services()->SelectObjects(Designer, rest);
    }
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>&) override {}
    void SelectionChanged(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection) override
    {
        if (!Designer) return;
        // An empty selection takes nothing else (another view's selection,
        // a data explorer's node) out of the inspector.
        if ((!Selection || Selection->GetCount() == 0) && !shownSelectionOf(Designer)) return;
        // A null selection is passed on as an empty list, so the services get a real object.
        services()->SelectObjects(Designer, Selection ? Selection : IPtr<IDesignerSelections>(new TDesignerSelections));
    }
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>& Designer, bool) override
    {
        // The shown rows hold on to the closing designer, so they are let go now.
        if (shownSelectionOf(Designer)) services()->SetSelection(nullptr);
    }
};

} // namespace

namespace kx {
RegistrationHandle installInspectorFollowsDesigners()
{
    return addDesignNotification(IPtr<IDesignNotification>(new TInspectorFollower));
}
} // namespace kx

// ---- rows -------------------------------------------------------------------------------------------------

void TInspectorRows::SetSelection(const IPtr<IPropListBoxSelection>& selection)
{
    selection_ = selection;
    Rebuild();
}

// Builds the top-level rows anew and opens again those that were open, recognised by path, for
// example "Font" and "Font.Style". The final loop reads Count() on each pass, so it also reaches
// the sub-rows that Expand has just inserted and restores nested levels in one run.
void TInspectorRows::Rebuild()
{
    QStringList expanded;
    for (const Row& r : rows_)
        if (r.Expanded) expanded << r.Path;
    rows_.clear();
    if (!selection_) return;
    for (int i = 0; i < selection_->GetCount(); ++i) {
        IPtr<IProperty> p = selection_->GetItem(i);
        if (p) rows_.push_back({p, 0, false, p->GetName()});
    }
    // Keeps open what was open.
    for (int i = 0; i < Count(); ++i)
        if (expanded.contains(rows_[i].Path) && Expandable(i)) Expand(i);
}

// Paths are compared without case. A property inside a closed row has no row of its own and gives
// -1.
int TInspectorRows::Find(const QString& path) const
{
    for (int i = 0; i < Count(); ++i)
        if (rows_[i].Path.compare(path, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString TInspectorRows::Name(int index) const { return At(index).Property->GetName(); }

QString TInspectorRows::Value(int index) const { return At(index).Property->GetValue(); }

QStringList TInspectorRows::Values(int index) const
{
    QStringList values;
    At(index).Property->GetValues([&](const QString& v) { values << v; });
    return values;
}

TPropertyAttributes TInspectorRows::Attributes(int index) const { return At(index).Property->GetAttributes(); }

bool TInspectorRows::Expandable(int index) const { return Attributes(index).contains(paSubProperties); }

void TInspectorRows::insertSubRows(int index)
{
    // A copy, since the insertion below moves elements of rows_ and a reference into it would not
    // last.
    const Row parent = rows_.at(index);
    std::vector<Row> subs;
    parent.Property->GetProperties([&](const IPtr<IProperty>& p) {
        if (p) subs.push_back({p, parent.Level + 1, false, parent.Path + QLatin1Char('.') + p->GetName()});
    });
    // Sub-rows go directly below their parent: three sub-properties of row 4 become rows 5 to 7,
    // one level deeper. Collapse relies on this order.
    rows_.insert(rows_.begin() + index + 1, subs.begin(), subs.end());
}

void TInspectorRows::Expand(int index)
{
    // Expanding an open row again would insert its sub-rows twice.
    if (rows_.at(index).Expanded || !Expandable(index)) return;
    rows_[index].Expanded = true;
    insertSubRows(index);
}

void TInspectorRows::Collapse(int index)
{
    Row& r = rows_.at(index);
    if (!r.Expanded) return;
    r.Expanded = false;
    // Everything deeper that follows without a break belongs to the row. With the levels 0, 1, 2,
    // 1, 0 collapsing the first row removes the next three and stops at the second 0. Rows opened
    // below it go as well.
    auto end = rows_.begin() + index + 1;
    while (end != rows_.end() && end->Level > r.Level) ++end;
    rows_.erase(rows_.begin() + index + 1, end);
}

void TInspectorRows::SetValue(int index, const QString& value)
{
    // An own reference keeps the editor alive if setting the value replaces the rows, as Rebuild
    // does.
    IPtr<IProperty> p = At(index).Property;
    p->SetValue(value);
    const TPropertyAttributes attrs = p->GetAttributes();
    // Either attribute means that more than this row may have changed. After a rebuild, row
    // indexes taken earlier may name other properties.
    if (attrs.contains(paAutoUpdate) || attrs.contains(paVolatileSubProperties)) Rebuild();
}

void TInspectorRows::Edit(int index)
{
    // Held for the same reason as in SetValue: the editor's dialog may lead to a new selection and
    // so to new rows.
    IPtr<IProperty> p = At(index).Property;
    p->Edit();
    if (p->GetAttributes().contains(paVolatileSubProperties)) Rebuild();
}

// ---- the window -------------------------------------------------------------------------------------------

namespace {

// The editor's message, as the inspector shows it.
QString errorText()
{
    // Throws the exception being handled once more to sort it by type. It may be called only from
    // inside a catch block, since a bare throw without an active exception ends the program.
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (...) {
        return currentExceptionText();
    }
}

// Presents one row of the model to the list box. It keeps a copy of the row along with its index,
// because the model may be rebuilt while the list still holds this object; the index is trusted
// only after a comparison with the model.
class TPropertyRow : public TInspRow {
public:
    TPropertyRow(const TInspectorRows& rows, int index) : rows_(rows), index_(index), row_(rows.At(index)) {}
    // Two spaces for each level: a name on level 2 starts after four.
    QString RowName() const override { return QString(row_.Level * 2, QLatin1Char(' ')) + row_.Property->GetName(); }
    QString RowValue() const override { return row_.Property->GetValue(); }
    bool RowHasEllipsis() const override { return row_.Property->GetAttributes().contains(paDialog); }
    bool RowHasDropDown() const override
    {
        const TPropertyAttributes a = row_.Property->GetAttributes();
        // A drop-down of the editor's own counts only if the editor also has the interface through
        // which OpenDropDown starts it.
        return a.contains(paValueList) || (a.contains(paCustomDropDown) && Supports<IProperty80>(row_.Property));
    }
    bool RowPaintName(QPainter& p, const QRect& rect, bool selected) const override
    {
        // False tells the list to draw the text itself. That also covers a row the model no longer
        // has in this place.
        if (!painted() || rect.isEmpty()) return false;
        p.drawImage(rect.topLeft(), rows_.DrawName(index_, rect.size(), selected));
        return true;
    }
    bool RowPaintValue(QPainter& p, const QRect& rect, bool selected) const override
    {
        if (!painted() || rect.isEmpty()) return false;
        p.drawImage(rect.topLeft(), rows_.DrawValue(index_, rect.size(), selected));
        return true;
    }

    bool RowMouse(TMouse kind, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& at,
                  const QRect& itemRect) override
    {
        // A row that has moved or gone must not pass the mouse on to its old editor.
        if (!current()) return false;
        IPtr<ICustomPropertyMessage> message = Supports<ICustomPropertyMessage>(row_.Property);
        if (!message) return false;
        // The editor sets this flag when it used the event; otherwise the list goes on with its
        // own handling.
        bool handled = false;
        switch (kind) {
        case TMouse::Down: message->MouseDown(button, shift, at, itemRect, handled); break;
        case TMouse::Move: message->MouseMove(shift, at, itemRect, handled); break;
        case TMouse::Up: message->MouseUp(button, shift, at, itemRect, handled); break;
        }
        return handled;
    }
    bool RowHint(const QPoint& at, const QRect& itemRect, bool inName, QString& text) const override
    {
        if (!current()) return false;
        IPtr<ICustomPropertyMessage> message = Supports<ICustomPropertyMessage>(row_.Property);
        if (!message) return false;
        THintInfo hint;
        hint.CursorPos = at;
        hint.CursorRect = itemRect;
        bool handled = false;
        message->HintShow(hint, inName, handled);
        // text is written only when the editor supplied a hint, so the caller's text survives a
        // refusal.
        if (!handled) return false;
        text = hint.HintStr;
        return true;
    }

private:
    // The row still stands where it stood when the list was filled.
    bool current() const { return index_ < rows_.Count() && rows_.At(index_).Property == row_.Property; }
    // Only editors that draw themselves; the list draws the others' text.
    bool painted() const
    {
        return index_ < rows_.Count() && rows_.At(index_).Property == row_.Property
               && Supports<ICustomPropertyDrawing>(row_.Property);
    }
    // A reference to the inspector's model, which must outlive the row objects.
    const TInspectorRows& rows_;
    int index_;
    TInspectorRows::Row row_;
};

} // namespace

// Shows a drop-down's control below the inspector's selected row, over the
// list, until it is closed or another one opens.
class TInspectorPropertyHost : public TInterfacedObject, public IPropertyHost20 {
public:
    KX_INTERFACES(IPropertyHost20)
    explicit TInspectorPropertyHost(TObjectInspector* owner) : owner_(owner) {}
    void DropDownControl(QWidget* control) override
    {
        // One drop-down at a time: the one still open is closed before the new one is placed.
        CloseDropDown();
        if (!owner_ || !control) return;
        TInspListBox* list = owner_->list_;
        QWidget* view = list->viewport();
        // setParent hides a widget, which is why show is called below, and makes the coordinates
        // relative to the list's viewport.
        control->setParent(view);
        const QRect cell = list->ValueRect(list->ItemIndex());
        const int top = cell.isNull() ? 0 : cell.bottom() + 1;
        // Shifted left where the control would run over the right edge: with the cell at 120, a
        // view 300 wide and a control 200 wide it lands at 100. A control wider than the view
        // starts at 0.
        const int left = cell.isNull() ? 0 : std::max(0, std::min(cell.left(), view->width() - control->width()));
        control->move(left, top);
        control->raise();
        control->show();
        control_ = control;
    }
    void CloseDropDown() override
    {
        if (!control_) return;
        control_->hide();
        // Deletion is put off to the event loop, because the control may be closing from within
        // its own signal, as the list in OpenDropDown does on a click.
        control_->deleteLater();
        control_ = nullptr;
    }
    // The value column of the selected row, with its button.
    int GetDropDownWidth() override
    {
        if (!owner_) return 0;
        TInspListBox* list = owner_->list_;
        const int row = list->ItemIndex();
        const QRect cell = list->ValueRect(row);
        if (cell.isNull()) return std::max(0, list->viewport()->width() - list->NameColumnWidth());
        const QRect button = list->ButtonRect(row);
        // QRect's right edge is the last pixel inside, hence the 1: a cell from 100 to 179 with a
        // button up to 195 gives 96.
        return (button.isNull() ? cell.right() : button.right()) - cell.left() + 1;
    }
    QWidget* Control() const { return control_; }
    // An editor may keep its reference to the host longer than the inspector exists. With owner_
    // cleared, later calls show nothing and report a width of 0.
    void Detach()
    {
        CloseDropDown();
        owner_ = nullptr;
    }

private:
    TObjectInspector* owner_;
    QPointer<QWidget> control_;
};

namespace {
TInspectorPropertyHost* hostOf(const IPtr<IPropertyHost>& host)
{
    // The cast is unchecked and holds because the inspector's constructor creates host_ as this
    // very class.
    return static_cast<TInspectorPropertyHost*>(host.get());
}
} // namespace

TObjectInspector::TObjectInspector(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    list_ = new TInspListBox(this);
    edit_ = new QLineEdit(this);
    error_ = new QLabel(this);
    layout->addWidget(list_, 1);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    // The list asks for its rows through this callback, so the model has to be up to date before
    // the list is rebuilt.
    list_->OnGetProperties = [this](const TInspListBox::TRowProc& proc) {
        for (int i = 0; i < rows_.Count(); ++i) proc(std::make_shared<TPropertyRow>(rows_, i));
    };
    host_ = IPtr<IPropertyHost>(new TInspectorPropertyHost(this));
    list_->OnDropDown = [this](int row) { OpenDropDown(row); };
    list_->OnSelect = [this](int row) { rowSelected(row); };
    // A row that took the mouse (a check box of its own) may have changed
    // its value and its neighbours'.
    list_->OnRowMessage = [this](int row) {
        list_->viewport()->update();
        if (row == list_->ItemIndex()) rowSelected(row);
    };
    list_->OnEllipsis = [this](int row) {
        try {
            rows_.Edit(row);
        } catch (...) {
            error_->setText(errorText());
        }
        // The list is refilled after a failure too, since the editor may have changed something
        // before it threw.
        fill();
    };
    list_->OnDoubleClick = [this](int row) {
        if (row < 0 || row >= rows_.Count()) return;
        try {
            // Rows with sub-properties open or close on a double click; the others start their
            // editor.
            if (rows_.Expandable(row)) {
                if (rows_.At(row).Expanded) rows_.Collapse(row);
                else rows_.Expand(row);
            } else {
                rows_.Edit(row);
            }
        } catch (...) {
            error_->setText(errorText());
        }
        fill();
    };
    connect(edit_, &QLineEdit::returnPressed, this, [this] { CommitValue(); });
    // With this policy Qt builds the context menu from the widget's actions, which is where
    // Refresh puts the verbs.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    cookie_ = kx::PropInspServices()->SelectionChanged().Add([this] { Refresh(); });
    // The event reports only later changes, so a selection made before this window existed is
    // fetched here.
    Refresh();
    inspectorWindows().windows << this;
}

TObjectInspector::~TObjectInspector()
{
    // The handler captures this window and must not be called once the window is gone.
    kx::PropInspServices()->SelectionChanged().Remove(cookie_);
    hostOf(host_)->Detach();
}

QWidget* TObjectInspector::DropDownControl() const { return hostOf(host_)->Control(); }

bool TObjectInspector::OpenDropDown(int row)
{
    host_->CloseDropDown();
    if (row < 0 || row >= rows_.Count()) return false;
    // An editor with a drop-down of its own hands its control to the host.
    if (rows_.Attributes(row).contains(paCustomDropDown)) {
        if (IPtr<IProperty80> editor = Supports<IProperty80>(rows_.At(row).Property)) {
            // The host places the control by the list's current row, so the row has to be selected
            // before the editor opens its control.
            if (list_->ItemIndex() != row) list_->SetItemIndex(row);
            try {
                editor->Edit(host_, false);
            } catch (...) {
                host_->CloseDropDown();
                error_->setText(errorText());
            }
            // True only if the editor really left a control open; it may have finished or failed
            // without one.
            return DropDownControl() != nullptr;
        }
    }
    std::vector<TInspectorRows::DropDownEntry> entries;
    try {
        entries = rows_.DropDown(row, list_->ValueRect(row).width());
    } catch (...) {
        error_->setText(errorText());
        return false;
    }
    if (entries.empty()) return false;
    if (list_->ItemIndex() != row) list_->SetItemIndex(row);
    auto* drop = new QListWidget;
    drop->setObjectName(QStringLiteral("InspectorDropDown"));
    drop->setFrameShape(QFrame::Box);
    // Starts with the frame's two edges; the entries' heights are added in the loop.
    int width = 0, height = 2 * drop->frameWidth();
    for (const TInspectorRows::DropDownEntry& e : entries) {
        auto* item = new QListWidgetItem(drop);
        item->setData(Qt::UserRole, e.Value);
        item->setData(Qt::DecorationRole, QPixmap::fromImage(e.Image));
        item->setSizeHint(e.Size);
        item->setToolTip(e.Value);
        width = std::max(width, e.Size.width());
        height += e.Size.height();
    }
    // The icon size grows to the widest and tallest entry, because Qt scales down a picture larger
    // than it and the drawn entries would shrink.
    drop->setIconSize(QSize(width, 0).expandedTo(QSize(1, 1)));
    for (int i = 0; i < drop->count(); ++i)
        drop->setIconSize(drop->iconSize().expandedTo(entries[std::size_t(i)].Size));
    // No taller than the list: the rest scrolls.
    drop->resize(width + 2 * drop->frameWidth(), std::min(height, std::max(list_->viewport()->height(), 1)));
    const int current = rows_.Values(row).indexOf(rows_.Value(row));
    // The present value may not be among those offered; then no entry is marked.
    if (current >= 0) drop->setCurrentRow(current);
    connect(drop, &QListWidget::itemClicked, this, [this, row, drop](QListWidgetItem* item) {
        // The position is read while the item is at hand. Closing only schedules the deletion of
        // the list, and PickDropDown then needs nothing but the numbers.
        const int entry = drop->row(item);
        host_->CloseDropDown();
        try {
            rows_.PickDropDown(row, entry);
            error_->clear();
        } catch (...) {
            error_->setText(errorText());
        }
        fill();
    });
    // The host makes the list a child of the inspector's view and deletes it on closing.
    host_->DropDownControl(drop);
    return true;
}

QString TObjectInspector::ErrorText() const { return error_->text(); }

void TObjectInspector::Refresh()
{
    // The model takes the selection first, and fill then brings the list and the value line in
    // step with it.
    rows_.SetSelection(kx::PropInspServices()->GetSelection());
    fill();
    // The verbs of the designer's selection on the inspector's context
    // menu, as its local menu holds them: the component editor's of a
    // single component, then the selection editors'.
    for (QAction* verb : actions())
        if (verb->property("kxVerb").toBool()) {
            // Only actions marked kxVerb are removed, so others added to the inspector stay. The
            // loop runs over the list that actions() returned, which the removal does not change.
            removeAction(verb);
            verb->deleteLater();
        }
    const QList<TPropInspRecord> history = kx::PropInspServices()->History();
    const IPtr<IOTAPropInspSelection> shown = kx::PropInspServices()->GetSelection();
    // Verbs need the designer and the objects, which only the history record holds. If the last
    // record is not the shown selection, or has no objects, the menu gets no verbs.
    if (history.isEmpty() || !shown || history.last().Selection.get() != shown.get() || !history.last().Objects) return;
    const IPtr<IDesigner> designer = history.last().Designer;
    const IPtr<IDesignerSelections> objects = history.last().Objects;
    // Each action holds its own copy of run, and through it the editor, so the editor lives as
    // long as the menu entry. Verbs without a caption are left out.
    const auto addVerb = [this](const QString& caption, std::function<void()> run) {
        if (caption.isEmpty()) return;
        auto* verb = new QAction(caption, this);
        verb->setProperty("kxVerb", true);
        connect(verb, &QAction::triggered, this, [this, run = std::move(run)] {
            try {
                run();
                error_->clear();
            } catch (...) {
                error_->setText(errorText());
            }
        });
        addAction(verb);
    };
    try {
        // The component editor is asked only for a single object; selection editors are asked for
        // any number.
        if (objects->GetCount() == 1)
            if (auto* component = dynamic_cast<TComponent*>(objects->Get(0)))
                if (const IPtr<IComponentEditor> editor = GetComponentEditor(component, designer))
                    for (int i = 0; i < editor->GetVerbCount(); ++i)
                        addVerb(editor->GetVerb(i), [editor, i] { editor->ExecuteVerb(i); });
        for (const IPtr<ISelectionEditor>& editor : GetSelectionEditors(objects, designer))
            for (int i = 0; i < editor->GetVerbCount(); ++i)
                addVerb(editor->GetVerb(i), [editor, i, objects] { editor->ExecuteVerb(i, objects); });
    } catch (...) {
        error_->setText(errorText());
    }
}

void TObjectInspector::fill()
{
    // The selected row is noted before the list is rebuilt and restored by index. If there are now
    // fewer rows it is not restored, and the value line follows whatever the list has selected.
    const int selected = list_->ItemIndex();
    list_->Rebuild();
    if (selected >= 0 && selected < rows_.Count()) list_->SetItemIndex(selected);
    rowSelected(list_->ItemIndex());
}

void TObjectInspector::rowSelected(int row)
{
    const bool valid = row >= 0 && row < rows_.Count();
    edit_->setText(valid ? rows_.Value(row) : QString());
    // The line is locked without a valid row, so nothing can be typed that has no property to go
    // to.
    edit_->setReadOnly(!valid || rows_.Attributes(row).contains(paReadOnly));
}

void TObjectInspector::CommitValue()
{
    const int row = list_->ItemIndex();
    if (row < 0 || row >= rows_.Count()) return;
    // Becomes true only if the editor took the value without throwing; it decides whether the
    // keyboard goes back.
    bool taken = false;
    try {
        rows_.SetValue(row, edit_->text());
        error_->clear();
        taken = true;
    } catch (...) {
        error_->setText(errorText());
    }
    // Shows the value as the property now reports it, which may differ from what was typed, also
    // after a refusal.
    fill();
    // An edit opened from a design window hands the keyboard back once the
    // value is taken (after an error the edit goes on).
    if (!taken) return;
    // The target is taken out before it is called, so it is used once and a later commit does not
    // jump back to it.
    if (IPtr<IActivatable> back = std::exchange(inspectorWindows().returnTo, nullptr)) back->ForceActive();
}

// ---- drawing and drop-downs ------------------------------------------------------------------------------

namespace {

QImage blankCell(const QSize& size, bool selected)
{
    // At least one pixel each way, because a QImage without size is null and cannot be painted on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(selected ? QColor(0x33, 0x99, 0xFF) : QColor(Qt::white));
    return image;
}

void drawText(QImage& image, const QString& text, bool selected)
{
    QPainter p(&image);
    p.setPen(selected ? Qt::white : Qt::black);
    // Two pixels stay free on each side; DropDown adds 4 to the text width to match.
    p.drawText(image.rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace

QImage TInspectorRows::DrawName(int index, const QSize& size, bool selected) const
{
    QImage image = blankCell(size, selected);
    const IPtr<IProperty>& property = At(index).Property;
    // The newer interface is asked first because it can claim just a part of the cell; the older
    // one is given the whole cell, and without either the name is drawn as text.
    if (IPtr<ICustomPropertyDrawing80> drawing = Supports<ICustomPropertyDrawing80>(property)) {
        // The editor paints the part it answers.
        QPainter p(&image);
        // The editor's answer is cut to the cell, and the clip keeps its painting inside that
        // part.
        const QRect area = drawing->PropDrawNameRect(image.rect()).intersected(image.rect());
        p.setClipRect(area);
        if (!area.isEmpty()) drawing->PropDrawName(p, area, selected);
    } else if (IPtr<ICustomPropertyDrawing> drawing = Supports<ICustomPropertyDrawing>(property)) {
        QPainter p(&image);
        drawing->PropDrawName(p, image.rect(), selected);
    } else {
        drawText(image, Name(index), selected);
    }
    return image;
}

QImage TInspectorRows::DrawValue(int index, const QSize& size, bool selected) const
{
    QImage image = blankCell(size, selected);
    const IPtr<IProperty>& property = At(index).Property;
    if (IPtr<ICustomPropertyDrawing80> drawing = Supports<ICustomPropertyDrawing80>(property)) {
        // The editor paints the part it answers, the value's text follows.
        QRect area = drawing->PropDrawValueRect(image.rect()).intersected(image.rect());
        {
            // This painter lives in its own block, since it has to be finished before another one
            // may paint on the same image below.
            QPainter p(&image);
            p.setClipRect(area);
            if (!area.isEmpty()) drawing->PropDrawValue(p, area, selected);
        }
        // In a cell 100 wide where the editor paints 0 to 17, the text gets its own image 82 wide,
        // drawn at 18. An empty area leaves the full width to the text.
        const int textLeft = area.isEmpty() ? 0 : area.right() + 1;
        if (textLeft < image.width()) {
            QImage text = blankCell(QSize(image.width() - textLeft, image.height()), selected);
            drawText(text, Value(index), selected);
            QPainter(&image).drawImage(textLeft, 0, text);
        }
    } else if (IPtr<ICustomPropertyDrawing> drawing = Supports<ICustomPropertyDrawing>(property)) {
        QPainter p(&image);
        drawing->PropDrawValue(p, image.rect(), selected);
    } else {
        drawText(image, Value(index), selected);
    }
    return image;
}

std::vector<TInspectorRows::DropDownEntry> TInspectorRows::DropDown(int index, int width) const
{
    std::vector<DropDownEntry> entries;
    // Without a value list there are no entries, and OpenDropDown then opens nothing.
    if (!Attributes(index).contains(paValueList)) return entries;
    const IPtr<IProperty>& property = At(index).Property;
    IPtr<ICustomPropertyListDrawing> drawing = Supports<ICustomPropertyListDrawing>(property);
    // Measures need a painter; a one-pixel image carries the font.
    QImage probe(1, 1, QImage::Format_ARGB32);
    for (const QString& value : Values(index)) {
        DropDownEntry e;
        e.Value = value;
        int w = 0, h = 0;
        {
            // The block ends the painter on the probe before the entry's own image is painted.
            QPainter p(&probe);
            const QFontMetrics metrics = p.fontMetrics();
            // The starting size is at least the value column's width, or the text with its margins
            // if that is wider. An editor that draws its own list may then change both measures.
            w = std::max(width, metrics.horizontalAdvance(value) + 4);
            h = metrics.height() + 2;
            if (drawing) {
                drawing->ListMeasureWidth(value, p, w);
                drawing->ListMeasureHeight(value, p, h);
            }
        }
        // A measure out of reason is kept to what a screen can show.
        e.Size = QSize(std::clamp(w, 1, 4096), std::clamp(h, 1, 1024));
        e.Image = blankCell(e.Size, false);
        if (drawing) {
            QPainter p(&e.Image);
            drawing->ListDrawValue(value, p, e.Image.rect(), false);
        } else {
            drawText(e.Image, value, false);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

void TInspectorRows::PickDropDown(int index, int entry)
{
    // The values are fetched anew and the entry is used as an index into them; DropDown makes one
    // entry per value, in the same order. An index outside the present values is ignored.
    const QStringList values = Values(index);
    if (entry < 0 || entry >= values.size()) return;
    SetValue(index, values.at(entry));
}
