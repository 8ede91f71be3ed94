// The Local Variables view: the locals of one call-stack frame of the
// current thread as an expandable name/value tree, read from the current
// debugger's locals service; a frame combo, Inspect, Watch,
// Evaluate/Modify, visualizers, copying and dragging an expression.  An
// inspector that answers later shows "evaluating" until its notice comes.
#pragma once

#include "workbenchextras/DbgLog.h"
#include "workbenchextras/Export.h"

#include "hostdebugkernel/ExternalViewers.h"
#include "hostdebugkernel/ToolsAPIDebug.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

namespace LocalVars {

// What the view shows instead of values while an inspection is pending, and
// in the frame combo while the process cannot be read.
WORKBENCHEXTRAS_EXPORT extern const QString sEvaluating;
WORKBENCHEXTRAS_EXPORT extern const QString sProcessNotAccessible;

// Reasons carried by the re-evaluate message.
enum TReEvalReason : int {
    rrInspectComplete = 0,
    rrRetry = 1,
    rrResetNode = 2,
    rrFailedRefresh = 3,
    rrRefreshComplete = 4,
    rrRestoreState = 5,
};

class TLocalsNotifier;

class WORKBENCHEXTRAS_EXPORT TLocalVarsWindow : public QWidget {
public:
    explicit TLocalVarsWindow(QWidget* Parent = nullptr);
    ~TLocalVarsWindow() override;

    static inline const QString DesktopSection = QStringLiteral("LocalVarsWindow");
    static constexpr int HelpContext = 1123;

    void FormShow();
    void FormHide();
    // Shows frame N (1 the innermost) unless the inspector shows it already.
    void SetFrameNum(std::int32_t Frame);
    void UpdateInspector(bool Reset, std::int32_t Frame);

    // The inspector's completion notices.
    void InspectComplete(IOTAExpressionInspector* Inspector);
    void RefreshComplete(IOTAExpressionInspector* Inspector);
    // The queued re-evaluate message.
    void CMReEvaluate(int Reason, std::uint64_t NodeId);

    void LocalsPopupMenuPopup();
    void InspectClick();
    void WatchClick();
    void EvaluateModifyClick();
    void CopyNameClick();
    void CopyValueClick();
    void cbContextDropDown();
    void cbContextChange(int Index);
    bool EditAction(TEditAction Action);
    TEditState GetEditState() const;

    // Whether the row's value can be inspected (null: the focused row).
    bool CanInspectNode(QTreeWidgetItem* Item) const;
    // The row's full expression (null: the focused row).
    QString GetFullExpression(QTreeWidgetItem* Item) const;
    // The visualizer image of a row (-1: none; 1 one viewer; 0 several).
    int ImageIndex(QTreeWidgetItem* Item);
    // Fills the visualizer pop-up for the row (entries open the viewer at
    // the left and bottom of the row's value cell); answers how many entries.
    int PopulateVisualizers(QTreeWidgetItem* Item, QMenu* Menu);
    // What a viewer is opened on for the row: full expression, value, type
    // name, index and parent inspector.
    TVisualizerData VisualizerData(QTreeWidgetItem* Item) const;
    // Whether a point of the tree's viewport lies on the row's visualizer image.
    bool OverVisualizerImage(QTreeWidgetItem* Item, const QPoint& Pos) const;
    // A left click on the row's image at viewport x: one viewer opens at
    // once, several are offered in VisualizerPopupMenu at x and the row's bottom.
    void VisualizerImageClick(QTreeWidgetItem* Item, int X);
    QMenu* VisualizerPopupMenu() const { return FImageVisualizerPopup; }

    IOTAExpressionInspector* Inspector() const { return FInspector.get(); }
    bool DeferredInsp() const { return FDeferredInsp; }
    bool Subscribed() const { return !FShowCookies.isEmpty(); }
    std::int32_t ShownFrame() const { return FShownFrame; }
    QTreeWidget* LocalsTreeView() const { return FTree; }
    QComboBox* Context() const { return FContext; }
    QMenu* LocalsPopupMenu() const { return FPopup; }
    QAction* Action(const char* Name) const;
    // The rows' texts as drawn (column 0 name, 1 value).
    QString NodeText(QTreeWidgetItem* Item, int Column);
    // Expands or collapses a row (as the user's click does).
    void SetExpanded(QTreeWidgetItem* Item, bool Expanded);
    // What a drag of the focused row carries: its full expression as text
    // (null without a focused row; the caller owns it).
    QMimeData* DragData() const;
    QTreeWidgetItem* FindRow(const QStringList& NamePath) const;
    QStringList NamePath(QTreeWidgetItem* Item) const;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TNode {
        IPtr<IOTAExpressionInspector> Inspector; // the member's own (may be null)
        int VisualizerCount = -1;
        QString Name;
        int Index = 0;
    };
    TNode* node(QTreeWidgetItem* Item) const;
    IOTAExpressionInspector* parentInspector(QTreeWidgetItem* Item) const;
    QTreeWidgetItem* addRow(QTreeWidgetItem* Parent, int Index);
    void initNode(QTreeWidgetItem* Item);
    void initChildren(QTreeWidgetItem* Item);
    void clearTree();
    // Drops a row and the rows below it from the node maps.
    void forgetRows(QTreeWidgetItem* Item);
    void releaseInspector();
    void repaintTree();
    void repaintItem(QTreeWidgetItem* Item);
    void updateCaption();
    void setDeferred(bool On);
    void postReEvaluate(int Reason, QTreeWidgetItem* Item = nullptr);
    void storeTreeState();
    void loadTreeState();
    bool single() const;
    QTreeWidgetItem* focused() const;

    QTreeWidget* FTree = nullptr;
    QComboBox* FContext = nullptr;
    QMenu* FPopup = nullptr;
    QMenu* FVisualizerPopup = nullptr;
    QMenu* FImageVisualizerPopup = nullptr;
    IPtr<IOTAExpressionInspector> FInspector;
    IPtr<IOTADebuggerLocalVariables> FDebugger;
    TLocalsNotifier* FNotifier = nullptr; // counted: held by FNotifierRef
    IPtr<IOTAInspectorNotifier> FNotifierRef;
    IPtr<IOTAExpressionInspector> FNotifiedInspector;
    bool FUpdateFrame = true;
    std::int32_t FNotifierIndex = -1;
    bool FDeferredInsp = false;
    std::int32_t FShownFrame = 0;
    QList<QStringList> FTreeState;
    QStringList FTreeStateTopNode;
    QMap<QTreeWidgetItem*, TNode> FNodes;
    QMap<std::uint64_t, QTreeWidgetItem*> FNodeIds;
    std::uint64_t FNextNodeId = 1;
    bool FFilling = false;
    QPoint FDragStart;
    QList<std::function<void()>> FShowCookies;
};

WORKBENCHEXTRAS_EXPORT void initialization();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace LocalVars
