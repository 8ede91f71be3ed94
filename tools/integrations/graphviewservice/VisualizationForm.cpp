// The graph drawing view (see VisualizationForm.h).
#include "graphviewservice/VisualizationForm.h"
#include "GraphViewServiceLog.h"
#include "VisualizationFormParts.h"

#include "graphviewservice/VisualizationConsts.h"
#include "graphviewservice/VisualizationIDE.h"
#include "graphviewservice/VisualizationModule.h"

#include "hostcore/Folders.h"
#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "rtl/Exceptions.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vgform;

namespace {

// GetBindDrawing loads this from the host's binary folder when the host services do not offer a
// drawing control yet.
const QString sAssembly = QStringLiteral("Vantrel.Studio.Visualization.dll");

// Keeps the handles that IDERegister collects until finalization resets them.
kx::RegistrationList gFormRegistrations;

// A label that reports clicks and double-clicks.
class TRowLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Both may stay empty, as OnDblClick does on the default row. RenameEditEnter replaces them
    // when a layer gets a new name.
    std::function<void()> OnClick, OnDblClick;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && OnClick) OnClick();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt delivers the first press of a double-click as an ordinary press, so OnClick has
        // already run by now: a named row is selected first and its rename editor opens
        // afterwards.
        if (e->button() == Qt::LeftButton && OnDblClick) OnDblClick();
    }
};

// A button of the left column: the hint in full, a short text on its face.
QToolButton* fixedButton(QWidget* Parent, QLayout* Layout, const QString& Hint, const QString& Face)
{
    auto* b = new QToolButton(Parent);
    b->setToolTip(Hint);
    b->setText(Face);
    b->setAutoRaise(true);
    b->setFixedSize(24, 24);
    Layout->addWidget(b);
    return b;
}

} // namespace

