// The command form's class-library side: the command updater that keeps
// the states of the browser's commands, and the browser actions bound to
// it.  Each action runs its command (or its own change of the document, in
// one undo unit) on the updater's browser and takes its enabled and
// checked states from the updater; without a browser every one disables.
#pragma once

#include "webbrowser/WebBrowserEx.h"

#include "loom/Actions.h"

#include <QPointer>
#include <QVariant>

#include <map>
#include <set>

class WEBBROWSER_EXPORT TWebBrowserCommandUpdater : public TComponent {
public:
    explicit TWebBrowserCommandUpdater(TComponent* owner = nullptr);
    ~TWebBrowserCommandUpdater() override;

    TWebBrowserEx* WebBrowser() const { return browser_.data(); }
    // A change runs the browser-changed event (also to none).
    void SetWebBrowser(TWebBrowserEx* browser);

    // Commands whose states are kept.
    void RegisterCommand(int command);
    void UnRegisterCommand(int command);
    bool IsRegistered(int command) const { return commands_.count(command) > 0; }
    // The QueryStatus bits of a command: from the cache when kept there,
    // else asked (0 without a browser).  The get-state event may answer
    // first, the filter event may change the answer.
    unsigned CommandState(int command);
    // Asks the browser for the states of every registered command again;
    // the save-state event sees each one that changed.
    void UpdateCommands();
    // Runs the command on the browser; a failing result raises
    // (EOleSysError) and reaches the caller.  The after-command event runs
    // after a command that succeeded.
    HRESULT DoCommand(int command, const QVariant& in = QVariant(), QVariant* out = nullptr);
    // Tells the element-properties-changed event that the actions changed
    // an element other than through a command.
    void ElementPropertiesChanged(THTMLElement* element);

    std::function<void(TWebBrowserCommandUpdater*, int command, unsigned& state, bool& handled)> OnGetState;
    std::function<void(TWebBrowserCommandUpdater*, int command, unsigned& state)> OnFilterCommand;
    std::function<void(TWebBrowserCommandUpdater*, int command, unsigned state)> OnSaveState;
    std::function<void(TWebBrowserCommandUpdater*, int command)> OnAfterCommand;
    std::function<void(TWebBrowserCommandUpdater*, THTMLElement* element)> OnElementPropertiesChanged;
    TNotifyEvent OnBrowserChanged;

private:
    QPointer<TWebBrowserEx> browser_;
    std::set<int> commands_;
    std::map<int, unsigned> cache_;
};

// The base of the browser actions.
class WEBBROWSER_EXPORT TWebBrowserAction : public TAction {
public:
    explicit TWebBrowserAction(TComponent* owner = nullptr);
    TWebBrowserCommandUpdater* CommandUpdater() const { return updater_.data(); }
    void SetCommandUpdater(TWebBrowserCommandUpdater* updater) { updater_ = updater; }
    TWebBrowserEx* WebBrowser() const { return updater_ ? updater_->WebBrowser() : nullptr; }
    // The states of the action from the updater (false: leave them).
    virtual void UpdateTarget();
    virtual void ExecuteTarget() = 0;

protected:
    // A browser with a complete, editable document (not a frameset, not
    // in user mode).
    TWebBrowserEx* EditableBrowser() const;
    // Runs a change of the document in one undo unit, taken back when it
    // fails; tells the updater afterwards.
    HRESULT RunChange(const QString& title, const std::function<HRESULT()>& change);

private:
    QPointer<TWebBrowserCommandUpdater> updater_;
};

// An action that runs one command of the browser.
class WEBBROWSER_EXPORT TWebBrowserCommandAction : public TWebBrowserAction {
public:
    explicit TWebBrowserCommandAction(int command, TComponent* owner = nullptr);
    int CommandID() const { return command_; }
    // Whether the updater's latched bit sets Checked.
    bool DriveChecked = true;
    void UpdateTarget() override;
    void ExecuteTarget() override;

protected:
    virtual QVariant CommandValue() { return QVariant(); }

private:
    int command_;
};

#define KX_BROWSER_COMMAND_ACTION(Name, Command)                                                                       \
    class WEBBROWSER_EXPORT Name : public TWebBrowserCommandAction {                                                   \
    public:                                                                                                            \
        explicit Name(TComponent* owner = nullptr) : TWebBrowserCommandAction(Command, owner) {}                       \
    };
