// The "Templates" tool window (unit TemplateViewForm): a tree of every code
// template by language over the host's virtual tree, kept in step with the
// template service through its change notifications, with the commands
// New, Remove, Edit, Execute and the language filter.
//
// Node data: a template node holds its template's index plus 1; a language
// node minus its place in LanguageArray plus 1 (-1 the first).  Node data
// 0 or less is never a template.
#pragma once

#include "snippetmanager/CodeTemplateAPI.h"
#include "snippetmanager/Export.h"

#include "hostcontrols/VirtualTrees.h"
#include "hostdesign/DesktopForms.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QTreeView>

#include <array>
#include <functional>

class QToolBar;
class QTreeView;
class TMemIniFile;

namespace TemplateViewForm {

inline const QString sTemplateViewSection = QStringLiteral("TemplateView");
inline const QString sTemplatesCaption = QStringLiteral("Templates");
inline const QString sConfirmDelete = QStringLiteral("Permanently delete template '%s.%s'?");
// The host's resource strings of an object's name, language and description.
inline const QString sObjectName = QStringLiteral("Name");
inline const QString sObjectLanguage = QStringLiteral("Language");
inline const QString sObjectDescription = QStringLiteral("Description");

// What a template tree's view shows: the visible nodes, in the order a
// comparison of two nodes in a column gives (negative: the first first).
class SNIPPETMANAGER_EXPORT TTemplateSortModel : public QSortFilterProxyModel {
public:
    using TCompare = std::function<int(PVirtualNode A, PVirtualNode B, int Column)>;
    TTemplateSortModel(TCompare Compare, QObject* Parent);

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override;
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;

private:
    TCompare FCompare;
};

// The sort column of a template tree's header and its direction.  A
// header click sorts by that column ascending, the sorted column again
// flips the direction, and a click outside the columns clears the sort
// column (-1).
struct SNIPPETMANAGER_EXPORT THeaderSort {
    int Column = 0;
    Qt::SortOrder Direction = Qt::AscendingOrder;
    void Click(int Clicked, int ColumnCount);
    // Applies the order to a view over the sort model.
    void Apply(TTemplateSortModel* Model, QTreeView* View) const;
};

class SNIPPETMANAGER_EXPORT TTemplateView : public TDockableToolbarForm {
public:
    explicit TTemplateView(TComponent* Owner);
    ~TTemplateView() override;

    static constexpr int HelpContextId = 5901;

    // The service's change notification: 0 added, 1 removed, 2 reloaded.
    void ChangeNotification(TOTATemplateNotificationType Kind, const IPtr<IOTACodeTemplate>& Template);
    // The notifier object the service holds (it forwards to the window
    // while the window lives).
    IPtr<IOTATemplateChangeNotifier> Notifier() const { return FNotifier; }
    // With ForceHide every language node is hidden; else the language filter runs.
    void Filter(bool ForceHide);
    void RemoveEditorHook();
    void SaveWindowState(TMemIniFile& Desktop, bool IsProject) override;
    void LoadWindowState(TMemIniFile& Desktop) override;
    // The window's edit state: always empty.
    int GetEditState() const { return 0; }
    // Show: the filter, then the first language node focused when none is.
    void FormShow();

    // ---- the tree ----
    TBaseVirtualTree* CodeList() const { return FTree; }
    // The tree's view: null once the main window that showed it is gone.
    QTreeView* CodeView() const { return FView.data(); }
    TTemplateSortModel* SortModel() const { return FSortModel; }
    int NodeValue(PVirtualNode Node) const;
    // The node of the language (made when missing).
    PVirtualNode GetLanguageNode(const QString& Language);
    // The node that carries the template's value under its language; null.
    PVirtualNode FindTemplateNode(const IPtr<IOTACodeTemplate>& Template);
    QString CellText(PVirtualNode Node, int Column) const;
    // The sort order of two nodes of one level: negative, 0 or positive.
    int CompareNodes(PVirtualNode A, PVirtualNode B, int Column) const;
    // A header click: the column ascending, or the sorted column flipped;
    // -1 (outside the columns) clears the sort column.
    void HeaderClick(int Column);
    int SortColumn() const { return FSort.Column; }
    Qt::SortOrder SortDirection() const { return FSort.Direction; }
    // The template node the user stands on (the focused node), or null.
    PVirtualNode FocusedTemplateNode() const;
    // Applies the tree's visibility and sort to its view.
    void RefreshTree();

    // ---- commands ----
    TAction* NewTemplateCmd;
    TAction* RemoveTemplateCmd;
    TAction* EditTemplateCmd;
    TAction* PersonalityFilterCmd;
    TAction* InsertCodeCmd;
    TPopupMenu* PopupMenu;
    void EditorViewChanged(int ViewIndex);
    // Runs each action's update handler.
    void UpdateActions();

    // ---- fields of the Part ----
    std::array<int, 2> TemplateColumnWidths{60, 185};
    QList<PVirtualNode> LanguageNodeArray;
    QStringList LanguageArray;
    QList<PVirtualNode> LanguageTopNodeArray;
    QList<PVirtualNode> LanguageFocusedNodeArray;
    QString FCurEdOpts;
    bool FValidView = true;
    int TopPanelHeight = 130;

private:
    void InitDialog();
    void PersonalityFilter();
    int TemplateValue(const IPtr<IOTACodeTemplate>& Template) const;
    IPtr<IOTACodeTemplate> TemplateOf(PVirtualNode Node) const;
    TAction* makeAction(const QString& Name, const QString& Caption, const QString& Hint, int Image,
                        TNotifyEvent Execute, TNotifyEvent Update);
    void NewTemplateExecute();
    void RemoveTemplateExecute();
    void EditTemplateExecute();
    void InsertCodeExecute();

    TBaseVirtualTree* FTree = nullptr;
    TTemplateSortModel* FSortModel = nullptr;
    QPointer<QTreeView> FView;
    QPointer<QToolBar> FToolBar;
    TActionList* FActions = nullptr;
    IPtr<IOTATemplateChangeNotifier> FNotifier;
    int FViewsChangedCookie = 0;
    THeaderSort FSort;
};

// The value the service's list gives a template: its position found from
// the end plus 1, or -1 when it is not there.
SNIPPETMANAGER_EXPORT int TemplateNodeValue(const IPtr<IOTACodeTemplateServices>& Services,
                                            const IPtr<IOTACodeTemplate>& Template);

} // namespace TemplateViewForm
