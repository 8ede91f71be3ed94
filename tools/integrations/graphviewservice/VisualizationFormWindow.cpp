// The graph view as a window (see VisualizationForm.h): its action, the
// layer list's geometry, idle time, showing and hiding.
#include "VisualizationFormParts.h"
#include "graphviewservice/VisualizationForm.h"

#include "graphviewservice/VisualizationModule.h"

#include "loom/Actions.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using namespace vgform;

// Follows one action at a time and shows its caption as the window title. The old handler is
// removed by its cookie before the action is replaced, and null just detaches, as the destructor
// needs.
void TGraphDrawingView::SetAction(TAction* Action)
{
    if (FAction == Action) return;
    if (FAction) FAction->RemoveChangeHandler(FActionCookie);
    FAction = Action;
    FActionCookie = 0;
    if (!Action) return;
    FActionCookie = Action->AddChangeHandler([this] {
        if (FAction) setWindowTitle(FAction->Caption());
    });
    setWindowTitle(Action->Caption());
}

bool TGraphDrawingView::event(QEvent* Event)
{
    // The view is the client of its window: the window's activation
    // reaches it as WindowActivate (ActivationChange when it is the window).
    const bool activated =
        Event->type() == QEvent::WindowActivate || (Event->type() == QEvent::ActivationChange && isActiveWindow());
    // Activation can come often; SetAction returns early when the action is the same, so no second
    // handler is added.
    if (activated)
        if (const TProductStartup* startup = ProductStartup()) SetAction(startup->GetUpdateAction());
    return TDotNetForm::event(Event);
}

// ---- geometry, idle time, showing ------------------------------------------------------------

int TGraphDrawingView::LayerListHeight() const { return PanelLayers->height(); }

bool TGraphDrawingView::LayerListScrolls() const
{
    // The policy doubles as the state: autoResizeLayersPanel sets it to one of two values.
    return ScrollBoxLayers->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void TGraphDrawingView::autoResizeLayersPanel()
{
    const int rows = int(FLayerDict.size()) + 1;
    // The default row is the extra one. With 13 named layers 14 * 20 + 4 = 284 fits; with 14 it is
    // 304, so the height stays at 300 and the scroll bar appears.
    const int wanted = rows * kRowHeight + (rows > 0 ? 4 : 0);
    if (wanted <= kMaxLayersHeight) {
        PanelLayers->resize(kLayersWidth, wanted);
        ScrollBoxLayers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        PanelLayers->resize(kLayersWidth, kMaxLayersHeight);
        ScrollBoxLayers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

void TGraphDrawingView::placeLayersPanel()
{
    const QPoint below = SpeedButtonLayers->mapTo(this, QPoint(0, SpeedButtonLayers->height()));
    // Lines the panel's right edge up with that of the add button, but never starts left of the
    // form. With x = 300 and widths 180 and 20 the panel starts at 300.
    PanelLayers->move(qMax(0, below.x() + SpeedButtonLayers->width() + SpeedButtonAddLayer->width() - kLayersWidth),
                      below.y());
}

void TGraphDrawingView::IdleTick()
{
    // Deletes what scheduleFree put aside, now that the click that caused it is over.
    while (!FRemovedComps.isEmpty()) {
        QPointer<QWidget> w = FRemovedComps.takeFirst();
        delete w.data();
        autoResizeLayersPanel();
    }
    PanelTitle->setVisible(bool(activeModel()));
}

void TGraphDrawingView::showEvent(QShowEvent* Event)
{
    TDotNetForm::showEvent(Event);
    // A failure here goes to the exception handler, so the layout steps below still run.
    gesture([&] {
        if (const auto service = VisualizationService()) service->SetActive(true);
        GetBindDrawing();
    });
    updateActiveLayers();
    autoResizeLayersPanel();
    SpeedButtonLayers->setFixedWidth(kLayersWidth - SpeedButtonAddLayer->width());
}

void TGraphDrawingView::hideEvent(QHideEvent* Event)
{
    TDotNetForm::hideEvent(Event);
    gesture([&] {
        const auto service = VisualizationService();
        // A service that is already inactive is left alone, so its module is not cleared again.
        if (service && service->GetActive()) {
            service->SetActive(false);
            service->ActivateModule(nullptr);
        }
    });
}

void TGraphDrawingView::resizeEvent(QResizeEvent* Event)
{
    TDotNetForm::resizeEvent(Event);
    // The floating panel is in no layout, so it has to be moved along with the button.
    placeLayersPanel();
}