KX_BROWSER_COMMAND_ACTION(TWebBrowserBold, IDM_BOLD)
KX_BROWSER_COMMAND_ACTION(TWebBrowserItalic, IDM_ITALIC)
KX_BROWSER_COMMAND_ACTION(TWebBrowserUnderLine, IDM_UNDERLINE)
KX_BROWSER_COMMAND_ACTION(TWebBrowserAlignLeft, IDM_JUSTIFYLEFT)
KX_BROWSER_COMMAND_ACTION(TWebBrowserAlignRight, IDM_JUSTIFYRIGHT)
KX_BROWSER_COMMAND_ACTION(TWebBrowserAlignCenter, IDM_JUSTIFYCENTER)
KX_BROWSER_COMMAND_ACTION(TWebBrowserAlignFull, IDM_JUSTIFYFULL)
KX_BROWSER_COMMAND_ACTION(TWebBrowserIndent, IDM_INDENT)
KX_BROWSER_COMMAND_ACTION(TWebBrowserUnindent, IDM_OUTDENT)
KX_BROWSER_COMMAND_ACTION(TWebBrowserOrderedList, IDM_ORDERLIST)
KX_BROWSER_COMMAND_ACTION(TWebBrowserUnorderedList, IDM_UNORDERLIST)
KX_BROWSER_COMMAND_ACTION(TWebBrowserSuperscript, IDM_SUPERSCRIPT)
KX_BROWSER_COMMAND_ACTION(TWebBrowserSubscript, IDM_SUBSCRIPT)
KX_BROWSER_COMMAND_ACTION(TWebBrowserRemoveURL, IDM_UNLINK)
KX_BROWSER_COMMAND_ACTION(TWebBrowserAbsolutePosition, IDM_ABSOLUTE_POSITION)
#undef KX_BROWSER_COMMAND_ACTION

// Show Borders: the zero-border switch; the action's own check state says
// what is sent.
class WEBBROWSER_EXPORT TWebBrowserZeroBorder : public TWebBrowserCommandAction {
public:
    explicit TWebBrowserZeroBorder(TComponent* owner = nullptr);
    void ExecuteTarget() override;
};

// Respect Visibility: hidden elements stay hidden while designing.
class WEBBROWSER_EXPORT TWebBrowserRespectVisiblity : public TWebBrowserAction {
public:
    explicit TWebBrowserRespectVisiblity(TComponent* owner = nullptr);
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

// Insert Hyperlink: the address from the dialog service (or URL when set).
class WEBBROWSER_EXPORT TWebBrowserCreateURL : public TWebBrowserCommandAction {
public:
    explicit TWebBrowserCreateURL(TComponent* owner = nullptr) : TWebBrowserCommandAction(IDM_HYPERLINK, owner) {}
    QString URL;
    static QString PromptCaption() { return QStringLiteral("Hyperlink"); }

protected:
    QVariant CommandValue() override;
};

// Selects every control of the page (the elements that can be selected as
// controls: inputs, images, buttons, selects, text areas, tables and
// positioned elements).
class WEBBROWSER_EXPORT TWebBrowserSelectAllControls : public TWebBrowserAction {
public:
    explicit TWebBrowserSelectAllControls(TComponent* owner = nullptr);
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

// Inserts a new element of Tag at the selection; the element-created
// event runs inside the same undo unit.
class WEBBROWSER_EXPORT TWebBrowserInsertTag : public TWebBrowserAction {
public:
    explicit TWebBrowserInsertTag(TComponent* owner = nullptr);
    QString Tag;
    std::function<void(TWebBrowserInsertTag*, THTMLElement* element)> OnElementCreated;
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

class WEBBROWSER_EXPORT TWebBrowserInsertFormTag : public TWebBrowserInsertTag {
public:
    explicit TWebBrowserInsertFormTag(TComponent* owner = nullptr) : TWebBrowserInsertTag(owner)
    {
        Tag = QStringLiteral("FORM");
    }
};

// Lock Element: the "Design_Time_Lock" attribute on the selected controls.
class WEBBROWSER_EXPORT TWebBrowserDesignTimeLock : public TWebBrowserAction {
public:
    explicit TWebBrowserDesignTimeLock(TComponent* owner = nullptr);
    static QString LockAttribute() { return QStringLiteral("Design_Time_Lock"); }
    void UpdateTarget() override;
    void ExecuteTarget() override;
};

// Actions on the table round the current element.
class WEBBROWSER_EXPORT TWebBrowserTableCommand : public TWebBrowserAction {
public:
    explicit TWebBrowserTableCommand(TComponent* owner = nullptr);
    void UpdateTarget() override;

protected:
    // The cell, row and table round the current element (null when not in one).
    THTMLElement* Cell() const;
    THTMLElement* Row() const;
    THTMLElement* Table() const;
    virtual bool NeedsCell() const { return true; }
};

class WEBBROWSER_EXPORT TWebBrowserTableDelete : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    void ExecuteTarget() override;

protected:
    bool NeedsCell() const override { return false; }
};
class WEBBROWSER_EXPORT TWebBrowserTableMoveRow : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    bool MoveUp = false;
    void UpdateTarget() override;
    void ExecuteTarget() override;
};
class WEBBROWSER_EXPORT TWebBrowserTableDeleteCell : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    void ExecuteTarget() override;
};
class WEBBROWSER_EXPORT TWebBrowserTableInsertCell : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    void ExecuteTarget() override;
};
class WEBBROWSER_EXPORT TWebBrowserTableDeleteRow : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    void ExecuteTarget() override;
};
class WEBBROWSER_EXPORT TWebBrowserTableInsertRow : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    bool InsertAbove = false;
    void ExecuteTarget() override;
};
class WEBBROWSER_EXPORT TWebBrowserTableInsertColumn : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    bool InsertToLeft = true;
    void ExecuteTarget() override;
};
class WEBBROWSER_EXPORT TWebBrowserTableDeleteColumn : public TWebBrowserTableCommand {
public:
    using TWebBrowserTableCommand::TWebBrowserTableCommand;
    void ExecuteTarget() override;
};

