// The stand-in drawing control (see CMakeLists.txt and GraphControlTest.h).
#include "graphcontrol/GraphControlTest.h"

#include "graphviewservice/VisualizationTLB.h"
#include "hostdesign/HelpAPI.h"
#include "hostdotnet/ManagedAddIns.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPointer>

namespace {

// Draws a graph, read through an ILBModel, into a Qt scene and keeps a record that tests can
// inspect. The control's own methods pass through call(), which logs them and decides by name
// whether they report failure. SetModel and Refresh then run draw(), which rebuilds both the scene
// and the lists behind DrawnNodes, DrawnNodeColours and DrawnLinks. The Fire methods work the
// other way: they hand a gesture to the model without logging it. KxManagedAddInStart offers one
// instance to the add-in site.
class TLBDrawing : public TStubIDispatch, public ILBDrawing, public ILBDrawingTest {
public:
    KX_INTERFACES(ILBDrawing, ILBDrawingTest)
    KX_STUB_IDISPATCH

    TLBDrawing() : FScene(new QGraphicsScene) {}
    ~TLBDrawing() override
    {
        // The view goes before the scene it shows. If a parent widget has already destroyed the
        // view, the QPointer is null and the delete does nothing; the scene has no parent and must
        // be deleted here.
        delete FView.data();
        delete FScene;
    }

    // ---- ILBDrawing
    HResult GetWindow(QWidget*& Window) override
    {
        if (!call(QStringLiteral("GetWindow"))) return E_FAIL;
        // Made on the first request, and again if the earlier view was destroyed. The scene is
        // separate, so a new view shows the current drawing.
        if (!FView) {
            FView = new QGraphicsView(FScene);
            FView->setObjectName(QStringLiteral("GraphControlView"));
        }
        Window = FView;
        return S_OK;
    }
    HResult Reserved2() override { return status(QStringLiteral("Reserved2")); }
    HResult SetModel(const IPtr<ILBModel>& Model) override
    {
        if (!call(QStringLiteral("SetModel(%1)").arg(Model ? QStringLiteral("model") : QStringLiteral("nil"))))
            return E_FAIL;
        FModel = Model;
        // The ids belonged to the former model. They are cleared before draw(), which asks for
        // colours by selection. A call made to fail leaves model, selection and drawing as they
        // were.
        FSelection.clear();
        draw();
        return S_OK;
    }
    HResult Refresh() override
    {
        if (!call(QStringLiteral("Refresh"))) return E_FAIL;
        draw();
        return S_OK;
    }
    HResult SelectElement(int Id) override
    {
        if (!call(QStringLiteral("SelectElement(%1)").arg(Id))) return E_FAIL;
        // Replaces the selection but does not redraw, so box colours and DrawnNodeColours change
        // only with the next draw().
        FSelection = {Id};
        return S_OK;
    }
    HResult AddToSelection(int Id) override
    {
        if (!call(QStringLiteral("AddToSelection(%1)").arg(Id))) return E_FAIL;
        if (!FSelection.contains(Id)) FSelection << Id;
        return S_OK;
    }
    HResult GetSelectedCount(int& Count) override
    {
        // Written before the status is decided, so Count is set even when the call is made to
        // fail; GetWindow, by contrast, leaves its result untouched then.
        Count = int(FSelection.size());
        return status(QStringLiteral("GetSelectedCount"));
    }
    HResult GetSelectedElement(int Index, int& Id) override
    {
        // An index outside the selection gives -1, and the status stays S_OK unless the call was
        // made to fail.
        Id = FSelection.value(Index, -1);
        return status(QStringLiteral("GetSelectedElement(%1)").arg(Index));
    }
    HResult Reserved9() override { return status(QStringLiteral("Reserved9")); }
    HResult Rearrange() override { return status(QStringLiteral("Rearrange")); }
    HResult ZoomIn() override { return scaled(QStringLiteral("ZoomIn"), 1.25); }
    // 0.8 is the inverse of 1.25, so one ZoomIn followed by one ZoomOut returns to the same scale.
    HResult ZoomOut() override { return scaled(QStringLiteral("ZoomOut"), 0.8); }
    HResult ActualSize() override
    {
        if (FView) FView->resetTransform();
        return status(QStringLiteral("ActualSize"));
    }
    HResult FitInWindow() override
    {
        if (FView) FView->fitInView(FScene->itemsBoundingRect(), Qt::KeepAspectRatio);
        return status(QStringLiteral("FitInWindow"));
    }
    HResult InitNewLink(int SrcId, int& Result) override
    {
        Result = 0;
        return status(QStringLiteral("InitNewLink(%1)").arg(SrcId));
    }
    HResult Reserved16() override { return status(QStringLiteral("Reserved16")); }
    HResult ShowElement(int Id) override { return status(QStringLiteral("ShowElement(%1)").arg(Id)); }
    HResult HideElement(int Id) override { return status(QStringLiteral("HideElement(%1)").arg(Id)); }
    HResult Reserved19() override { return status(QStringLiteral("Reserved19")); }
    HResult Reserved20() override { return status(QStringLiteral("Reserved20")); }
    HResult ScrollToElement(int Id, int Second) override
    {
        return status(QStringLiteral("ScrollToElement(%1,%2)").arg(Id).arg(Second));
    }
    HResult Reserved22() override { return status(QStringLiteral("Reserved22")); }

