// The Debug Inspector window: a header with the inspected expression, its
// type and address, the Data, Methods and Properties tabs whose rows are
// read from the host kernel's inspector only when they scroll into view, a
// status bar, and the local menu of inspection commands.  Also the rows the
// lists show, the fetchers that read one row (waiting for deferred kernel
// answers), and the unit's operations that open inspectors.
#pragma once

#include "debuggerextras/DbkInspector.h"
#include "debuggerextras/Export.h"
#include "hostcontrols/InspListBox.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QComboBox;
class QTabBar;
class QStackedWidget;
class QStatusBar;
class QMenu;
class QAction;

// One row's editor: texts, kernel flags and row state.
class DEBUGGEREXTRAS_EXPORT TIntProperty {
public:
    std::function<void(TIntProperty*)> FEditEvent;
    std::function<void(TIntProperty*)> FViewVisualizerEvent;
    QString FName, FFullName, FType, FValue;
    DbkProcAddr_t FAddr;
    std::int32_t FFlag = 0;  // 0 changeable, 1 inspectable, 11 getter property
    std::int32_t FSFlag = 0; // 0x10 query button shown, 0x20 query button down
    std::int32_t FVisualizerCount = 0;

    bool ReadOnly() const { return true; }
    bool HasDialogButton() const { return FFlag & 1; }
    QString GetValue() const { return FValue; }
    void SetValue(const QString& Value) { FValue = Value; }
    void Edit()
    {
        if (FEditEvent) FEditEvent(this);
    }
    void ViewVisualizer()
    {
        if (FViewVisualizerEvent) FViewVisualizerEvent(this);
    }
};

// A row of the lists; owns its editor.
class DEBUGGEREXTRAS_EXPORT TInspectProperty final : public TInspRow {
public:
    TIntProperty Editor;
    QString RowName() const override { return Editor.FName; }
    QString RowValue() const override { return Editor.GetValue(); }
    bool RowHasEllipsis() const override { return Editor.HasDialogButton(); }
    bool RowHasQuery() const override { return Editor.FSFlag & 0x10; }
    bool RowQueryDown() const override { return Editor.FSFlag & 0x20; }
    int RowGlyph() const override { return Editor.FVisualizerCount == 1 ? 1 : Editor.FVisualizerCount > 1 ? 2 : 0; }
    // A left-button release at Point hits the glyph drawn 2 pixels right of
    // the item rectangle (a glyph of GlyphSize); a hit runs the visualizer.
    bool MouseUp(const QRect& Item, const QPoint& Point, const QSize& GlyphSize, bool InNameColumn);
};
using TInspectPropertyPtr = std::shared_ptr<TInspectProperty>;

// What one fetch read.
struct TFetchedRow {
    QString Name, Type, Value, FullName;
    DbkProcAddr_t Address;
    std::uint32_t Flags = 0;
    std::int32_t VisualizerCount = 0;
};

// The kernel display word of the window's options.
DEBUGGEREXTRAS_EXPORT std::uint32_t KernelDisplayWord(bool ShowInherited, bool ShowGetterProps, bool FullyQualified,
                                                      bool AlphaSorted);
// The type-cast format of an evaluator type (empty: no type cast).
DEBUGGEREXTRAS_EXPORT QString TypeCastFormat(std::int32_t EvaluatorType);

class DEBUGGEREXTRAS_EXPORT TDebugInspector : public QWidget {
public:
    enum TCommand {
        cmRange,
        cmChange,
        cmShowInherited,
        cmQualifiedNames,
        cmSortBy,
        cmDynamicProperties,
        cmInspect,
        cmDescend,
        cmWatch,
        cmEvaluate,
        cmVisualizers,
        cmNewExpression,
        cmTypeCast,
        cmBind,
        cmCommandCount
    };
    struct TCommandState {
        bool Visible = true;
        bool Enabled = false;
    };

    explicit TDebugInspector(QWidget* Parent = nullptr);
    ~TDebugInspector() override;

