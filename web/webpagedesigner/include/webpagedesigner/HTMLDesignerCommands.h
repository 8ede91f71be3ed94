// The design commands: the one hidden toolbar form that owns every command
// of the page designer.  Its command updater points at the browser of the
// active designer frame (none while no designer is active, and then the
// browser-bound actions disable).  It carries the format, insert, table,
// alignment and view actions, the three tool bars "HTML Design", "HTML
// Format" and "HTML Table" with the font-size, font-name and block-format
// combos, the "&Format", "Table" and "Insert" menus the Design view merges
// into the host's main menu while it shows, the grid and glyph settings,
// the element dialogs, the selection and caret timers, and Format Document.
//
//     HTMLDesignerCommands()->AttachBrowser(frame->GetWebBrowserEx1());
//     HTMLDesignerCommands()->Action("WebBrowserBold1")->Execute();
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorIntf.h"
#include "hostdesign/IDEToolbarForm.h"
#include "loom/Actions.h"
#include "loom/Fonts.h"
#include "loom/Menus.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TWebBrowserEx;
class THTMLElement;
class TWebBrowserCommandUpdater;
class THTMLEditHost;
class THTMLTableDesigner;
class THTMLDragDropDesigner;
class THTMLRegionDesigner;
class TSelectionDesigner;
class TBehaviorWrapper;
class TElementBehavior;
class TCustomBodyGridBehavior;
class TGlyphTable;
class TWebColorDlg;
class TBaseHTMLTagDialog;

// The combo actions: no behaviour of their own; their class says which
// combo a tool bar item becomes.
class WEBPAGEDESIGNER_EXPORT TFontSizeAction : public TAction {
public:
    using TAction::TAction;
};
class WEBPAGEDESIGNER_EXPORT TFontNameAction : public TAction {
public:
    using TAction::TAction;
};
class WEBPAGEDESIGNER_EXPORT TBlockFormatsAction : public TAction {
public:
    using TAction::TAction;
};

// What the inspector is handed: the selection manager of the design
// surface hands the inspector the bridge's selection (THTMLSelection,
// HTMLPropInsp.h).
struct IHTMLSelectionManager : IInterface {
    KX_INTERFACE(IHTMLSelectionManager, IInterface, "{D0E8F524-1779-40F6-B8B1-4DDC10235277}");
    virtual bool GetAllowUpdates() = 0;
    virtual void SetAllowUpdates(bool Value) = 0;
    virtual void UpdatePropertyInspector() = 0;
    virtual void ClearPropertyInspector() = 0;
};

class WEBPAGEDESIGNER_EXPORT THTMLDesignerCommands : public TIDEToolbarForm {
public:
    explicit THTMLDesignerCommands(TComponent* AOwner = nullptr);
    ~THTMLDesignerCommands() override;

    // The browser the command updater drives (null when detached); a change
    // runs the browser-change steps.
    TWebBrowserEx* WebBrowser() const;
    void AttachBrowser(TWebBrowserEx* Browser);
    void DetachBrowser();
    TWebBrowserCommandUpdater* CommandUpdater() const { return FCommandUpdater; }
    THTMLEditHost* HTMLEditHost() const { return FEditHost; }
    THTMLTableDesigner* HTMLTableDesigner() const { return FTableDesigner; }
    TSelectionDesigner* SelectionDesigner() const { return FSelectionDesigner; }
    THTMLDragDropDesigner* DragDropDesigner() const { return FDragDropDesigner; }
    THTMLRegionDesigner* RegionDesigner() const { return FRegionDesigner; }
    TGlyphTable* GlyphTable() const { return FGlyphTable.get(); }

