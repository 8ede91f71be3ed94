// The designer tracking (see VisualizationTracking.h).
#include "graphviewservice/VisualizationTracking.h"

#include "graphviewservice/VisualizationForm.h"
#include "graphviewservice/VisualizationIDE.h"
#include "graphviewservice/VisualizationModule.h"

void VGSelectionSync(const IPtr<IDesigner>& Designer, const IPtr<IDesignerSelections>& Selection,
                     const std::function<void(TPersistent*)>& Step)
{
    TIDEVisualizationService* service = VisualizationIDEService();
    TModelCommandsModule* commands = GraphCommands();
    TGraphDrawingView* view = commands ? commands->GraphDrawing() : nullptr;
    if (!service || !view || !view->isVisible() || !Selection || Selection->GetCount() < 1) return;
    const IPtr<IVGHandler> graph = service->ActiveGraph();
    if (!graph) return;
    const IPtr<IVGModule> module = graph->GetModule(Designer);
    const IPtr<IVGModel> shown = service->ActiveModel();
    if (!module || !shown || module != shown->Module()) return;
    const bool opened = module->BeginSelectionSync();
    const IPtr<ILBDrawing> control = service->Drawing();
    try {
        QList<TPersistent*> items;
        for (int i = 0; i < Selection->GetCount(); ++i) items << Selection->Get(i);
        const IPtr<IVGModel> model = module->Model();
        QList<int> ids;
        for (const auto& pair : model->ElementsForPersistents(items)) {
            if (control && opened && !ids.contains(pair.second)) ids << pair.second;
            if (Step) Step(pair.first);
        }
        if (control && opened) {
            model->SetSelection(ids);
            VGRefreshStep(control, module);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                if (i == 0) {
                    LBCheck(control->SelectElement(ids[i]), "SelectElement");
                    LBCheck(control->ScrollToElement(ids[i], -1), "ScrollToElement");
                } else {
                    LBCheck(control->AddToSelection(ids[i]), "AddToSelection");
                }
            }
        }
        if (ids.isEmpty() && Selection->GetCount() == 1 && control && opened)
            LBCheck(control->SelectElement(0), "SelectElement");
    } catch (...) {
        if (opened) module->EndSelectionSync();
        throw;
    }
    if (opened) module->EndSelectionSync();
}

void VGTrackingStart() { }
void VGTrackingStop() { }