    // --- the row layer ---
    IDbkInspect* GetDbkInspector() const;
    bool IsBlankOrBad() const;
    void GetProperties(const TInspListBox::TRowProc& Proc);
    TInspectPropertyPtr GetItemProperty(std::int32_t Index);
    void SetDefaultItem(std::int32_t Start, std::int32_t Finish, const TInspListBox::TRowProc& Proc);
    bool ReplaceItem(TInspectProperty& Item, std::int32_t Index);
    bool ReplaceItemForce(TInspectProperty& Item, std::int32_t Index);
    void SetNewItemData(TInspectProperty& Item, std::int32_t Index, std::int32_t Flag, std::int32_t VisualizerCount,
                        const QString& Value, const QString& TypeName, const QString& FullName, const QString& Title);
    bool UpdatePropItemData(std::int32_t Index, TInspectProperty& Item);
    void PropListUpdateDirtyData();
    void MarkDirty();
    // Waits for the completion of a deferred request of the window's
    // inspector (API 5); Reinspect sets the data up again from the
    // inspector the completion carries.
    bool DeferDebugResult(DbkResult Answer, bool Reinspect);

    // --- the window ---
    bool SetData(IDbkInspect* KernelInspector, IOTAExpressionInspector* ExpressionInspector, bool ResetData,
                 const QString& Name);
    void SetPosition(QPoint Point, bool RelativeToEditPos);
    void UpdateCaption();
    void UpdateInstanceLabel();
    void RefreshInstanceList();
    void UpdateInstanceList(const QString& Text);
    void SetTabVisible(std::int32_t Category, bool Visible);
    bool GetTabVisible(std::int32_t Category) const;
    void SelectCategory(std::int32_t Category);
    void EnableControls(bool Enable);
    void DeleteDBKInspect();
    void SaveWindowState(QMap<QString, QString>& Desktop) const;
    void LoadWindowState(const QMap<QString, QString>& Desktop);
    QString CopyText() const;
    void Activate();
    // Lays a window out before it is first shown: its lists then know how
    // many rows they show.
    void LayOutHidden();

    // The local menu: what each command shows, and running it.
    TCommandState CommandState(TCommand Command);
    void RunCommand(TCommand Command, std::int32_t Option = 0);
    QMenu* LocalPopupMenu();
    // Handling of the update messages after the debuggee stopped again.
    void HandleUpdate();
    // The external viewers of the selected row's type in Menu (emptied
    // first), each opening its viewer on the row; answers how many.  A
    // window holding only a kernel inspector wraps it into an expression
    // inspector first.  At gets the screen point the viewers are offered
    // at: the name column's edge just below the row.
    int PopulateVisualizers(QMenu* Menu, QPoint* At = nullptr);
    // The popup of a click on a row's visualizer glyph.
    QMenu* VisualizerPopupMenu();
    // The debugger options changed: the stay-on-top option applies, then
    // the active list is rebuilt once the evaluator is free.
    void OptionsChanged();
    bool StayOnTop() const { return FStayOnTop; }

    // State the commands and tests read.
    TInspListBox* ActivePropList() const { return FActivePropList; }
    TInspListBox* PropList(std::int32_t Category) const { return FLists[static_cast<std::size_t>(Category)]; }
    std::int32_t Category() const { return FCategory; }
    QString InstanceLabelText() const;
    QString StatusText() const;
    const QStringList& History() const { return FHistory; }
    bool Locked() const { return FLocked; }
    bool LockedBecauseRunning() const { return FLockedBecauseRunning; }
    bool Bound() const { return FBound; }
    void SetBound(bool Value) { FBound = Value; }
    bool PageSized() const { return FPageSized; }
    IOTAExpressionInspector* ExpressionInspector() const { return FExpressionInspector.get(); }
    Debug::TThread* Thread() const { return FThread.Get(); }
    QPoint MousePos() const { return FMousePos; }
    void SetMousePos(QPoint Point) { FMousePos = Point; }
    bool ShowInherited() const { return FShowInherited; }
    bool AlphaSorted() const { return FAlphaSorted; }
    bool FullyQualifiedNames() const { return FShowFullyQualifiedNames; }

    // Inspects a member (the active list's selected row) in a new window or here.
    TDebugInspector* InspectMember(bool NewWindow);