// Builds the widgets in an order the later steps depend on: the glyphs come before the first row,
// because setEye draws with them, and the list panel and its layout come before addLayer. The
// drawing control is not fetched here; the empty host widget is placed now, and GetBindDrawing
// fills it on the first show or button click.
TGraphDrawingView::TGraphDrawingView(QWidget* Parent) : TDotNetForm(Parent)
{
    DesktopSection = QStringLiteral("GraphDrawingModel");
    setObjectName(QStringLiteral("GraphDrawingModel"));
    setWindowTitle(sVisualizationGraphCaption);
    resize(533, 348);
    setMinimumSize(0, 0);

    ImageList1 = new TImageList;
    FillGraphViewImages(ImageList1);
    // The indices must agree with the order in which FillGraphViewImages fills the list.
    FVisibleEyeBitmap = ImageListGlyph(ImageList1, 0);
    FRemoveLayerBitmap = ImageListGlyph(ImageList1, 1);
    FAddLayerBitmap = ImageListGlyph(ImageList1, 2);
    FHiddenEyeBitmap = ImageListGlyph(ImageList1, 3);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PanelTitle = new QWidget(this);
    PanelTitle->setFixedHeight(22);
    auto* title = new QHBoxLayout(PanelTitle);
    title->setContentsMargins(2, 0, 2, 0);
    LabelGraphs = new QLabel(QStringLiteral("Name"), PanelTitle);
    LabelLayers = new QLabel(sDefaultLayerCaption, PanelTitle);
    SpeedButtonLayers = new QToolButton(PanelTitle);
    SpeedButtonLayers->setText(QStringLiteral("Layers"));
    SpeedButtonLayers->setCheckable(true);
    SpeedButtonAddLayer = new QToolButton(PanelTitle);
    SpeedButtonAddLayer->setIcon(QIcon(QPixmap::fromImage(FAddLayerBitmap)));
    SpeedButtonAddLayer->setFixedWidth(20);
    title->addWidget(LabelGraphs);
    title->addWidget(LabelLayers, 1);
    title->addWidget(SpeedButtonLayers);
    title->addWidget(SpeedButtonAddLayer);
    outer->addWidget(PanelTitle);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* panel1 = new QWidget(this);
    panel1->setFixedWidth(25);
    auto* column = new QVBoxLayout(panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FFixedButtons = new QWidget(panel1);
    auto* fixed = new QVBoxLayout(FFixedButtons);
    fixed->setContentsMargins(0, 0, 0, 0);
    fixed->setSpacing(0);
    SpeedButtonFit = fixedButton(FFixedButtons, fixed, QStringLiteral("Fit in Window"), QStringLiteral("[ ]"));
    SpeedButtonZoomIn = fixedButton(FFixedButtons, fixed, QStringLiteral("Zoom In"), QStringLiteral("+"));
    SpeedButtonZoomOut = fixedButton(FFixedButtons, fixed, QStringLiteral("Zoom Out"), QStringLiteral("-"));
    SpeedButtonRestore =
        fixedButton(FFixedButtons, fixed, QStringLiteral("Restore Actual Size"), QStringLiteral("1:1"));
    SpeedButtonRearrange = fixedButton(FFixedButtons, fixed, QStringLiteral("Rearrange"), QStringLiteral("#"));
    column->addWidget(FFixedButtons);
    PanelShortcuts = new QWidget(panel1);
    auto* shortcuts = new QVBoxLayout(PanelShortcuts);
    shortcuts->setContentsMargins(0, 0, 0, 0);
    shortcuts->setSpacing(0);
    column->addWidget(PanelShortcuts);
    column->addStretch(1);
    body->addWidget(panel1);
    Panel3 = new QFrame(this);
    static_cast<QFrame*>(Panel3)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* hostLayout = new QVBoxLayout(Panel3);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(NetHost());
    body->addWidget(Panel3, 1);
    outer->addLayout(body, 1);
    // The five buttons share ButtonClick, which tells them apart by pointer. The outer lambda
    // copies b because it outlives the loop; the inner one may use references because gesture runs
    // it at once.
    for (QToolButton* b :
         {SpeedButtonFit, SpeedButtonZoomIn, SpeedButtonZoomOut, SpeedButtonRestore, SpeedButtonRearrange})
        QObject::connect(b, &QToolButton::clicked, this, [this, b] { gesture([&] { ButtonClick(b); }); });

    // The floating layer list with its default row.
    PanelLayers = new QFrame(this);
    // The panel belongs to the form but to none of its layouts, so it floats over the drawing. Its
    // size comes from autoResizeLayersPanel and its position from placeLayersPanel.
    PanelLayers->setFrameStyle(QFrame::Box | QFrame::Plain);
    PanelLayers->hide();
    auto* layersLayout = new QVBoxLayout(PanelLayers);
    layersLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBoxLayers = new QScrollArea(PanelLayers);
    ScrollBoxLayers->setWidgetResizable(true);
    ScrollBoxLayers->setFrameStyle(QFrame::NoFrame);
    auto* rows = new QWidget;
    FRowsLayout = new QVBoxLayout(rows);
    FRowsLayout->setContentsMargins(0, 0, 0, 0);
    FRowsLayout->setSpacing(0);
    // The stretch stays the last entry and pushes the rows to the top; addLayer inserts in front
    // of it.
    FRowsLayout->addStretch(1);
    ScrollBoxLayers->setWidget(rows);
    layersLayout->addWidget(ScrollBoxLayers);
    // The default row lives in FDefaultRow and never enters FLayerDict, so UpdateLayers does not
    // rebuild it and counts of the rows must add one.
    addLayer(QString(), false); // the default row, tag 100
    LabelLayers->setToolTip(QString());
    // Connected to toggled rather than clicked, so that setChecked in GetNewLayer and
    // SetActiveDesigner opens and closes the panel too.
    QObject::connect(SpeedButtonLayers, &QToolButton::toggled, this, [this](bool on) {
        PanelLayers->setVisible(on);
        if (on) {
            placeLayersPanel();
            PanelLayers->raise();
        }
    });
    QObject::connect(SpeedButtonAddLayer, &QToolButton::clicked, this, [this] { gesture([&] { AddLayerClick(); }); });
    FIdle = kx::addHandler(kx::HostIdle(), [this] { IdleTick(); });
}

// Takes the view apart from the outside in: first the idle and action handlers, which capture
// this, then the row records, then the drawing control. The row widgets themselves go with their
// Qt parents.
TGraphDrawingView::~TGraphDrawingView()
{
    FIdle.reset();
    SetAction(nullptr);
    qDeleteAll(FLayerDict);
    FLayerDict.clear();
    if (FBindDrawing) {
        // The control's window is taken out of the host widget before the control is given up.
        SetNetHandle(nullptr);
        if (const auto service = VisualizationService()) {
            // An exception that left a destructor would end the program, so a refusal is logged
            // and the teardown goes on.
            try {
                service->UnregisterDrawingControl(FBindDrawing);
            } catch (...) {
                qCWarning(lcGraphViewService) << "the visualization service refused to let go of the drawing control";
            }
        }
        FBindDrawing = nullptr;
    }
    delete ImageList1;
}

IPtr<IVGModel> TGraphDrawingView::activeModel() const
{
    const auto service = VisualizationService();
    // Null stands for a missing service as well as for no active model, so callers need a single
    // test.
    return service ? service->ActiveModel() : nullptr;
}

IPtr<ILBDrawing> TGraphDrawingView::GetBindDrawing()
{
    // Fetches the control once and keeps it, but the part below the first block runs on every
    // call, so each button click also brings the service's active module and the graph's name up
    // to date.
    const auto service = VisualizationService();
    if (!FBindDrawing) {
        // The host services are asked first. If they have no control, the assembly is loaded and
        // the same question is put again; a second miss raises an exception.
        FBindDrawing = Supports<ILBDrawing>(KestrixIDEServices());
        if (!FBindDrawing) {
            const auto loader = Supports<IManagedAddInLoader>(KestrixIDEServices());
            if (!loader) throw Exception(QStringLiteral("The host has no managed add-in loader"));
            loader->LoadAssembly(fnBinDir() + QLatin1Char('/') + sAssembly);
            FBindDrawing = Supports<ILBDrawing>(KestrixIDEServices());
            if (!FBindDrawing) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
            if (service) service->RegisterDrawingControl(FBindDrawing);
        }
        QWidget* window = nullptr;
        LBCheck(FBindDrawing->GetWindow(window), "GetWindow");
        SetNetHandle(window);
    }
    if (service) {
        // With an active graph its current module is activated again; without one the first known
        // graph is activated. The graph is then asked for anew, because the second branch can
        // change the answer.
        if (const IPtr<IVGHandler> graph = service->ActiveGraph()) service->ActivateModule(graph->GetCurrentModule());
        else if (const QStringList ids = service->GetGraphIds(); !ids.isEmpty()) service->ActivateGraph(ids.first());
        if (const IPtr<IVGHandler> graph = service->ActiveGraph()) {
            const IPtr<IVGModule> current = graph->GetCurrentModule();
            for (const IPtr<IVGModule>& m : graph->GetModules()) {
                // The label changes only if the current module is among the graph's modules and
                // has a designer with a root; otherwise it keeps its text.
                if (m != current || !m) continue;
                const IPtr<IDesigner> designer = m->Designer();
                if (TComponent* root = designer ? designer->GetRoot() : nullptr) LabelGraphs->setText(root->Name());
            }
        }
    }
    return FBindDrawing;
}

void TGraphDrawingView::ButtonClick(QToolButton* Button)
{
    // Fetching the control comes first even for shortcut buttons, so their item runs after the
    // active module has been brought up to date.
    const IPtr<ILBDrawing> control = GetBindDrawing();
    if (!control) return;
    if (Button == SpeedButtonZoomIn) LBCheck(control->ZoomIn(), "ZoomIn");
    else if (Button == SpeedButtonZoomOut) LBCheck(control->ZoomOut(), "ZoomOut");
    else if (Button == SpeedButtonFit) LBCheck(control->FitInWindow(), "FitInWindow");
    else if (Button == SpeedButtonRestore) LBCheck(control->ActualSize(), "ActualSize");
    else if (Button == SpeedButtonRearrange) LBCheck(control->Rearrange(), "Rearrange");
    else
        for (const auto& s : FShortcuts)
            if (s.first == Button) {
                s.second->Execute();
                break;
            }
}

void TGraphDrawingView::SetShortcuts(const QList<IPtr<IVGShortcutItem>>& Shortcuts)
{
    // The lists count as the same when length and captions agree position by position: "A", "B"
    // against "B", "A" rebuilds the buttons. A null item also forces a rebuild.
    bool same = Shortcuts.size() == FShortcuts.size();
    for (qsizetype i = 0; same && i < Shortcuts.size(); ++i)
        same = Shortcuts[i] && Shortcuts[i]->Caption() == FShortcuts[i].second->Caption();
    if (same) {
        // The buttons stay and only the items behind them change, because ButtonClick looks the
        // item up at the time of the click.
        for (qsizetype i = 0; i < Shortcuts.size(); ++i) FShortcuts[i].second = Shortcuts[i];
        return;
    }
    // The old buttons are hidden now and deleted at idle time, since this call may stem from a
    // click on one of them.
    for (const auto& s : FShortcuts) scheduleFree(s.first);
    FShortcuts.clear();
    for (const IPtr<IVGShortcutItem>& item : Shortcuts) {
        // Entries without a caption get no button, so FShortcuts can be shorter than the given
        // list, and such a list is rebuilt each time.
        if (!item || item->Caption().isEmpty()) continue;
        auto* b = new QToolButton(PanelShortcuts);
        b->setToolTip(item->Caption());
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        const int image = item->ImageIndex();
        if (TModelCommandsModule* commands = GraphCommands(); image != -1 && commands)
            b->setIcon(QIcon(QPixmap::fromImage(ImageListGlyph(commands->ImageList1, image))));
        PanelShortcuts->layout()->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, this, [this, b] { gesture([&] { ButtonClick(b); }); });
        FShortcuts.append({b, item});
    }
}

