// The alpha rules of the graph's colours (see VGAlpha.h).
#include "graphviewservice/VGAlpha.h"

#include <QHash>
#include <QSet>

// Both alphas are two hexadecimal digits as text, because the caller puts them in front of the
// RRGGBB digits: "FF" and "000000" give FF000000.
const QString sAlphaOpaque = QStringLiteral("FF");
// Hexadecimal 20 is 32 of 255, about one eighth opaque.
const QString sAlphaFaded = QStringLiteral("20");

namespace {

// One computation: each element weighed once; one being weighed counts as
// faded when a relation leads back to it.
class TAlphaRequest {
public:
    TAlphaRequest(const IPtr<IVGModel>& Model, const QStringList& Layers) : FModel(Model), FLayers(Layers) {}

    // Works with weigh as a depth-first walk over related elements. If A and B share a component,
    // weighing A asks B, B asks A again, finds it in FWeighing and gets false, so B settles on its
    // other relations and the walk ends.
    bool opaque(int Id)
    {
        if (const auto known = FDone.constFind(Id); known != FDone.constEnd()) return *known;
        if (FWeighing.contains(Id)) return false;
        FWeighing.insert(Id);
        const bool result = weigh(Id);
        FWeighing.remove(Id);
        FDone.insert(Id, result);
        return result;
    }

private:
    bool inLayer(int Id, const QString& Layer)
    {
        const IPtr<IVGElement> e = FModel->Element(Id);
        return e && e->Layers().contains(Layer);
    }
    bool anyInLayer(const QList<int>& Ids, const QString& Layer)
    {
        for (int id : Ids)
            if (inLayer(id, Layer)) return true;
        return false;
    }
    bool anyOpaque(const QList<int>& Ids)
    {
        for (int id : Ids)
            if (opaque(id)) return true;
        return false;
    }
    // Selection is tested before layers, so a selected element stays opaque outside the active
    // layers. An id the model does not know counts as opaque.
    bool weigh(int Id)
    {
        const IPtr<IVGElement> e = FModel->Element(Id);
        if (!e) return true;
        if (FModel->IsSelected(e->Id())) return true;
        if (e->IsSubNode() && FModel->IsSelected(FModel->SubNodeParent(Id))) return true;
        for (const QString& layer : FLayers) {
            if (e->IsLink()) {
                if (e->Layers().contains(layer)) return true;
                // A link is also opaque through either end, be it the node or the sub node that
                // lies in the layer.
                if (const IPtr<IVGLink> link = Supports<IVGLink>(e))
                    if (anyInLayer({link->SourceNodeId(), link->SourceId(), link->TargetNodeId(), link->TargetId()},
                                   layer))
                        return true;
            } else if (e->IsNode()) {
                if (e->Layers().contains(layer)) return true;
                const QList<int> related = FModel->ComponentElementIds(e->Component());
                // The layer test goes first because it does not recurse; anyOpaque then lets a
                // selected relative keep this node opaque too.
                if (anyInLayer(related, layer) || anyOpaque(related)) return true;
            } else if (e->IsSubNode()) {
                if (e->Layers().contains(layer) || inLayer(FModel->SubNodeParent(Id), layer)) return true;
                const IPtr<IVGSubNode> sub = Supports<IVGSubNode>(e);
                const QList<int> related =
                    FModel->MemberElementIds(e->Component(), sub ? sub->MemberName() : QString());
                if (anyInLayer(related, layer) || anyOpaque(related)) return true;
            }
        }
        return false;
    }

    IPtr<IVGModel> FModel;
    QStringList FLayers;
    QHash<int, bool> FDone;
    QSet<int> FWeighing;
};

} // namespace

QString VGElementAlpha(const IPtr<IVGModel>& Model, const QStringList& ActiveLayers, int ElementId, int State)
{
    // Without active layers the loop in weigh would never run and would fade whatever is not
    // selected, so that case is answered here.
    if (!Model || ActiveLayers.isEmpty() || State == 2) return sAlphaOpaque;
    // The state reaches no further rule: related elements are weighed in
    // the same state, which is not 2 here.
    TAlphaRequest request(Model, ActiveLayers);
    return request.opaque(ElementId) ? sAlphaOpaque : sAlphaFaded;
}