    // The commands' actions by component name ("WebBrowserBold1", ...).
    TActionList* Actions() const { return ActionList(); }
    TAction* Action(const QString& Name) const { return ActionList()->FindAction(Name); }
    // The items the Design view moves into the host's "ViewsMenu".
    TMenuItem* ViewMenuItems() const { return FViewMenuItems; }
    TAction* SelectAllControlsAction() const { return Action(QStringLiteral("WebBrowserSelectAllControls1")); }
    // The main menu merged into the host's while the Design view shows.
    TMainMenu* MainMenu1() const { return FMainMenu; }
    TMenuItem* FormatDocumentMenuItem() const { return FFormatDocumentMenuItem; }
    // While the Design view shows: the menus merged into the host's main
    // menu (after its "ViewsMenu") and the tool bars shown; afterwards the
    // menus go back into MainMenu1 and the bars hide.
    void ShowInHost(bool On);
    bool ShownInHost() const { return !FMergedMenus.isEmpty(); }
    // The three tool bars (the host's instances once handed over).
    TToolBar* HTMLDesignToolBar() const { return FDesignBar.data(); }
    TToolBar* HTMLFormatToolBar() const { return FFormatBar.data(); }
    TToolBar* HTMLTableToolBar() const { return FTableBar.data(); }
    TComboBoxEx* FontSizeCombo() const { return FFontSizeCombo.data(); }
    TComboBoxEx* FontNameCombo() const { return FFontNameCombo.data(); }
    TComboBoxEx* BlockFmtsCombo() const { return FBlockFmtsCombo.data(); }
    // The designer frame fills the combos from the selection; while it does,
    // a selection in them sends nothing.
    void SetCombosRefreshing(bool Value) { FCombosRefreshing = Value; }
    TWebColorDlg* WebColorDlg1() const { return FColorDlg.get(); }
    // The first image of the designer's images in the host's image list.
    int ImageOffset() const { return FImageOffset; }

    // Toolbar form overrides.
    bool CanAddAction(TAction* Action) override;
    void CreateButton(TComponent* Owner, TComponent*& Control, TAction* Action) override;
    TComponent* CreateToolbarControl(TToolBar* ToolBar, TComponent* Control) override;
    void ToolbarLoaded(TToolBar* ToolBar) override;
    void BeforeSave(TToolBar* ToolBar) override;
    void AfterSave(TToolBar* ToolBar) override;
    void Setup() override;
    int ComboDataCount() const { return int(FComboData.size()); }

    // Grid and glyphs.
    void ShowGrid(bool AShow);
    void ShowGlyphs(TWebBrowserEx* Browser);
    void HTMLShowGlyphsActionExecute();
    TCustomBodyGridBehavior* GridBehavior() const;
    // The grid on Browser's body (the commands' browser or another), its
    // design message from Handler.
    using TDesignMessageHandler =
        std::function<void(TCustomBodyGridBehavior*, QString& Text, bool& DoDefault, int& Style, TColor& Color)>;
    void ShowGrid(TWebBrowserEx* Browser, const TDesignMessageHandler& Handler);
    void DisplayFocusRect(THTMLElement* Element);
    void HideFocusRect();
    void DisplayEditFocusRect(THTMLElement* Element);
    void HideEditFocusRect();
    TElementBehavior* EditFocusBehavior() const { return FEditFocusBehavior; }
    TElementBehavior* FocusBehavior() const { return FFocusBehavior; }

    // The element dialogs: create (null) or edit an element.
    void ExecuteInsertTableDialog(THTMLElement* Element);
    void ExecuteInsertImageDialog(THTMLElement* Element);
    void ExecuteInsertInputDialog(THTMLElement* Element);

    // Timers of the inspector hand-over (175 ms, restarted by each change).
    void StartSelectionTimer();
    void StopSelectionTimer();
    QTimer* SelectionTimer() const { return FSelectionTimer; }
    QTimer* CaretPosChangeTimer() const { return FCaretTimer; }
    // FromInspector: the inspector wrote a value; its rows are not rebuilt.
    void SelectionTimerTimer(bool FromInspector = false);
    // The caret of the markup editor moved (an edit view is the sender).
    void EditorCaretPosChange(const IPtr<IOTAEditView>& Sender);
    void CaretPosChangeTimerTimer();
    // The host's module-modified event: typing in the markup editor (the
    // top edit view's control has the focus) hands the caret's tag to the
    // inspector again once the caret timer runs out.
    void ModuleChanged(const QString& ModuleName);
    void SwitchViews(const IPtr<IOTAEditView>& Sender);
    bool ShowingHTMLEditView() const { return FShowingHTMLEditView; }
    IPtr<IHTMLSelectionManager> HTMLSelectionManager();
    // Whether a selection manager is set (HTMLSelectionManager makes one).
    bool HasHTMLSelectionManager() const { return bool(FSelectionManager); }
    void SetHTMLSelectionManager(const IPtr<IHTMLSelectionManager>& Value) { FSelectionManager = Value; }

