// The multi-resolution bitmap editor's window: its controls, rows,
// selection, layout settings and the open-window list.
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "hostdesign/DesktopForms.h"
#include "loom/ExceptionHandler.h"
#include "mdcontroleditors/ZuvAnimationEditors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ZuvMultiResBitmapEdit {
const QString SColEditCaption = QStringLiteral("Editing %1%2%3");
const QString SOutOfRange = QStringLiteral("Argument out of range (%1..%2)");
const QString sArgumentInvalid = QStringLiteral("Invalid argument");
const QString SClearDesignInfo = QStringLiteral("Clear information used only at design time?");
} // namespace ZuvMultiResBitmapEdit

using namespace ZuvMultiResBitmapEdit;

namespace {

// The open windows (made with the first, gone with the last).
QList<TMultiResBitmapForm*>* gEditors = nullptr;
// Every window of the class that exists, for numbering per owner.
QList<TMultiResBitmapForm*>& allForms()
{
    // A static inside the function is built on first use, so it exists whenever the first window
    // is constructed.
    static QList<TMultiResBitmapForm*> forms;
    return forms;
}
QHash<const TMultiResBitmapForm*, QObject*>& formOwners()
{
    // Owners are kept beside the windows so that AssignGlobalIndex can number each owner's windows
    // separately.
    static QHash<const TMultiResBitmapForm*, QObject*> owners;
    return owners;
}

// Compares addresses only, so the object is never read. A missing list or object counts as not
// held.
bool holds(const IPtr<IDesignerSelections>& list, const void* object)
{
    if (!list || !object) return false;
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<const void*>(list->Get(i)) == object) return true;
    return false;
}

// Searches by pointer without reading the item, so it can be asked about an item that has already
// been deleted. ItemByFrame depends on this.
bool hasItem(const Zuv::TCustomMultiResBitmap* c, const Zuv::TCustomBitmapItem* item)
{
    if (!c || !item) return false;
    for (int i = 0; i < c->Count(); ++i)
        if (c->Items(i) == item) return true;
    return false;
}

} // namespace

namespace ZuvMultiResBitmapEdit {

// Returns a copy, so callers can loop over it while windows close and take themselves off the real
// list.
QList<TMultiResBitmapForm*> OpenEditors() { return gEditors ? *gEditors : QList<TMultiResBitmapForm*>(); }

void finalization()
{
    // Each destructor removes its window from gEditors, and the last one frees the list and sets
    // it to null. The delete below then has nothing left to do.
    for (TMultiResBitmapForm* f : OpenEditors()) delete f;
    delete gEditors;
    gEditors = nullptr;
}

} // namespace ZuvMultiResBitmapEdit