// The "Properties..." actions: enabled when the current element is (or for
// cells, lies in) an element of their kind, which Element() answers; what
// they run is the owner's OnExecute.
class WEBBROWSER_EXPORT TWebBrowserElementAction : public TWebBrowserAction {
public:
    explicit TWebBrowserElementAction(TComponent* owner = nullptr);
    THTMLElement* Element() const;
    void UpdateTarget() override;
    void ExecuteTarget() override {}

protected:
    virtual THTMLElement* Match(THTMLElement* current) const = 0;
};
class WEBBROWSER_EXPORT TWebBrowserTableAction : public TWebBrowserElementAction {
public:
    using TWebBrowserElementAction::TWebBrowserElementAction;

protected:
    THTMLElement* Match(THTMLElement* current) const override;
};
class WEBBROWSER_EXPORT TWebBrowserTableCellAction : public TWebBrowserElementAction {
public:
    using TWebBrowserElementAction::TWebBrowserElementAction;

protected:
    THTMLElement* Match(THTMLElement* current) const override;
};
class WEBBROWSER_EXPORT TWebBrowserImageAction : public TWebBrowserElementAction {
public:
    using TWebBrowserElementAction::TWebBrowserElementAction;

protected:
    THTMLElement* Match(THTMLElement* current) const override;
};
class WEBBROWSER_EXPORT TWebBrowserInputAction : public TWebBrowserElementAction {
public:
    using TWebBrowserElementAction::TWebBrowserElementAction;

protected:
    THTMLElement* Match(THTMLElement* current) const override;
};

// Alignment and size of the selected controls against the first one.
class WEBBROWSER_EXPORT TWebBrowserControlsAction : public TWebBrowserAction {
public:
    enum TKind {
        akLefts,
        akRights,
        akTops,
        akBottoms,
        akVerticalCenters,
        akHorizontalCenters,
        akSameWidth,
        akSameHeight,
        akSameSize
    };
    TWebBrowserControlsAction(TKind kind, TComponent* owner);
    void UpdateTarget() override;
    void ExecuteTarget() override;

private:
    TKind kind_;
};
#define KX_BROWSER_CONTROLS_ACTION(Name, Kind)                                                                         \
    class WEBBROWSER_EXPORT Name : public TWebBrowserControlsAction {                                                  \
    public:                                                                                                            \
        explicit Name(TComponent* owner = nullptr) : TWebBrowserControlsAction(Kind, owner) {}                         \
    };
KX_BROWSER_CONTROLS_ACTION(TWebBrowserAlignControlsLeft, akLefts)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserAlignControlsRight, akRights)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserAlignControlsTop, akTops)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserAlignControlsBottom, akBottoms)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserAlignVerticalCenters, akVerticalCenters)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserAlignHorizontalCenters, akHorizontalCenters)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserMakeSameWidth, akSameWidth)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserMakeSameHeight, akSameHeight)
KX_BROWSER_CONTROLS_ACTION(TWebBrowserMakeSameSize, akSameSize)
#undef KX_BROWSER_CONTROLS_ACTION

// Bring to front and send to back: the z-index comes from the callbacks
// (highest and lowest in use), one above or below it.
class WEBBROWSER_EXPORT TWebBrowserZOrderAction : public TWebBrowserAction {
public:
    TWebBrowserZOrderAction(bool toFront, TComponent* owner);
    // Asked for the highest (front) or lowest z-index in use; the default
    // answer is the page's own.
    std::function<void(TWebBrowserZOrderAction*, int& zIndex)> OnGetZIndex;
    // The next z-index request: when set, each selected control (in the
    // selection's order) takes the value it answers, and OnGetZIndex is not
    // asked.
    std::function<int(TWebBrowserZOrderAction*)> OnGetNextZIndex;
    void UpdateTarget() override;
    void ExecuteTarget() override;

private:
    bool front_;
};
class WEBBROWSER_EXPORT TWebBrowserBringToFront : public TWebBrowserZOrderAction {
public:
    explicit TWebBrowserBringToFront(TComponent* owner = nullptr) : TWebBrowserZOrderAction(true, owner) {}
};
class WEBBROWSER_EXPORT TWebBrowserSendToBack : public TWebBrowserZOrderAction {
public:
    explicit TWebBrowserSendToBack(TComponent* owner = nullptr) : TWebBrowserZOrderAction(false, owner) {}
};