    // ---- ILBDrawingTest
    QStringList Calls() override { return FCalls; }
    void ClearCalls() override { FCalls.clear(); }
    void FailCall(const QString& Name) override { FFailing << Name; }
    QStringList DrawnNodes() override { return FNodes; }
    QList<quint32> DrawnNodeColours() override { return FColours; }
    QList<QPair<int, int>> DrawnLinks() override { return FLinks; }
    QList<int> Selection() override { return FSelection; }
    bool HasModel() override { return bool(FModel); }
    void FireSelectionChanged(const QList<int>& Ids) override
    {
        // Set before the model is told, so a model that asks for the selection from within
        // selectionChanged() gets the new ids.
        FSelection = Ids;
        if (FModel) FModel->selectionChanged();
    }
    QString FireMenuRequest(const QString& Context, int Kind) override
    {
        // Stays empty without a model; the other gestures that return a value give 0 in that case.
        QString xml;
        if (FModel) FModel->buildMenu(Context, Kind, xml);
        return xml;
    }
    void FireAction(int ActionId) override
    {
        if (FModel) FModel->executeAction(ActionId);
    }
    int FireCanApplyAction(int Action, int LinkId, int SourceId, int DestId) override
    {
        int r = 0;
        if (FModel) FModel->canApplyAction(Action, LinkId, SourceId, DestId, r);
        return r;
    }
    void FireAddLink(int SourceId, int DestId) override
    {
        if (FModel) FModel->addLink(0, SourceId, DestId);
    }
    void FireRerouteLink(int LinkId, int SourceId, int DestId) override
    {
        if (FModel) FModel->reroutLink(LinkId, SourceId, DestId);
    }
    void FireFooterClick(int Id) override
    {
        if (FModel) FModel->footerClicked(Id);
    }
    int FireKeyPress(int Key, int Flag1, int Flag2) override
    {
        int handled = 0;
        if (FModel) FModel->keyPressed(Key, Flag1, Flag2, 0, handled);
        return handled;
    }

private:
    // Records the call; false when the tests made it fail.
    bool call(const QString& Text)
    {
        // Recorded before the failure test, so Calls() also lists the calls that failed.
        FCalls << Text;
        // Compares only the part before the parenthesis: "SelectElement(5)" fails once
        // FailCall("SelectElement") was given. Nothing takes a name out of FFailing, so all later
        // calls of that name fail too, also after ClearCalls().
        return !FFailing.contains(Text.section(QLatin1Char('('), 0, 0));
    }
    HResult status(const QString& Text) { return call(Text) ? S_OK : E_FAIL; }
    HResult scaled(const QString& Text, qreal Factor)
    {
        // Scales before the status is decided, so the view changes even when the call is made to
        // fail.
        if (FView) FView->scale(Factor, Factor);
        return status(Text);
    }