    // Format Document, the write to the editor, Show Markup, the palette.
    void EditFormatDocumentExecute();
    void WriteHTMLToEditor(int Pos, const QString& Text);
    void ShowMarkupEditorExecute();
    void UpdateHTMLPalette();
    void SelectDocument();
    bool AllowTagEditing() const { return FAllowTagEditing; }
    // A tag editor's text waits to be applied.
    bool TagEditorUpdateNeeded() const { return FTagEditorUpdateNeeded; }
    void SetTagEditorUpdateNeeded(bool Value) { FTagEditorUpdateNeeded = Value; }
    void SetAllowTagEditing(bool Value);
    // The element at the designer's selection or caret (null without a
    // complete document).
    THTMLElement* GetCurrentElement() const;

    // The combos' commands (font size 19, font name 18, block format 2234).
    void ComboSelect(TComboBoxEx* Box, int CmdID);
    void ComboEnter(TComboBoxEx* Box);
    void FontNameComboDropDown(TComboBoxEx* Box);
    void FontNameComboChange(TComboBoxEx* Box);

private:
    void createActions();
    void createToolBars();
    void createMenus();
    void createComponents();
    TComboBoxEx* makeCombo(TComponent* Owner, TAction* Action);
    void browserChanged();
    void colorCommand(int Command);
    void comboActionUpdate(TAction* Action);
    void insertRuleUpdate(TAction* Action);
    void gridRuleUpdate(TAction* Action);
    void elementCreated(const QString& Tag, THTMLElement* Element);
    void runElementDialog(TBaseHTMLTagDialog* Dialog, THTMLElement* Element, const QString& Tag, bool DocumentPath);

    TWebBrowserCommandUpdater* FCommandUpdater;
    THTMLEditHost* FEditHost;
    THTMLTableDesigner* FTableDesigner;
    THTMLDragDropDesigner* FDragDropDesigner;
    THTMLRegionDesigner* FRegionDesigner;
    TSelectionDesigner* FSelectionDesigner;
    TBehaviorWrapper* FGridWrapper;
    TBehaviorWrapper* FFocusWrapper;
    TBehaviorWrapper* FEditFocusWrapper;
    TBehaviorWrapper* FRegionWrapper;
    TElementBehavior* FFocusBehavior = nullptr;
    TElementBehavior* FEditFocusBehavior = nullptr;
    TElementBehavior* FRegionBehavior = nullptr;
    std::unique_ptr<TGlyphTable> FGlyphTable;
    std::unique_ptr<TWebColorDlg> FColorDlg;
    int FColorCommand = 0;
    TMenuItem* FViewMenuItems;
    TMainMenu* FMainMenu;
    TPopupMenu* FEditMenuCmds;
    TMenuItem* FFormatDocumentMenuItem;
    QPointer<TToolBar> FDesignBar, FFormatBar, FTableBar;
    QList<QPointer<TMenuItem>> FMergedMenus;
    QPointer<TComboBoxEx> FFontSizeCombo, FFontNameCombo, FBlockFmtsCombo;
    std::vector<std::unique_ptr<TComboData>> FComboData;
    TImageList* FHTMLImageList;
    int FImageOffset = -1;
    QTimer* FSelectionTimer;
    QTimer* FCaretTimer;
    bool FShowingHTMLEditView = false;
    bool FAllowTagEditing = true;
    bool FTagEditorUpdateNeeded = false;
    bool FCombosRefreshing = false;
    IPtr<IHTMLSelectionManager> FSelectionManager;
};

// The one object, made on first use (owned by the application; freed when
// the package goes before the application does).
WEBPAGEDESIGNER_EXPORT THTMLDesignerCommands* HTMLDesignerCommands();
// The design commands when they were made; null otherwise (makes none).
WEBPAGEDESIGNER_EXPORT THTMLDesignerCommands* HTMLDesignerCommandsMade();
// Makes the object, names it and puts "Format Document" after the last
// item of the host's "EditMenu"; a failure frees it and raises.
WEBPAGEDESIGNER_EXPORT void RegisterHTMLDesignerCommands();
// Sets the modified flag of the updater's browser.
WEBPAGEDESIGNER_EXPORT void BrowserModified(bool Value);
// Whether the font of that family is scalable (the TrueType test).
WEBPAGEDESIGNER_EXPORT bool IsTrueType(const QString& FontName);

namespace HTMLDesignCommands {
void finalization();
} // namespace HTMLDesignCommands