    // The open inspector windows, the top one (the one activated last) first.
    static const QList<TDebugInspector*>& Inspectors();
    static TDebugInspector* GetTopInspector();
    static void SetTopInspector(TDebugInspector* Inspector);

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend struct TDebugInspectorPrivate;
    bool fetchRow(std::int32_t Index, TFetchedRow& Row);
    void setKernelOptions(bool ShowInherited, bool ShowGetterProps, bool FullyQualified, bool AlphaSorted);
    void rebuildActive();
    void displayOption(TCommand Command, std::int32_t Option);
    void rangeCommand();
    void changeCommand();
    void typeCastCommand();
    void newExpressionCommand();
    void bindCommand();
    void inspectText(const QString& Text);
    bool stopped() const;
    std::uint32_t kernelFlags() const;
    std::uint32_t selectedRowFlag() const;
    TInspectProperty* selectedRow() const;
    void subscribe();
    void unsubscribe();
    // While the inspected process's evaluator is busy: its pending kernel
    // events are processed and Again is queued to run later (true).
    bool requeueWhileBusy(void (TDebugInspector::*Again)());
    void rebuildAfterOptions();
    void applyStayOnTop(bool OnTop);
    void visualizerGlyph();

    // Controls.
    QLineEdit* FInstanceLabel = nullptr;
    QComboBox* FInstanceList = nullptr;
    QTabBar* FTabs = nullptr;
    QStackedWidget* FStack = nullptr;
    QStatusBar* FStatusBar = nullptr;
    QMenu* FMenu = nullptr;
    QMenu* FVisualizerPopup = nullptr;
    bool FStayOnTop = false;
    std::array<TInspListBox*, 3> FLists{};
    std::array<bool, 3> FListBuilt{false, false, false};
    std::array<bool, 3> FListChanged{false, false, false};
    std::array<bool, 3> FTabShown{false, false, false};

    TInspListBox* FActivePropList = nullptr;
    std::int32_t FCategory = 0;
    IPtr<IDbkInspect> FDbkInspect;
    IPtr<IOTAExpressionInspector> FExpressionInspector;
    QString FInstanceName, FInstanceType, FInstanceAddr;
    bool FIsPointer = false;
    std::int32_t FPointerRange = 0;
    bool FPageSized = false;
    QPoint FMousePos;
    bool FLocked = false;
    bool FLockedBecauseRunning = false;
    bool FCompleted = false;
    bool FShowInherited = true;
    bool FShowGetterProps = false;
    bool FShowFullyQualifiedNames = false;
    bool FAlphaSorted = false;
    TThreadRef FThread;
    std::int32_t FEvalType = -1;
    TDebugger* FDebugger = nullptr;
    bool FBound = false;
    bool FWantToClose = false;
    bool FClosing = false;
    QStringList FHistory;
    std::vector<std::pair<int, int>> FSubscriptions; // (event, cookie)
};

// Opens inspectors (Inspector null: a new window).  Answers the window
// that shows the result (null when nothing was shown).
DEBUGGEREXTRAS_EXPORT TDebugInspector* Inspect(const QString& Expression, TDebugInspector* Inspector,
                                               const DbkCodePos_t& CodePos, bool PositionRelativeToEditPos);
DEBUGGEREXTRAS_EXPORT TDebugInspector* ShowInspector(TDebugInspector* Inspector, QPoint Point);
DEBUGGEREXTRAS_EXPORT TDebugInspector* CreateDebugInspector(IDbkInspect* KernelInspector,
                                                            IOTAExpressionInspector* ExpressionInspector,
                                                            TDebugInspector* Inspector, const QString& Name,
                                                            bool PositionRelativeToEditPos, std::int32_t SelectIndex,
                                                            QPoint Point);

// The host's expression dialogs (through the dialog service): false when cancelled.
DEBUGGEREXTRAS_EXPORT bool InspectDialog(QPoint Point, QString& Expression);
DEBUGGEREXTRAS_EXPORT bool ChangeDialog(QPoint Point, const QString& Name, QString& Value);
DEBUGGEREXTRAS_EXPORT bool TypeCastDialog(QPoint Point, const QString& Expression, QString& TypeName);
// The Range dialog: false when cancelled or a value is no number in range.
DEBUGGEREXTRAS_EXPORT bool RangeDialog(QPoint Point, std::int32_t& Start, std::int32_t& Count);