    // Reads the graph through the model and draws it: a box per node (its
    // sub-nodes listed inside), a line per link between the ends drawn.
    void draw()
    {
        FScene->clear();
        FNodes.clear();
        FColours.clear();
        FLinks.clear();
        // Comes after the clearing, so that taking the model away leaves an empty scene and empty
        // lists.
        if (!FModel) return;
        // The status of the model's getters is not checked here; this and the locals below are
        // preset so that a getter that writes nothing leaves a defined value.
        int nodes = 0;
        FModel->getNodeCount(nodes);
        // Maps the ids of nodes and sub-nodes to the points where links end.
        QHash<int, QPointF> centre;
        for (int i = 0; i < nodes; ++i) {
            int id = -1;
            FModel->getNode(i, id);
            QString name;
            FModel->getProperty(id, QStringLiteral("Name"), name);
            quint32 back = 0, fore = 0;
            FModel->getBackground(id, FSelection.contains(id) ? 1 : 0, back);
            FModel->getForeground(id, FSelection.contains(id) ? 1 : 0, fore);
            // Four boxes per row: node 5 is in column 1 of row 1, at (160, 100). The integer
            // division must come before the product with 100.0, or the rows would not line up.
            const QRectF box(i % 4 * 160.0, i / 4 * 100.0, 140.0, 60.0);
            auto* rect = FScene->addRect(box, QPen(QColor::fromRgba(fore)), QBrush(QColor::fromRgba(back)));
            auto* text = FScene->addSimpleText(name);
            text->setBrush(QColor::fromRgba(fore));
            text->setPos(box.topLeft() + QPointF(4, 4));
            int subs = 0;
            FModel->getSubNodeCount(id, subs);
            for (int s = 0; s < subs; ++s) {
                int sub = -1;
                QString subName;
                FModel->getSubNode(id, s, sub);
                FModel->getProperty(sub, QStringLiteral("Name"), subName);
                auto* line = FScene->addSimpleText(subName);
                // Names are 12 units apart below the title; the third one (s = 2) starts 44 below
                // the top of the box.
                line->setPos(box.topLeft() + QPointF(8, 20 + 12 * s));
                // A sub-node shares the centre of its box, so a link to it is drawn to the node
                // that holds it.
                centre.insert(sub, box.center());
            }
            Q_UNUSED(rect);
            centre.insert(id, box.center());
            // Names and colours are appended together, so equal indexes in DrawnNodes and
            // DrawnNodeColours mean the same node. Sub-nodes are in neither list.
            FNodes << name;
            FColours << back;
        }
        int links = 0;
        FModel->getLinkCount(links);
        // Links follow the nodes because their ends are looked up in the finished map.
        for (int i = 0; i < links; ++i) {
            int id = -1, from = -1, to = -1;
            FModel->getLink(i, id);
            FModel->getLinkSource(id, from);
            FModel->getLinkDest(id, to);
            // Listed even if an end was not drawn; only the line needs both ends in the map.
            FLinks.append({from, to});
            if (centre.contains(from) && centre.contains(to)) FScene->addLine(QLineF(centre[from], centre[to]));
        }
    }

    IPtr<ILBModel> FModel;
    QGraphicsScene* FScene;
    // The widget is handed out by GetWindow and may be destroyed by a parent it was given, hence a
    // pointer that turns null.
    QPointer<QGraphicsView> FView;
    QStringList FCalls, FFailing, FNodes;
    QList<quint32> FColours;
    QList<QPair<int, int>> FLinks;
    QList<int> FSelection;
};

} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    // The cast picks one base, since the class reaches IInterface through both ILBDrawing and
    // ILBDrawingTest and a direct conversion would be ambiguous.
    Site->AddService(IPtr<IInterface>(static_cast<ILBDrawing*>(new TLBDrawing)), QStringLiteral("TLBDrawing"));
}