// The controls come first, then the registration that numbering relies on, and UpdateControls
// last, when everything it touches exists. An owner that is a widget also becomes the parent, and
// with no owner the application stands in for numbering.
TMultiResBitmapForm::TMultiResBitmapForm(QObject* owner)
    : TToolbarDesignWindow(qobject_cast<QWidget*>(owner)), owner_(owner ? owner : QCoreApplication::instance())
{
    setWindowFlag(Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setObjectName(QStringLiteral("MultiResBitmapForm"));
    HelpContext = 16508;
    setMinimumSize(480, 200);
    resize(560, 320);
    buildForm();
    allForms() << this;
    formOwners().insert(this, owner_);
    // Inside this constructor typeid yields the base class even for a derived window, which is why
    // TMultiResBitmapFormEx asks for its number again.
    AssignGlobalIndex();
    buildPreviewMenu();
    // The panel's width in the form (it is hidden, so not laid out yet).
    FRigntPanelWidth = 200;
    PreviewScrollBox->OnScroll = [this] { UpdatePreview(false); };
    UpdateControls();
}

void TMultiResBitmapForm::AssignGlobalIndex()
{
    // The smallest number no other window of the class and owner has.
    QList<int> taken;
    for (TMultiResBitmapForm* f : allForms())
        if (f != this && formOwners().value(f) == owner_ && typeid(*f) == typeid(*this)) taken << f->FGlobalIndex;
    // Gaps are filled first: with 0, 1 and 3 taken, the result is 2. The number names the settings
    // section, so windows open side by side keep separate layouts.
    FGlobalIndex = 0;
    while (taken.contains(FGlobalIndex)) ++FGlobalIndex;
}

TMultiResBitmapForm::~TMultiResBitmapForm()
{
    // From here on the refresh and Modified paths do nothing, so a late callback cannot rebuild
    // rows in a window that is going away.
    FClosing = true;
    if (gEditors) {
        gEditors->removeAll(this);
        if (gEditors->isEmpty()) {
            delete gEditors;
            gEditors = nullptr;
        }
    }
    allForms().removeAll(this);
    formOwners().remove(this);
    // The component may outlive the window, and its destroyed handler must not run on a form that
    // is half torn down.
    QObject::disconnect(componentLink_);
    // The rows are child widgets and die after this body, so they must not report selection
    // changes to the form by then.
    for (TBitmapItemFrame* row : FFrames) row->OnSelChanged = nullptr;
}

// Creates the actions and bars first, then the size bar, the splitter with rows and preview, and
// finally the timers. It runs once, from the constructor, and the other methods rely on each of
// these controls being present.
void TMultiResBitmapForm::buildForm()
{
    actAdd = AddAction("actAdd", QStringLiteral("Add"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    actAdd->setToolTip(QStringLiteral("Add new item"));
    actDelete = AddAction("actDelete", QStringLiteral("Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actDelete->setToolTip(QStringLiteral("Delete selected item"));
    FileOpen1 =
        AddAction("FileOpen1", QStringLiteral("Fill All From File"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    FileOpen1->setToolTip(QStringLiteral("Fill All From File|Opens an existing file and fill all items"));
    actRefresh = AddAction("actRefresh", QStringLiteral("Apply"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    actRefresh->setToolTip(QStringLiteral("Apply changes to all items"));
    actApplyAndClose = AddAction("actApplyAndClose", QStringLiteral("Finish"), QKeySequence(Qt::CTRL | Qt::Key_Escape));
    actApplyAndClose->setToolTip(QStringLiteral("Clear design-time information and close"));
    actLock = AddAction("actLock", QStringLiteral("Fixed"));
    actLock->setCheckable(true);
    actPreview = AddAction("actPreview", QStringLiteral("Preview"));
    actPreview->setCheckable(true);
    actPreview->setToolTip(QStringLiteral("Preview the selected bitmap"));
    QObject::connect(actAdd, &QAction::triggered, this, [this] { actAddExecute(); });
    QObject::connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    QObject::connect(FileOpen1, &QAction::triggered, this, [this] { FileOpen1Execute(); });
    QObject::connect(actRefresh, &QAction::triggered, this, [this] { actRefreshExecute(); });
    QObject::connect(actApplyAndClose, &QAction::triggered, this, [this] { actApplyAndCloseExecute(); });
    QObject::connect(actLock, &QAction::triggered, this, [this] { actLockExecute(); });
    QObject::connect(actPreview, &QAction::triggered, this, [this] { actPreviewExecute(); });
    ToolBar1->addAction(actAdd);
    ToolBar1->addAction(actDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(FileOpen1);
    ToolBar1->addAction(actRefresh);
    ToolBar1->addAction(actApplyAndClose);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    tbScale = new QToolButton(this);
    tbScale->setObjectName(QStringLiteral("tbScale"));
    // Clicking the button itself toggles the preview, while its arrow opens PopupMenu3.
    tbScale->setDefaultAction(actPreview);
    tbScale->setMenu(PopupMenu3);
    tbScale->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(tbScale);
    ToolBar1->addAction(HelpCmd);
    PopupMenu1->addSeparator();
    for (QAction* a : {actAdd, actDelete, FileOpen1, actRefresh, actApplyAndClose}) PopupMenu1->addAction(a);

    pSize = new QWidget(this);
    pSize->setObjectName(QStringLiteral("pSize"));
    pSize->setFixedHeight(27);
    auto* bar = new QHBoxLayout(pSize);
    bar->setContentsMargins(4, 2, 4, 2);
    lColor = new QLabel(QStringLiteral("Transparent color:"), pSize);
    lColor->setObjectName(QStringLiteral("lColor"));
    cbColor = new TColorBox(pSize);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    cbColor->setToolTip(QStringLiteral("Color to create a mask for drawing the image transparently"));
    cbColor->setMinimumWidth(64);
    cbColor->setMaximumWidth(200);
    cbSizeKind = new QComboBox(pSize);
    cbSizeKind->setObjectName(QStringLiteral("cbSizeKind"));
    cbSizeKind->setToolTip(QStringLiteral("Determines kind of sizes for images"));
    // The positions are cast to and from TSizeKind: 0 is Custom, 1 is Default and 2 takes the size
    // from the image. Reordering the entries would change what a choice stores.
    cbSizeKind->addItems(
        {QStringLiteral("Custom size"), QStringLiteral("Default size"), QStringLiteral("Size by image")});
    cbSizeKind->setMinimumWidth(64);
    cbSizeKind->setMaximumWidth(160);
    lWidth = new QLabel(QStringLiteral("Width:"), pSize);
    lWidth->setObjectName(QStringLiteral("lWidth"));
    meWidth = new TMaskEdit(pSize);
    meWidth->setObjectName(QStringLiteral("meWidth"));
    lHeight = new QLabel(QStringLiteral("Height:"), pSize);
    lHeight->setObjectName(QStringLiteral("lHeight"));
    meHeight = new TMaskEdit(pSize);
    meHeight->setObjectName(QStringLiteral("meHeight"));
    for (TMaskEdit* e : {meWidth, meHeight}) {
        e->setAlignment(Qt::AlignRight);
        e->TypedMaxLength = 4;
        e->setFixedWidth(48);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lColor, cbColor, cbSizeKind, lWidth, meWidth, lHeight, meHeight})
        bar->addWidget(w);
    bar->addStretch(1);
    MainLayout->addWidget(pSize);
    // Builds the key handler for one size box. Returning true swallows the key, and false lets the
    // box handle it as usual.
    const auto sizeKeys = [this](TMaskEdit* box, bool width) {
        return [this, box, width](QKeyEvent* e) {
            // Enter stores the value. From the width box the focus then moves on to the height,
            // while in the height box it stays.
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                applySizeText(box, width);
                if (width) meHeight->setFocus();
                return true;
            }
            // Escape throws the typed text away by filling the boxes from the collection again.
            if (e->key() == Qt::Key_Escape) {
                UpdateControls();
                box->selectAll();
                return true;
            }
            const QString t = e->text();
            // Printable characters other than digits are refused with a beep, the minus sign
            // included. Control keys such as Backspace are not printable and pass through.
            if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit()) {
                kx::MessageBeep();
                return true;
            }
            return false;
        };
    };
    meWidth->OnKeyPress = sizeKeys(meWidth, true);
    meHeight->OnKeyPress = sizeKeys(meHeight, false);
    meWidth->OnExit = [this] { UpdateWidth(); };
    meHeight->OnExit = [this] { UpdateHeight(); };
    // The activated signal comes only from the user's choice, so setCurrentIndex in UpdateControls
    // does not lead back into SizeKindChange.
    QObject::connect(cbSizeKind, &QComboBox::activated, this, [this](int) { SizeKindChange(); });
    cbColor->OnChange = [this] { ColorChange(); };

    Splitter2 = new TSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->MinSize = 64;
    ScrollBox1 = new TScrollBox(Splitter2);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ScrollBox1, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { PopupMenu1->popup(ScrollBox1->mapToGlobal(p)); });
    RowsHost = new QWidget;
    RowsHost->setObjectName(QStringLiteral("RowsHost"));
    ScrollBox1->setWidget(RowsHost);
    // The rows have no layout manager, so the host's resize events are watched to give them their
    // new width.
    RowsHost->installEventFilter(this);
    ScrollBox1->OnMouseWheel = [this](QWheelEvent* e) {
        // One wheel notch is usually 120 units, which scrolls 40 pixels. Turning the wheel away
        // from the user gives a positive delta and moves the view up.
        ScrollBox1->SetVertPosition(ScrollBox1->VertPosition() - e->angleDelta().y() / 3);
        return true;
    };
    RightPanel = new QWidget(Splitter2);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto* right = new QVBoxLayout(RightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    PreviewScrollBox = new TScrollBox(RightPanel);
    PreviewScrollBox->setObjectName(QStringLiteral("PreviewScrollBox"));
    PreviewScrollBox->setFrameShape(QFrame::NoFrame);
    PreviewScrollBox->setWidgetResizable(false);
    right->addWidget(PreviewScrollBox);
    PreviewPaintBox = new TPaintBox;
    PreviewPaintBox->setObjectName(QStringLiteral("PreviewPaintBox"));
    PreviewScrollBox->setWidget(PreviewPaintBox);
    PreviewPaintBox->OnPaint = [this](QPainter& p) { paintPreview(p); };
    // The preview's mouse methods take viewport coordinates, while events carry positions in the
    // paint box. With the view scrolled 50 to the right, x = 70 in the box becomes 20.
    const auto viewportPos = [this](QMouseEvent* e) {
        return PreviewPaintBox->mapTo(PreviewScrollBox->viewport(), e->position().toPoint());
    };
    PreviewPaintBox->OnMouseDown = [this, viewportPos](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) PreviewMouseDown(viewportPos(e));
    };
    PreviewPaintBox->OnMouseMove = [this, viewportPos](QMouseEvent* e) { PreviewMouseMove(viewportPos(e)); };
    PreviewPaintBox->OnMouseUp = [this, viewportPos](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) PreviewMouseUp(viewportPos(e));
    };
    PreviewPaintBox->OnDblClick = [this, viewportPos](QMouseEvent* e) { PreviewDblClick(viewportPos(e)); };
    PreviewPaintBox->OnMouseLeave = [this] { PreviewMouseLeave(); };
    RightPanel->resize(200, RightPanel->height());
    Splitter2->addWidget(ScrollBox1);
    Splitter2->addWidget(RightPanel);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    RightPanel->hide();
    Splitter2->OnMoved = [this] { DoUpdatePreview(false); };
    MainLayout->addWidget(Splitter2, 1);

    TimerCollectionChanged = new QTimer(this);
    TimerCollectionChanged->setObjectName(QStringLiteral("TimerCollectionChanged"));
    // A start while the timer is running begins the interval anew, so a burst of changes ends in
    // one rebuild 100 ms after the last.
    TimerCollectionChanged->setInterval(100);
    QObject::connect(TimerCollectionChanged, &QTimer::timeout, this, [this] {
        // The timer repeats by default and is stopped by hand, which makes each start lead to one
        // rebuild.
        TimerCollectionChanged->stop();
        if (!FClosing) CollectionChanged();
    });
    TimerPreview = new QTimer(this);
    TimerPreview->setObjectName(QStringLiteral("TimerPreview"));
    TimerPreview->setInterval(40);
    QObject::connect(TimerPreview, &QTimer::timeout, this, [this] {
        const bool forced = FForcedUpdatePreview;
        // The flag is cleared before the update, so a forced request made while it runs is kept
        // for the next tick.
        FForcedUpdatePreview = false;
        DoUpdatePreview(forced);
    });
    TimerAutoScroll = new QTimer(this);
    TimerAutoScroll->setObjectName(QStringLiteral("TimerAutoScroll"));
    TimerAutoScroll->setInterval(50);
    // The pointer is polled because no move events arrive while the mouse is held still, and
    // scrolling has to continue then.
    QObject::connect(TimerAutoScroll, &QTimer::timeout, this,
                     [this] { AutoScrollTick(PreviewScrollBox->viewport()->mapFromGlobal(QCursor::pos())); });
    for (QAction* a : Actions) QObject::connect(a, &QAction::changed, this, [] {});
    // Triggering a checkable action flips its mark by itself, so the states are read back from the
    // form after each toolbar click.
    QObject::connect(ToolBar1, &QToolBar::actionTriggered, this, [this](QAction*) { UpdateActions(); });
}

// ---- collection and rows ------------------------------------------------------------------------------------

void TMultiResBitmapForm::SetCollection(Zuv::TCustomMultiResBitmap* value)
{
    if (value == FCollection) return;
    // Only a collection that belongs to a component can be edited, while null is allowed and
    // detaches the window.
    if (value && !value->Component()) throw Zuv::EArgumentException(sArgumentInvalid);
    FCollection = value;
    TComponent* component = value ? value->Component() : nullptr;
    // Another collection of the same component keeps the existing connection. Otherwise the old
    // link is cut before the new one is made, so just one component can close this window.
    if (component != FComponent.data()) {
        QObject::disconnect(componentLink_);
        FComponent = component;
        if (component)
            componentLink_ = QObject::connect(component, &QObject::destroyed, this, [this] {
                // The component goes with its collection: let both go.
                FCollection = nullptr;
                FComponent = nullptr;
                // The rows forget their items without touching them, as those items are going away
                // together with the component.
                for (TBitmapItemFrame* row : FFrames) row->SetItem(nullptr);
                CloseEditor();
            });
    }
    RefreshByTimer();
}

void TMultiResBitmapForm::SetPropertyName(const QString& value)
{
    if (value == FPropertyName) return;
    FPropertyName = value;
    UpdateControls();
}

// The position is that within the collection, not among the rows, and -1 means that nothing valid
// is selected.
int TMultiResBitmapForm::ItemIndex() const
{
    if (Zuv::TCustomBitmapItem* item = selectedItem()) return item->Index();
    return -1;
}

Zuv::TCustomBitmapItem* TMultiResBitmapForm::selectedItem() const
{
    for (TBitmapItemFrame* row : FFrames)
        if (row->Selected()) return ItemByFrame(row);
    return nullptr;
}

// The index follows FFrames, not the order by scale on screen, and a value outside the list
// throws.
TBitmapItemFrame* TMultiResBitmapForm::GetFrames(int index) const
{
    if (index < 0 || index >= FrameCount()) throw Zuv::EMultiResBitmap(SOutOfRange.arg(0).arg(FrameCount()));
    return FFrames[index];
}

TBitmapItemFrame* TMultiResBitmapForm::FrameByItem(Zuv::TCustomBitmapItem* item) const
{
    if (!item) return nullptr;
    for (TBitmapItemFrame* row : FFrames)
        if (row->Item() == item) return row;
    return nullptr;
}

// Returns the row's item only while the collection still holds it. Callers therefore get null, and
// not a dangling pointer, when an item was deleted elsewhere and the rows have not caught up.
Zuv::TCustomBitmapItem* TMultiResBitmapForm::ItemByFrame(TBitmapItemFrame* frame) const
{
    if (!frame || !FCollection) return nullptr;
    return hasItem(FCollection, frame->Item()) ? frame->Item() : nullptr;
}

void TMultiResBitmapForm::RefreshByTimer()
{
    // Changes that the rebuild itself causes are ignored here, otherwise each rebuild would
    // schedule the next one.
    if (!FCollectionUpdating && !FClosing) TimerCollectionChanged->start();
}

void TMultiResBitmapForm::RefreshImmediately()
{
    if (!FCollectionUpdating && !FClosing) CollectionChanged();
}

void TMultiResBitmapForm::Modified()
{
    // The designer is told only about edits, not about the rebuilding of rows or the closing of
    // the window.
    if (!FClosing && !FCollectionUpdating && Designer() && FCollection && FCollection->Component())
        Designer()->Modified();
}

void TMultiResBitmapForm::CloseEditor()
{
    if (FClosing) return;
    // Set before anything else, so detaching the collection starts no refresh and a nested call
    // returns at once.
    FClosing = true;
    SetCollection(nullptr);
    close();
    // Deletion on close is deferred to the event loop, so the object still exists here. A window
    // that is kept after closing needs the flag cleared to work again.
    FClosing = false;
}

// Brings the rows in line with the collection: rows that lost their item are reused for new items,
// missing rows are created and leftovers deleted. If B is replaced by D among A, B and C, B's row
// simply takes D. Then the rows are sorted by scale and the selection is restored.
void TMultiResBitmapForm::CollectionChanged()
{
    TimerCollectionChanged->stop();
    if (FClosing || FCollectionUpdating) return;
    FCollectionUpdating = true;
    // Kept as a pointer and only compared later by FrameByItem, so it does no harm if the item is
    // gone by then.
    Zuv::TCustomBitmapItem* remembered = selectedItem();
    QList<TBitmapItemFrame*> spare;
    for (TBitmapItemFrame* row : FFrames)
        if (!ItemByFrame(row)) spare << row;
    try {
        for (int i = 0; FCollection && i < FCollection->Count(); ++i) {
            Zuv::TCustomBitmapItem* item = FCollection->Items(i);
            if (FrameByItem(item) && !spare.contains(FrameByItem(item))) continue;
            if (spare.isEmpty()) {
                auto* row = new TBitmapItemFrame(RowsHost);
                // The row joins FFrames only when it is fully set up, so until then a failure has
                // to delete it here.
                try {
                    row->SetItem(item);
                    if (FPictureAreaWidth >= 0) row->SetPictureAreaWidth(FPictureAreaWidth);
                    row->OnItemChanged = [this](TBitmapItemFrame*) {
                        Modified();
                        UpdateControls();
                        MultiresModified();
                    };
                    row->OnSelChanged = [this](TBitmapItemFrame* r) { RowSelChanged(r); };
                    // The width the user drags in one row is remembered for rows made later and
                    // for the saved layout.
                    row->OnResizeArea = [this](TBitmapItemFrame* r) { FPictureAreaWidth = r->PictureAreaWidth(); };
                    row->OnGetInitialDir = [this](TBitmapItemFrame*, double scale, QString& dir) {
                        dir = FInitialDirs.value(scale);
                    };
                    row->OnSetInitialDir = [this](TBitmapItemFrame*, double scale, const QString& dir) {
                        FInitialDirs.insert(scale, dir);
                    };
                } catch (...) {
                    delete row;
                    throw;
                }
                row->show();
                FFrames << row;
            } else {
                TBitmapItemFrame* row = spare.takeFirst();
                row->SetItem(item);
            }
        }
    } catch (...) {
        // Without this reset one failure would block all later refreshes, since they return while
        // the flag is set.
        FCollectionUpdating = false;
        throw;
    }
    for (TBitmapItemFrame* row : spare) {
        FFrames.removeAll(row);
        // Activate would otherwise be left with a pointer to a deleted row.
        if (lastSelected_ == row) lastSelected_ = nullptr;
        row->OnSelChanged = nullptr;
        delete row;
    }
    // Cleared before the controls are refreshed, so that handlers run from here on behave normally
    // again.
    FCollectionUpdating = false;
    UpdatePreview(true);
    UpdateControls();
    // The rows in the order of the scales.
    order_.clear();
    if (FCollection)
        for (double scale : FCollection->ScaleArray())
            if (TBitmapItemFrame* row = FrameByItem(FCollection->ItemByScale(scale, true, true));
                row && !order_.contains(row)) {
                order_ << row;
                row->RefreshControls();
                row->BitmapChanged = true;
            }
    // A row that the search by scale did not reach is put at the end, so each row still gets a
    // place on screen.
    for (TBitmapItemFrame* row : FFrames)
        if (!order_.contains(row)) order_ << row;
    layoutRows();
    if (TBitmapItemFrame* row = FrameByItem(remembered)) row->SetSelected(true);
}

void TMultiResBitmapForm::layoutRows()
{
    const int w = std::max(ScrollBox1->viewport()->width(), 0);
    // The scroll range comes from this height. The resize it may cause runs layoutRows again
    // through eventFilter, which then finds the same values and stops.
    RowsHost->setMinimumHeight(int(order_.size()) * RowHeight);
    for (int i = 0; i < order_.size(); ++i) {
        order_[i]->setGeometry(0, i * RowHeight, std::max(w, RowsHost->width()), RowHeight);
        // Rows are created and reused in any order, so the Tab key has to be told to follow the
        // order on screen.
        if (i > 0) QWidget::setTabOrder(order_[i - 1], order_[i]);
    }
}

void TMultiResBitmapForm::UpdateControls()
{
    if (!FCollection || !FCollection->Component()) {
        setWindowTitle(SEmpty);
        // Without a usable collection there is nothing to show, and UpdateActions still has to run
        // to disable the commands.
        for (QWidget* w : std::initializer_list<QWidget*>{cbColor, cbSizeKind, lWidth, meWidth, lHeight, meHeight})
            w->hide();
        UpdateActions();
        return;
    }
    cbColor->show();
    cbSizeKind->show();
    setWindowTitle(SColEditCaption.arg(QString(), QString(), FPropertyName));
    cbColor->SetSelected(FCollection->TransparentColor);
    const int kind = int(FCollection->SizeKind);
    cbSizeKind->setCurrentIndex(kind);
    const bool shown = kind != 2;
    for (QWidget* w : std::initializer_list<QWidget*>{lWidth, meWidth, lHeight, meHeight}) {
        w->setVisible(shown);
        // The boxes can be edited only for the custom kind. For the default kind they merely
        // display the resulting size, and for size by image they are hidden.
        w->setEnabled(kind == 0);
    }
    if (kind == 0) {
        // Zero stands for a size that is not set and is shown as an empty box.
        meWidth->setText(FCollection->Width ? QString::number(FCollection->Width) : QString());
        meHeight->setText(FCollection->Height ? QString::number(FCollection->Height) : QString());
    } else if (kind == 1) {
        const QSize s = FCollection->Size();
        meWidth->setText(QString::number(s.width()));
        meHeight->setText(QString::number(s.height()));
    }
    UpdateActions();
    UpdatePreview(true);
}

// ---- selection ----------------------------------------------------------------------------------------------

void TMultiResBitmapForm::RowSelChanged(TBitmapItemFrame* row)
{
    // Remembered even when the designer caused the change, so Activate can return to this row
    // later.
    if (row && row->Selected()) lastSelected_ = row;
    // The selection came from the designer itself, and sending it back would start a loop.
    if (FInSelectionChanged) return;
    try {
        if (Designer()) {
            const IPtr<IDesignerSelections> list = CreateSelectionList();
            // A selected row hands over its item. When a row is deselected or its item is gone,
            // the collection takes its place, so the designer still shows something of this
            // editor.
            if (row && row->Selected() && ItemByFrame(row)) list->Add(row->Item());
            else if (FCollection) list->Add(FCollection);
            Designer()->SetSelections(list);
        }
        UpdatePreview(true);
    } catch (const std::exception& e) {
        kx::HandleException(e);
        close();
    }
    UpdateActions();
}

// Coming back to the window makes its own selection the designer's again: the last selected row if
// it still exists, otherwise the collection.
void TMultiResBitmapForm::Activate()
{
    UpdatecbColor();
    UpdateActions();
    if (FInSelectionChanged || !Designer() || !FCollection) return;
    if (lastSelected_ && FFrames.contains(lastSelected_)) {
        RowSelChanged(lastSelected_);
        return;
    }
    try {
        const IPtr<IDesignerSelections> list = CreateSelectionList();
        list->Add(FCollection);
        Designer()->SetSelections(list);
    } catch (const std::exception& e) {
        kx::HandleException(e);
        close();
    }
}

void TMultiResBitmapForm::SelectionChanged(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& selection)
{
    TToolbarDesignWindow::SelectionChanged(designer, selection);
    // Each editor hears about selections in other designers too and must react only to its own.
    if (FInSelectionChanged || !designer || designer.get() != Designer().get()) return;
    FInSelectionChanged = true;
    // Resets the flag on each way out, including an exception, as otherwise the editor would stop
    // reporting selections for good.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{FInSelectionChanged};
    try {
        if (!FFrames.isEmpty() && selection) {
            const bool collectionSelected = holds(selection, FCollection);
            // Selecting the collection in the designer brings its open editor to the front, but a
            // hidden window stays hidden.
            if (collectionSelected && isVisible()) {
                raise();
                activateWindow();
            }
            TBitmapItemFrame* found = nullptr;
            // When several items are selected at once, the last matching row wins.
            for (TBitmapItemFrame* row : FFrames)
                if (ItemByFrame(row) && holds(selection, row->Item())) found = row;
            if (found) {
                found->SetSelected(true);
            } else {
                if (collectionSelected && focusWidget()) focusWidget()->clearFocus();
                for (TBitmapItemFrame* row : FFrames) row->SetSelected(false);
                // Nothing of the collection is selected any more: the
                // window hands activation to the host's main window.
                if (!collectionSelected && isActiveWindow())
                    if (QMainWindow* main = kx::hostMainWindow(); main && main->isVisible()) main->activateWindow();
            }
        }
        UpdatePreview(true);
    } catch (const std::exception& e) {
        kx::HandleException(e);
        close();
    }
}

void TMultiResBitmapForm::ItemDeleted(const IPtr<IDesigner>& designer, TPersistent* item)
{
    TToolbarDesignWindow::ItemDeleted(designer, item);
    // The addresses are compared without using the object, which is about to be deleted.
    if (item && static_cast<void*>(item) == static_cast<void*>(FComponent.data())) {
        // The owner of the collection goes: let both go and close.
        FCollection = nullptr;
        for (TBitmapItemFrame* row : FFrames) row->SetItem(nullptr);
        CloseEditor();
        return;
    }
    // The deleted object may have been one of the collection's items, which the delayed rebuild
    // will find out.
    RefreshByTimer();
}

void TMultiResBitmapForm::ItemsModified(const IPtr<IDesigner>& designer)
{
    TToolbarDesignWindow::ItemsModified(designer);
    RefreshByTimer();
}

void TMultiResBitmapForm::DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant)
{
    // A designer that merely goes dormant can come back, so the editor stays open in that case.
    if (designer && designer.get() == Designer().get() && !goingDormant) CloseEditor();
}

// ---- window events and layout settings ---------------------------------------------------------------------

QString TMultiResBitmapForm::GetRegKey()
{
    // An empty key tells DoShow and DoClose to leave the settings alone.
    if (!Designer()) return {};
    return Designer()->GetBaseRegKey()
           + QStringLiteral("\\Property Editors\\MultiResBitmap Editor\\TMultiResBitmapForm");
}

void TMultiResBitmapForm::showEvent(QShowEvent* e)
{
    TToolbarDesignWindow::showEvent(e);
    // Spontaneous show events come from the window system, for instance after minimizing, and must
    // not load the saved layout over the current one.
    if (!e->spontaneous()) DoShow();
}

void TMultiResBitmapForm::DoShow()
{
    // Set even when there is no key. DoClose takes an empty name as a sign that the window was
    // never shown and then saves nothing.
    FSectionName = QString::number(FGlobalIndex);
    const QString key = GetRegKey();
    if (!key.isEmpty()) {
        TRegIniFile ini(key);
        showing_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{showing_};
        LoadFormPos(ini, FSectionName, *this);
        SetLargeButtons(ini.ReadBool(QString(), QStringLiteral("LargeButtons"), false));
        SetToolbarVisible(ini.ReadBool(QString(), QStringLiteral("Toolbar"), true));
        // The value -1 means that no width was saved, and the rows then keep their own.
        FPictureAreaWidth = ini.ReadInteger(FSectionName, QStringLiteral("CategoryWidth"), -1);
        const int previewWidth = ini.ReadInteger(FSectionName, QStringLiteral("PreviewWidth"), -1);
        if (previewWidth >= 1) FRigntPanelWidth = previewWidth;
        else if (RightPanel->width() >= 1) FRigntPanelWidth = RightPanel->width();
        // Scales are stored as whole numbers of ten-thousandths, so 15000 is read back as 1.5.
        SetPreviewScale(ini.ReadInteger(FSectionName, QStringLiteral("PreviewScale"), 0) / 10000.0);
        FLastPreviewScale = ini.ReadInteger(FSectionName, QStringLiteral("LastPreviewScale"), 10000) / 10000.0;
        for (const QString& name : ini.ReadSection(QStringLiteral("InitialDirs"))) {
            if (!name.startsWith(QStringLiteral("Scale"))) continue;
            bool ok = false;
            const int n = name.mid(5).toInt(&ok);
            const QString dir = ini.ReadString(QStringLiteral("InitialDirs"), name, QString());
            // The scale is the lookup key, so it is rounded to four decimals, the precision in
            // which it was saved. "Scale15000" becomes 1.5, and "Scale0" is the folder for filling
            // the whole set.
            if (ok && !dir.isEmpty()) FInitialDirs.insert(std::round(n / 10000.0 * 10000) / 10000, dir);
        }
        // Rows built later get this width in CollectionChanged, as the first rebuild often comes
        // after the window is shown.
        if (FPictureAreaWidth >= 0)
            for (TBitmapItemFrame* row : FFrames) row->SetPictureAreaWidth(FPictureAreaWidth);
    }
    updateMenuMarks();
}

void TMultiResBitmapForm::closeEvent(QCloseEvent* e)
{
    // A pending entry in the box with the focus takes effect first.
    if (QWidget* focused = focusWidget())
        if (auto* box = dynamic_cast<TMaskEdit*>(focused); box && box->OnExit) try {
                box->OnExit();
            } catch (const std::exception& error) {
                // A bad entry is reported, but the window still closes and its layout is saved.
                kx::HandleException(error);
            }
    DoClose();
    e->accept();
}

void TMultiResBitmapForm::DoClose()
{
    const QString key = GetRegKey();
    if (!FSectionName.isEmpty() && !key.isEmpty()) {
        TRegIniFile ini(key);
        // The section is emptied first, so that no entry from an earlier session survives beside
        // the new ones.
        ini.EraseSection(FSectionName);
        SaveFormPos(ini, FSectionName, *this);
        ini.WriteBool(QString(), QStringLiteral("LargeButtons"), LargeButtons());
        ini.WriteBool(QString(), QStringLiteral("Toolbar"), ToolbarVisible());
        if (FPictureAreaWidth >= 0) ini.WriteInteger(FSectionName, QStringLiteral("CategoryWidth"), FPictureAreaWidth);
        else ini.DeleteKey(FSectionName, QStringLiteral("CategoryWidth"));
        // A hidden pane has no meaningful width, so the last known one is saved instead.
        const int previewWidth = paneShown() && RightPanel->width() > 0 ? RightPanel->width() : FRigntPanelWidth;
        if (previewWidth > 0) ini.WriteInteger(FSectionName, QStringLiteral("PreviewWidth"), previewWidth);
        ini.WriteInteger(FSectionName, QStringLiteral("PreviewScale"), int(std::lround(FPreviewScale * 10000)));
        ini.WriteInteger(FSectionName, QStringLiteral("LastPreviewScale"), int(std::lround(FLastPreviewScale * 10000)));
        // The folders are written anew as a whole, which also removes the entries of scales that
        // are no longer in the map.
        ini.EraseSection(QStringLiteral("InitialDirs"));
        for (auto it = FInitialDirs.cbegin(); it != FInitialDirs.cend(); ++it)
            ini.WriteString(QStringLiteral("InitialDirs"),
                            QStringLiteral("Scale%1").arg(qlonglong(std::llround(it.key() * 10000))), it.value());
        ini.UpdateFile();
    }
    // A rebuild still pending would otherwise run on a window that has been closed.
    TimerCollectionChanged->stop();
}

void TMultiResBitmapForm::resizeEvent(QResizeEvent* e)
{
    TToolbarDesignWindow::resizeEvent(e);
    if (RightPanel->isVisible()) {
        const int splitter = Splitter2->handleWidth();
        // The rows keep 225 pixels when the window shrinks. At a width of 480 with a handle of 5
        // and a panel of 300, only 175 remain, so the panel is cut to 250. The panel itself never
        // asks for less than 50.
        if (width() - RightPanel->width() - splitter <= 224) {
            const int panel = std::max(width() - splitter - 225, 50);
            Splitter2->setSizes({std::max(0, width() - splitter - panel), panel});
        }
    }
    layoutRows();
}

bool TMultiResBitmapForm::eventFilter(QObject* watched, QEvent* e)
{
    // Moving the splitter or showing a scroll bar changes the host's width without resizing the
    // window, which resizeEvent would miss.
    if (watched == RowsHost && e->type() == QEvent::Resize) layoutRows();
    return TToolbarDesignWindow::eventFilter(watched, e);
}

void TMultiResBitmapForm::changeEvent(QEvent* e)
{
    TToolbarDesignWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) Activate();
        else Deactivate();
    }
}

// ---- opening ------------------------------------------------------------------------------------------------

TMultiResBitmapForm* ShowMultiResBitmapEditor(const IPtr<IDesigner>& designer,
                                              Zuv::TCustomMultiResBitmap* multiResBitmap, const QString& propertyName,
                                              const TMultiResBitmapFormClass& formClass)
{
    // Nothing is opened without a designer, a collection and a property name, so callers have to
    // expect null.
    if (!designer || !multiResBitmap || propertyName.trimmed().isEmpty()) return nullptr;
    // An editor already open for the same designer, collection and property is brought forward
    // instead of opening a second one. The property name is compared without regard to case.
    for (TMultiResBitmapForm* f : OpenEditors())
        if (f->Designer().get() == designer.get() && f->Collection() == multiResBitmap
            && QString::localeAwareCompare(f->PropertyName().toLower(), propertyName.toLower()) == 0) {
            f->show();
            f->raise();
            f->activateWindow();
            return f;
        }
    TMultiResBitmapForm* form =
        formClass ? formClass(QCoreApplication::instance()) : new TMultiResBitmapForm(QCoreApplication::instance());
    try {
        form->SetDesigner(designer);
        // Written directly, because the setter would refresh the controls before there is a
        // collection to show.
        form->FPropertyName = propertyName;
        form->SetCollection(multiResBitmap);
        if (!gEditors) gEditors = new QList<TMultiResBitmapForm*>;
        // The window is listed only after SetCollection has accepted the collection. If that
        // throws, the form is deleted and the error goes on to the caller.
        gEditors->append(form);
    } catch (...) {
        delete form;
        throw;
    }
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

// ---- the embeddable editor ----------------------------------------------------------------------------------

TMultiResBitmapFormEx::TMultiResBitmapFormEx(QObject* owner) : TMultiResBitmapForm(owner)
{
    // The embedding code keeps using this window after it is closed, so closing must not delete
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The number from the base constructor was worked out as the base class. Now the type is
    // complete, and the window is numbered among its own kind.
    AssignGlobalIndex();
    hide();
    FPreviewScale = 1;
    RightPanel->show();
    actPreview->setChecked(true);
    // This value holds until Deactivate has seen a selected row.
    FLastSelectedScale = 1;
}

// The embedding code chooses where settings go through RegKeyBase. While it is empty, nothing is
// loaded or saved.
QString TMultiResBitmapFormEx::GetRegKey()
{
    return RegKeyBase.isEmpty() ? QString() : RegKeyBase + QStringLiteral("\\MultiResBitmap Editor");
}

void TMultiResBitmapFormEx::SourceRectChanged()
{
    if (OnSourceRectChanged) OnSourceRectChanged(this);
}

// Passes the base form's notice of a changed picture set on to the embedding code, if it has set a
// handler.
void TMultiResBitmapFormEx::MultiresModified()
{
    if (OnMultiresModified) OnMultiresModified(this);
}

void TMultiResBitmapFormEx::Deactivate()
{
    TMultiResBitmapForm::Deactivate();
    // Remembers the scale of the selected row when the window loses activation. With no row
    // selected the lambda gives null, ItemByFrame passes that on, and the earlier scale is kept.
    if (Zuv::TCustomBitmapItem* item = ItemByFrame([this]() -> TBitmapItemFrame* {
            for (int i = 0; i < FrameCount(); ++i)
                if (GetFrames(i)->Selected()) return GetFrames(i);
            return nullptr;
        }()))
        FLastSelectedScale = item->Scale();
}