QList<QToolButton*> TGraphDrawingView::ShortcutButtons() const
{
    QList<QToolButton*> r;
    for (const auto& s : FShortcuts) r << s.first;
    return r;
}

// ---- layers ------------------------------------------------------------------------------------

TGraphDrawingView::TLayerObj* TGraphDrawingView::row(const QString& Name)
{
    // The empty name stands for the default row throughout this class. Other names must match
    // exactly here, while layerIndex ignores case.
    if (Name.isEmpty()) return &FDefaultRow;
    for (TLayerObj* r : FLayerDict)
        if (r->Name == Name) return r;
    return nullptr;
}

const TGraphDrawingView::TLayerObj* TGraphDrawingView::row(const QString& Name) const
{
    // The cast only reuses the lookup above, which changes nothing.
    return const_cast<TGraphDrawingView*>(this)->row(Name);
}

int TGraphDrawingView::layerIndex(const QString& Name) const
{
    // Ignoring case makes "Back" and "back" one layer. The result is a position in FLayers, not in
    // the list of rows, and -1 if the name is unknown.
    for (qsizetype i = 0; i < FLayers.size(); ++i)
        if (FLayers[i].first.compare(Name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QStringList TGraphDrawingView::activeNames() const
{
    QStringList r;
    for (const auto& l : FLayers)
        if (l.second) r << l.first;
    return r;
}

QStringList TGraphDrawingView::GetActiveLayers() const { return activeNames(); }

bool TGraphDrawingView::LayerActive(const QString& Layer) const
{
    const int i = layerIndex(Layer);
    return i >= 0 && FLayers[i].second;
}

QStringList TGraphDrawingView::LayerRows() const
{
    QStringList r;
    for (const TLayerObj* o : FLayerDict) r << o->Name;
    return r;
}

bool TGraphDrawingView::RowHighlighted(const QString& Layer) const
{
    const TLayerObj* r = row(Layer);
    return r && r->Highlighted;
}

bool TGraphDrawingView::EyeOpen(const QString& Layer) const
{
    const TLayerObj* r = row(Layer);
    return r && r->EyeOpen;
}

void TGraphDrawingView::setHighlight(TLayerObj& Row, bool On)
{
    // The flag is what LayerNameSelected and SetActiveDesigner read; the palette only shows it,
    // which works because addLayer turns on the panel's background fill.
    Row.Highlighted = On;
    QPalette p = Row.Panel->palette();
    p.setColor(QPalette::Window, On ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    Row.Panel->setPalette(p);
}

void TGraphDrawingView::setEye(TLayerObj& Row, bool Open)
{
    // This is the display alone. Whether a layer is active is kept in FLayers, and
    // updateActiveLayers brings the eyes back in line with it.
    Row.EyeOpen = Open;
    Row.VisButton->setIcon(QIcon(QPixmap::fromImage(Open ? FVisibleEyeBitmap : FHiddenEyeBitmap)));
    Row.VisButton->setToolTip(Open ? QStringLiteral("Visible") : QStringLiteral("Hidden"));
}

// Builds the widgets and the record of one row but does not touch FLayers. A caller enters the
// name there first, because the eye's starting state is read from it.
void TGraphDrawingView::addLayer(const QString& Name, bool Select)
{
    const bool isDefault = Name.isEmpty();
    TLayerObj* obj = &FDefaultRow;
    if (!isDefault) {
        for (qsizetype i = 0; i < FLayerDict.size(); ++i)
            if (FLayerDict[i]->Name == Name) delete FLayerDict.takeAt(i--);
        obj = new TLayerObj;
        obj->Name = Name;
    }
    obj->Panel = new QFrame;
    obj->Panel->setFixedHeight(kRowHeight);
    obj->Panel->setFrameStyle(QFrame::NoFrame);
    obj->Panel->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(obj->Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    obj->VisButton = new QToolButton(obj->Panel);
    obj->VisButton->setAutoRaise(true);
    obj->VisButton->setProperty("Tag", 102);
    layout->addWidget(obj->VisButton);
    auto* label = new TRowLabel(isDefault ? sDefaultLayerCaption : Name, obj->Panel);
    label->setContentsMargins(5, 0, 5, 0);
    obj->Label = label;
    layout->addWidget(label, 1);
    const int li = layerIndex(Name);
    setEye(*obj, isDefault || (li >= 0 && FLayers[li].second));
    // The handlers hold their own copy of the name, so a rename must connect them again, as
    // RenameEditEnter does.
    QObject::connect(obj->VisButton, &QToolButton::clicked, this,
                     [this, Name] { gesture([&] { ToggleVisibilityClick(Name); }); });
    label->OnClick = [this, Name] { gesture([&] { LayerNameSelected(Name); }); };
    // The default row can be neither renamed nor removed, so it gets no double-click handler and
    // its RemoveButton stays unset.
    if (isDefault) {
        obj->Panel->setProperty("Tag", 100);
        label->setProperty("Tag", 100);
    } else {
        label->OnDblClick = [this, Name] { gesture([&] { LayerNameRename(Name); }); };
        obj->RemoveButton = new QToolButton(obj->Panel);
        obj->RemoveButton->setAutoRaise(true);
        obj->RemoveButton->setIcon(QIcon(QPixmap::fromImage(FRemoveLayerBitmap)));
        obj->RemoveButton->setToolTip(QStringLiteral("Remove"));
        obj->RemoveButton->setProperty("Tag", 101);
        layout->addWidget(obj->RemoveButton);
        QObject::connect(obj->RemoveButton, &QToolButton::clicked, this,
                         [this, Name] { gesture([&] { RemoveLayerClick(Name); }); });
    }
    setHighlight(*obj, false);
    if (!isDefault) FLayerDict.append(obj);
    // Inserts just before the stretch: with one row present the count is 2, so the new row goes to
    // position 1.
    FRowsLayout->insertWidget(FRowsLayout->count() - 1, obj->Panel);
    autoResizeLayersPanel();
    // Scrolls to the end, where the new row is.
    ScrollBoxLayers->verticalScrollBar()->setValue(ScrollBoxLayers->verticalScrollBar()->maximum());
    placeLayersPanel();
    FButtonLayerDict.insert(obj->VisButton, Name);
    if (obj->RemoveButton) FButtonLayerDict.insert(obj->RemoveButton, Name);
    if (Select) LayerNameSelected(Name);
}

// Hides a widget and takes it out of its layout at once, but leaves the deletion to IdleTick. The
// widget may contain the button whose click is being handled, as in RemoveLayerClick, and must
// outlive that click.
void TGraphDrawingView::scheduleFree(QWidget* Widget)
{
    if (!Widget) return;
    Widget->hide();
    if (QLayout* l = Widget->parentWidget() ? Widget->parentWidget()->layout() : nullptr) l->removeWidget(Widget);
    FRemovedComps.append(Widget);
}

void TGraphDrawingView::closeRenameEdit()
{
    if (!FRenameEdit) return;
    // The member is cleared before the editor is hidden. Hiding can take the focus away and emit
    // editingFinished, and the handler then sees that this editor is no longer the current one.
    QLineEdit* edit = std::exchange(FRenameEdit, nullptr);
    FRenameLayer.clear();
    scheduleFree(edit);
}

void TGraphDrawingView::recolour()
{
    if (const auto service = VisualizationService()) service->GetDrawingControl()->RecolorModel({-1});
}

void TGraphDrawingView::setModelActiveLayers()
{
    if (const IPtr<IVGModel> model = activeModel()) model->SetActiveLayers(activeNames());
}

void TGraphDrawingView::updateActiveLayers()
{
    // Active layers "A" and "B" give "- A, B"; a model without active layers gives "- Default
    // Layer"; without a model the label is empty.
    QString text = activeNames().join(QStringLiteral(", "));
    if (text.isEmpty() && activeModel()) text = sDefaultLayerCaption;
    LabelLayers->setText(text.isEmpty() ? QString() : QStringLiteral("- %1").arg(text));
    LabelLayers->setToolTip(text);
    // The default row's eye is open exactly when this is false, so it closes as soon as a named
    // layer is shown.
    const bool named = !text.isEmpty() && text != sDefaultLayerCaption;
    for (TLayerObj* r : FLayerDict) setEye(*r, named && LayerActive(r->Name));
    setEye(FDefaultRow, !named);
}

void TGraphDrawingView::UpdateLayers()
{
    // Throws away the rows and rebuilds them from the active model: its layer names give the rows,
    // its stored active layers the eyes, and its edit layer the selection. The result is then
    // written back to the model.
    FEditLayer.clear();
    FLayers.clear();
    FButtonLayerDict.clear();
    // The default row is not rebuilt, so its button has to be entered again after the clearing.
    FButtonLayerDict.insert(FDefaultRow.VisButton, QString());
    for (TLayerObj* r : FLayerDict) {
        // The panel waits for idle time while the record goes now; the list is cleared right after
        // the loop so that no pointer to a deleted record stays behind.
        scheduleFree(r->Panel);
        delete r;
    }
    FLayerDict.clear();
    if (const IPtr<IVGModel> model = activeModel()) {
        QStringList stored;
        for (const QString& n : model->StoredActiveLayers()) {
            // Stored names are trimmed and compared without case, so " A " and "a" leave the
            // single entry "A".
            const QString t = n.trimmed();
            if (!t.isEmpty() && !stored.contains(t, Qt::CaseInsensitive)) stored << t;
        }
        for (const QString& name : model->LayerNames()) {
            // Of names that differ only in case, the first one gets the row.
            if (layerIndex(name) >= 0) continue;
            // Must come before addLayer, which reads the eye's state from this entry.
            FLayers.append({name, stored.contains(name, Qt::CaseInsensitive)});
            addLayer(name, false);
        }
        model->SetActiveLayers(activeNames());
        const QString edit = model->EditLayer();
        // An edit layer the model no longer lists is replaced by the empty name, in the view and
        // in the model.
        if (!edit.isEmpty() && layerIndex(edit) >= 0) SetEditLayer(edit);
        else {
            FEditLayer.clear();
            model->ChooseEditLayer(QString());
        }
    }
    updateActiveLayers();
    recolour();
}

void TGraphDrawingView::ActivateLayer(const QString& Name)
{
    // Makes a layer visible and turns it into the edit layer. An unknown name first gets an
    // inactive entry and a row, so both cases go on alike.
    int i = layerIndex(Name);
    if (i < 0) {
        FLayers.append({Name, false});
        addLayer(Name, false);
        i = int(FLayers.size() - 1);
    }
    const bool was = FLayers[i].second;
    FLayers[i].second = true;
    // The model hears of the active set only when it changed.
    if (!was) setModelActiveLayers();
    updateActiveLayers();
    // Passes the stored spelling, since row needs an exact match and Name may differ from it in
    // case.
    SetEditLayer(FLayers[i].first);
    recolour();
}

void TGraphDrawingView::DeactivateLayer(const QString& Name)
{
    const int i = layerIndex(Name);
    // An unknown or already hidden layer ends here, without a call to the model or a recolouring.
    if (i < 0 || !FLayers[i].second) return;
    FLayers[i].second = false;
    setModelActiveLayers();
    updateActiveLayers();
    recolour();
}

void TGraphDrawingView::ToggleVisibilityClick(const QString& Layer)
{
    if (Layer.isEmpty()) {
        // The default row's eye hides the named layers one by one. activeNames returns a list of
        // its own, so DeactivateLayer can change FLayers during the loop.
        for (const QString& n : activeNames()) DeactivateLayer(n);
        return;
    }
    TLayerObj* r = row(Layer);
    // Shows the new state at once; the call that follows sets the eyes again from FLayers.
    if (r) setEye(*r, !r->EyeOpen);
    if (LayerActive(Layer)) DeactivateLayer(Layer);
    else ActivateLayer(Layer);
}

void TGraphDrawingView::LayerNameSelected(const QString& Layer)
{
    TLayerObj* clicked = row(Layer);
    if (!clicked) return;
    // Read before the highlights are cleared below. A click on the highlighted row takes the
    // highlight off and empties FEditLayer, so repeated clicks switch it off and on.
    const bool was = clicked->Highlighted;
    for (TLayerObj* r : FLayerDict) setHighlight(*r, false);
    setHighlight(FDefaultRow, false);
    FEditLayer.clear();
    const IPtr<IVGModel> model = activeModel();
    if (!was) {
        FEditLayer = Layer;
        if (model) model->ChooseEditLayer(Layer);
        setHighlight(*clicked, true);
    }
    closeRenameEdit();
    if (!model) return;
    QList<int> ids;
    for (int id : model->ElementIds()) {
        const IPtr<IVGElement> e = model->Element(id);
        // The empty name takes in the elements of all layers; otherwise an element must carry the
        // layer's exact name. This selection is made even when the click removed the highlight.
        if (!e || !(Layer.isEmpty() || e->Layers().contains(Layer))) continue;
        if (!ids.contains(e->Id())) ids << e->Id();
    }
    model->SelectElements(ids);
}

void TGraphDrawingView::SetEditLayer(const QString& Name)
{
    FEditLayer = Name;
    if (const IPtr<IVGModel> model = activeModel()) model->ChooseEditLayer(Name);
    if (!Name.isEmpty()) {
        // The row is selected only if it is not highlighted yet, because LayerNameSelected would
        // switch an existing highlight off.
        if (TLayerObj* r = row(Name); r && !r->Highlighted) LayerNameSelected(Name);
    } else if (!FDefaultRow.Highlighted) {
        LayerNameSelected(QString());
    }
}

void TGraphDrawingView::SetActiveDesigner(const QString& Name)
{
    // The edit layer is found again from the highlighted row. If that is the default row, or no
    // row at all, it stays empty.
    FEditLayer.clear();
    if (Name.isEmpty()) {
        SpeedButtonLayers->setChecked(false);
        PanelLayers->hide();
    }
    if (LabelGraphs->text() != Name) LabelGraphs->setText(Name);
    for (const TLayerObj* r : FLayerDict)
        if (r->Highlighted) {
            FEditLayer = r->Name;
            break;
        }
}

QString TGraphDrawingView::GetActiveDesigner() const { return LabelGraphs->text(); }

void TGraphDrawingView::SetDesignerCaption(const QString& Text)
{
    setWindowTitle(Text.isEmpty() ? sVisualizationGraphCaption : Text);
}

QString TGraphDrawingView::GetNewLayer()
{
    // Opens the layer list as a side effect; the name is only proposed, not entered.
    SpeedButtonLayers->setChecked(true);
    // Starts at the number of layers and counts up to a free name: with three layers, one of them
    // "NewLayer3", the result is "NewLayer4".
    for (int n = int(FLayers.size());; ++n) {
        const QString name = QStringLiteral("NewLayer%1").arg(n);
        if (layerIndex(name) < 0) return name;
    }
}

void TGraphDrawingView::AddLayerClick()
{
    const QString name = GetNewLayer();
    if (const IPtr<IVGModel> model = activeModel()) {
        // The selected elements join the layer before ActivateLayer runs, because that ends in
        // LayerNameSelected, which replaces the selection with the layer's own elements.
        for (int id : model->SelectedElementIds())
            if (const IPtr<IVGElement> e = model->Element(id)) e->AddLayer(name);
        model->AddLayerName(name);
    }
    // The name is not in FLayers yet, so this call also creates the row.
    ActivateLayer(name);
}

void TGraphDrawingView::markDesignerModified()
{
    // Follows model, module and designer, and does nothing if one of them is missing.
    const IPtr<IVGModel> model = activeModel();
    const IPtr<IVGModule> module = model ? model->Module() : nullptr;
    if (const IPtr<IDesigner> designer = module ? module->Designer() : nullptr) designer->Modified();
}

void TGraphDrawingView::RemoveLayerClick(const QString& Layer)
{
    TLayerObj* r = row(Layer);
    if (!r || Layer.isEmpty()) return;
    // Runs on success and on failure alike, so that the label, the eyes and the colours match
    // whatever state was reached.
    auto finish = [this] {
        updateActiveLayers();
        recolour();
    };
    try {
        // The selection moves to the default row while the old row still exists.
        if (Layer == FEditLayer) LayerNameSelected(QString());
        if (const IPtr<IVGModel> model = activeModel()) {
            try {
                for (int id : model->ElementIds())
                    if (const IPtr<IVGElement> e = model->Element(id); e && e->Layers().contains(Layer))
                        e->RemoveLayer(Layer);
                model->DeleteLayerName(Layer);
            } catch (...) {
                // Some elements may have lost the layer before the failure, so the designer is
                // marked as modified in this case too. The exception then travels on to the
                // gesture that started the removal.
                markDesignerModified();
                throw;
            }
            markDesignerModified();
        }
        // The button entries and the panel are dealt with while the record is alive; after the
        // delete only the name is used.
        FButtonLayerDict.remove(r->VisButton);
        FButtonLayerDict.remove(r->RemoveButton);
        scheduleFree(r->Panel);
        FLayerDict.removeAll(r);
        delete r;
        const int i = layerIndex(Layer);
        // Read before the entry is removed. The model gets a new active list only if this layer
        // was in it.
        const bool wasActive = i >= 0 && FLayers[i].second;
        if (i >= 0) FLayers.removeAt(i);
        if (wasActive) setModelActiveLayers();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TGraphDrawingView::LayerNameRename(const QString& Layer)
{
    TLayerObj* r = row(Layer);
    if (!r || Layer.isEmpty()) return;
    // At most one editor is open, so an earlier one is closed before FRenameLayer is set, which
    // closing would clear.
    closeRenameEdit();
    FRenameLayer = Layer;
    FRenameEdit = new QLineEdit(Layer, r->Panel);
    // The editor lies over the label without being part of the row's layout.
    FRenameEdit->setGeometry(r->Label->geometry());
    FRenameEdit->selectAll();
    FRenameEdit->show();
    if (isVisible()) FRenameEdit->setFocus();
    QLineEdit* edit = FRenameEdit;
    QObject::connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
        // An editor that was closed lives on until idle time; comparing it with the current one
        // keeps its late signals from having an effect.
        if (edit == FRenameEdit) gesture([&] { RenameEditEnter(edit->text()); });
    });
    QObject::connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        // Qt emits editingFinished for Return as well as for lost focus. The focus test leaves
        // Return to the handler above, so an editor with a refused name stays open.
        if (edit == FRenameEdit && !edit->hasFocus()) RenameEditExit();
    });
}

void TGraphDrawingView::RenameEditExit() { closeRenameEdit(); }

void TGraphDrawingView::RenameEditEnter(const QString& Text)
{
    if (!FRenameEdit) return;
    // A copy, because closeRenameEdit clears the member.
    const QString old = FRenameLayer;
    const QString name = Text;
    // The check ignores case, so "back" counts as taken while "Back" exists. The editor then stays
    // open with the old name selected for another try.
    if (name != old && layerIndex(name) >= 0) {
        MessageDlg(sLayerExists.arg(name), mtError, mbOK);
        FRenameEdit->setText(old);
        FRenameEdit->selectAll();
        return;
    }
    if (name != old) {
        if (const IPtr<IVGModel> model = activeModel()) {
            try {
                for (int id : model->ElementIds())
                    if (const IPtr<IVGElement> e = model->Element(id); e && e->Layers().contains(old)) {
                        // The elements carry layer names, so a rename is a removal and an addition
                        // on each element that has the old one.
                        e->RemoveLayer(old);
                        e->AddLayer(name);
                    }
                model->DeleteLayerName(old);
                model->AddLayerName(name);
            } catch (...) {
                markDesignerModified();
                throw;
            }
            markDesignerModified();
        }
        // The record and the entry are both looked up by the old name before either is changed.
        TLayerObj* r = row(old);
        const int i = layerIndex(old);
        if (r) r->Name = name;
        if (i >= 0) {
            FLayers[i].first = name;
            // The model's active list holds names, so it must be sent again when the renamed layer
            // is in it.
            if (FLayers[i].second) setModelActiveLayers();
        }
        // The row's gestures follow the new name.
        if (r) {
            FButtonLayerDict.insert(r->VisButton, name);
            FButtonLayerDict.insert(r->RemoveButton, name);
            // Drops the handlers that hold the old name; without this a click would run twice,
            // once for a layer that no longer exists.
            r->VisButton->disconnect();
            r->RemoveButton->disconnect();
            QObject::connect(r->VisButton, &QToolButton::clicked, this,
                             [this, name] { gesture([&] { ToggleVisibilityClick(name); }); });
            QObject::connect(r->RemoveButton, &QToolButton::clicked, this,
                             [this, name] { gesture([&] { RemoveLayerClick(name); }); });
            // The cast holds because addLayer gives every row a TRowLabel.
            auto* label = static_cast<TRowLabel*>(r->Label);
            label->OnClick = [this, name] { gesture([&] { LayerNameSelected(name); }); };
            label->OnDblClick = [this, name] { gesture([&] { LayerNameRename(name); }); };
            label->setText(name);
        }
        if (FEditLayer == old) {
            // Only the name changes here; the highlight stays as it is, so LayerNameSelected is
            // not called.
            FEditLayer = name;
            if (const IPtr<IVGModel> model = activeModel()) model->ChooseEditLayer(name);
        }
        updateActiveLayers();
        recolour();
    }
    closeRenameEdit();
}

namespace VisualizationForm {

void IDERegister()
{
    // The view is registered under its class name, and the desktop form uses the same
    // "GraphDrawingModel" that the constructor sets as section and object name.
    gFormRegistrations << kx::addDesktopForm(QStringLiteral("TGraphDrawingView"), QStringLiteral("GraphDrawingModel"),
                                             QStringLiteral("GraphDrawingModel"))
                       << kx::addDefaultForm(QStringLiteral("TGraphDrawingView"));
}

void finalization() { gFormRegistrations.reset(); }

} // namespace VisualizationForm
