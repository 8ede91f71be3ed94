// The editor's completion ("Hintwise") services: registered completion
// managers, the view completion runs in, the viewer with its selected line,
// the context object, and the painter of list lines; the popup list box of
// the editor's own lists with the stored list size; and the two hooks of
// the template command.
//
//     const int index = Supports<IOTAHintwiseServices>(KestrixIDEServices())->AddHintwiseManager(manager);
//     ...
//     services->RemoveHintwiseManager(index);
#pragma once

#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "rtl/Interfaces.h"

#include <QListWidget>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QString>

#include <bitset>
#include <functional>

class QPainter;
class QRect;

using THintwiseCharSet = std::bitset<256>;
enum TOTASortOrder { soAlpha = 0, soScope = 1 };
// The viewer's symbol flags (a set, one byte).
using TOTAViewerSymbolFlags = quint8;
using TOTAViewerVisibilityFlags = int;
using TOTAProcDispatchFlags = quint8;

struct IOTAHintwiseSymbolList : IInterface {
    KX_INTERFACE(IOTAHintwiseSymbolList, IInterface, "{4CF483D2-7C61-4A0E-B3F5-1D92E86A0C47}");
    virtual void Clear() = 0;
    virtual int GetCount() = 0;
    virtual bool GetSymbolIsReadWrite(int Index) = 0;
    virtual bool GetSymbolIsAbstract(int Index) = 0;
    virtual TOTAViewerSymbolFlags GetViewerSymbolFlags(int Index) = 0;
    virtual TOTAViewerVisibilityFlags GetViewerVisibilityFlags(int Index) = 0;
    virtual TOTAProcDispatchFlags GetProcDispatchFlags(int Index) = 0;
    virtual void SetSortOrder(TOTASortOrder Value) = 0;
    virtual TOTASortOrder GetSortOrder() = 0;
    virtual int FindIdent(const QString& Ident) = 0;
    virtual bool FindSymIndex(const QString& Ident, int& Index) = 0;
    virtual void SetFilter(const QString& FilterText) = 0;
    virtual QString GetSymbolText(int Index) = 0;
    virtual QString GetSymbolTypeText(int Index) = 0;
    virtual QString GetSymbolClassText(int Index) = 0;
};

struct IOTAHintwiseSymbolList140 : IOTAHintwiseSymbolList {
    KX_INTERFACE(IOTAHintwiseSymbolList140, IOTAHintwiseSymbolList, "{9A0E62B7-3D5C-4F18-8E47-C2B1F6D05A93}");
    virtual QString GetSymbolDocumentation(int Index) = 0;
};

struct IOTAHintwiseManager : IInterface {
    KX_INTERFACE(IOTAHintwiseManager, IInterface, "{5B2A8C11-E0F4-4D67-9A3C-70E5D2B19F48}");
    virtual QString GetName() = 0;
    virtual QString GetIDString() = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual THintwiseCharSet EditorTokenValidChars(bool PreValidating) = 0;
    virtual void AllowHintwise(bool& Allow, QChar Key) = 0;
    virtual bool PreValidateHintwise(const QString& Text) = 0;
    virtual bool IsViewerBrowsable(int Index) = 0;
    virtual bool GetMultiSelect() = 0;
    virtual void GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList) = 0;
    virtual void OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept) = 0;
    virtual bool HandlesFile(const QString& AFileName) = 0;
    virtual QString GetLongestItem() = 0;
    virtual void GetParameterList(IPtr<IInterface>& ParameterList) = 0;
    virtual void GetHintwiseType(QChar AChar, int AElement, int& HintwiseType, int& InvokeType) = 0;
    virtual bool InvokeCodeCompletion(int HowInvoked, QString& Str) = 0;
    virtual bool InvokeParameterHintwise(int HowInvoked, int& SelectedIndex) = 0;
    virtual void ParameterHintwiseAnchorPos(TOTAEditPos& EdPos) = 0;
    virtual int ParameterHintwiseParamIndex(const TOTAEditPos& EdPos) = 0;
    virtual QString GetHintText(int HintLine, int HintCol) = 0;
    virtual bool GotoDefinition(QString& AFileName, int& ALineNum, int Index) = 0;
    virtual void Done(bool Accepted, bool& DisplayParams) = 0;
};

struct IOTAHintwiseManager100 : IOTAHintwiseManager {
    KX_INTERFACE(IOTAHintwiseManager100, IOTAHintwiseManager, "{E3D17F09-62A8-4B5C-A1E0-8F4C39B7D256}");
    virtual QString GetHelpwiseHtml() = 0;
};

struct IOTAHintwiseManager140 : IOTAHintwiseManager100 {
    KX_INTERFACE(IOTAHintwiseManager140, IOTAHintwiseManager100, "{7F91C4A2-0B3E-4D58-96D1-A5E27C08F3B4}");
    virtual QString GetOptionSetName() = 0;
};

// A manager that draws its own list lines.
struct INTACustomDrawHintwiseViewer : IInterface {
    KX_INTERFACE(INTACustomDrawHintwiseViewer, IInterface, "{2C6E0B93-A47D-4F15-8B2E-D19F73C5A604}");
    virtual void DrawLine(int Index, QPainter* Canvas, QRect& Rect, bool DrawingHintText, bool DoDraw,
                          bool& DefaultDraw) = 0;
};

struct IOTAHintwiseCustomParameterHighlight : IInterface {
    KX_INTERFACE(IOTAHintwiseCustomParameterHighlight, IInterface, "{B8A53E17-4C0D-4E92-A76F-3E10D8C2B945}");
    virtual int GetParamTextSyntaxCode(int Index) = 0;
};

// The list the editor shows for a manager.
struct IOTAHintwiseViewer : IInterface {
    KX_INTERFACE(IOTAHintwiseViewer, IInterface, "{D04F7A68-19B2-4C3E-8F05-6A2E91C7B310}");
    // The selected line of the manager's list (-1 when none), and whether
    // the viewer shows the list of that manager.
    virtual int GetSelectedIndex() = 0;
    virtual bool GetManagerIs(const IPtr<IOTAHintwiseManager>& Manager) = 0;
};

// The completion context an editor offers: 0 none, 1 code, 2 a member
// reference.
struct IOTAHintwiseContext : IInterface {
    KX_INTERFACE(IOTAHintwiseContext, IInterface, "{61E3B0C4-8D27-4A95-B1F6-0C4D83E7A219}");
    virtual int GetContext() = 0;
};

struct IOTAHintwiseServices : IInterface {
    KX_INTERFACE(IOTAHintwiseServices, IInterface, "{8A3D6C50-F1B2-4E79-9D04-27C6B5E81A3F}");
    virtual int AddHintwiseManager(const IPtr<IOTAHintwiseManager>& Manager) = 0;
    virtual void RemoveHintwiseManager(int Index) = 0;
    // The view completion runs in (nil when none).
    virtual IPtr<IOTAEditView> GetCurrentEditView() = 0;
    virtual IPtr<IOTAHintwiseViewer> GetCurrentViewer() = 0;
    // The context object of the current completion (nil when none).
    virtual IPtr<IInterface> GetCurrentContext() = 0;
};

// The host's side of the services: its managers and what completion runs
// in.  Tests and the editor set the current view, viewer and context.
class HOSTDESIGN_EXPORT THintwiseServices : public TInterfacedObject, public IOTAHintwiseServices {
public:
    KX_INTERFACES(IOTAHintwiseServices)
    int AddHintwiseManager(const IPtr<IOTAHintwiseManager>& Manager) override;
    void RemoveHintwiseManager(int Index) override;
    IPtr<IOTAEditView> GetCurrentEditView() override { return CurrentEditView; }
    IPtr<IOTAHintwiseViewer> GetCurrentViewer() override { return CurrentViewer; }
    IPtr<IInterface> GetCurrentContext() override { return CurrentContext; }
    // The registered managers, nil where one was removed.
    QList<IPtr<IOTAHintwiseManager>> Managers() const { return managers_; }

    IPtr<IOTAEditView> CurrentEditView;
    IPtr<IOTAHintwiseViewer> CurrentViewer;
    IPtr<IInterface> CurrentContext;

private:
    QList<IPtr<IOTAHintwiseManager>> managers_;
};

// The editor's popup list box: a list of rows the user narrows by typing;
// the box keeps the text typed since it opened, reads the editor's keys
// while it is hooked to an editor, and calls its accept handler when it
// closes.
class HOSTDESIGN_EXPORT TIDEPopupListBox : public QListWidget {
public:
    explicit TIDEPopupListBox(QWidget* Owner = nullptr);

    QString TypedText() const { return typedText_; }
    void ClearTypedText() { typedText_.clear(); }
    // The edit view the box works for, and whether it reads its keys.
    IPtr<IOTAEditView> Editor;
    bool EditorHooked = false;
    std::function<void()> OnAccept;
    bool ClosedByAccept() const { return closedByAccept_; }
    int HelpContext = 0;

    // The rows: their number and current one (-1 when none).
    void SetItemCount(int Count);
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int Index) { setCurrentRow(Index); }
    // The row the typed text matched last (-1 when none).
    int MatchedPosition = -1;

    // Fills the box for Seed as typed text; false when it has no rows.
    virtual bool ShowList(const QString& Seed);
    // Hides the box; the accept handler runs.
    virtual void CloseUp(bool Accepted);
    virtual int GetItemClassWidth(int Row);
    virtual QString GetItemClassText(int Row);
    virtual QString GetItemTypeText(int Row);
    // A key of the editor while hooked: Enter accepts, Escape closes,
    // Backspace takes back a typed character, any other character above
    // the blank is typed.  Accept set: the box closes accepting.
    virtual bool DoEditorKey(QChar Key, bool& Handled, bool& Accept);
    virtual bool DefaultViewerDrawLine(int Row, QPainter* Canvas, const QRect& Rect, bool Selected, bool Focused);
    // Called as the typed text changes.
    virtual void SetPosition(const QString& Text);
    virtual THintwiseCharSet EditorTokenChars();
    // A key from the editor: DoEditorKey, then closing or following the
    // typed text.
    void EditorKey(QChar Key);

protected:
    QString typedText_;
    bool closedByAccept_ = false;
};

namespace kx {

// The host's completion services (what the IDE services object answers
// for IOTAHintwiseServices).
HOSTDESIGN_EXPORT THintwiseServices* hintwiseServices();

// The completion list size the host keeps in its settings (at least 100
// each way when stored through the setter).
HOSTDESIGN_EXPORT QSize completionListSize();
HOSTDESIGN_EXPORT void setCompletionListSize(const QSize& Size);
// Whether the editor's font is used in completion lists, and its line height.
HOSTDESIGN_EXPORT bool completionListUsesEditorFont();
HOSTDESIGN_EXPORT int editorFontLineHeight();

// The editor's template command and its question whether a template list
// shows; a package fills them and sets them back to empty.
HOSTDESIGN_EXPORT std::function<void(QObject* Sender)>& InvokeCodeTemplate();
HOSTDESIGN_EXPORT std::function<bool()>& CodeTemplateBoxActive();

// The painter of a completion list line (class, name and type texts).
HOSTDESIGN_EXPORT void DrawHintwiseLine(const QRect& Rect, QPainter* Canvas, bool DrawingHintText, bool DoDraw,
                                        const QString& ClassText, const QString& NameText, const QString& TypeText,
                                        int ClassWidth = 0);
} // namespace kx

namespace kx {
// The editor's completion command: a control's request for completion,
// with the key that asks (#0 for an explicit request) and a flag of the
// caller's.  The host's own answer runs the completion loop on the
// control's view (an explicit request, or the typed key) and answers
// whether the loop took the key.  A package may replace it and sets it
// back.
using TCodeCompletionHook = std::function<bool(QObject* Sender, QChar Key, int Flag)>;
HOSTDESIGN_EXPORT TCodeCompletionHook& InvokeCodeCompletion();
// The host's bracket-pair table of the editors (opening, closing).
HOSTDESIGN_EXPORT QList<QPair<QChar, QChar>> editorBracketPairs();
} // namespace kx

class TPopupMenu;

// An edit control over an edit view: the sender of the editor's commands.
// Besides the code editor's, a designer's own control (a tag editor's over
// a private buffer) is one: it takes its view's highlighter and bracket
// pairs, may hide the modified-line marks, and carries the events its
// owner hangs on it.
class HOSTDESIGN_EXPORT TEditControl : public TCustomEditControl {
public:
    TEditControl(TComponent* Owner, const IPtr<IOTAEditView>& View);
    ~TEditControl() override;
    IPtr<IOTAEditView> EditView() override { return View; }
    IPtr<IOTAEditView> View;

    // The view's settings: the highlighter (an edit-options set such as
    // "HIGHLITE.HTML"), the bracket pairs, the modified-line marks.
    QString Highlighter;
    QList<QPair<QChar, QChar>> BracketPairs;
    bool ShowModifiedLines = true;
    // Shown on a right click at the click's screen position.
    TPopupMenu* PopupMenu = nullptr;
    void ContextMenu(const QPoint& Screen);
    QPoint LastPopupPoint;
    int PopupCount = 0;

    // The view's buffer refuses edits while read-only.
    bool ReadOnly();
    void SetReadOnly(bool Value);
    // The help tooltip over the text; the modified state shown; the insert
    // state (0 overwrite, 1 insert, 2 neither: the control has not the
    // focus).
    virtual bool HelpTooltipAllowed() { return true; }
    virtual bool GetModified();
    virtual int GetInsertState();

    // The events the owner hangs on the control.  Content changes come from
    // the view's buffer; the others from the widget showing the control.
    std::function<void(QObject* Sender)> OnCodeTemplate;
    std::function<bool(QObject* Sender, QChar Key, int Flag)> OnCodeCompletion;
    std::function<void(QObject* Sender)> OnChange;
    std::function<void(QObject* Sender)> OnEnter;
    std::function<void(QObject* Sender)> OnExit;
    std::function<void(QObject* Sender, QChar& Key)> OnKeyPress;
    std::function<void(QObject* Sender, bool Forward)> OnNavigate;
    // The template command: OnCodeTemplate, else the host's hook.
    void InvokeCodeTemplate();
    // Completion: OnCodeCompletion, else the host's hook.
    bool InvokeCodeCompletion(QChar Key, int Flag);
    // The widget tells these.
    void DoEnter();
    void DoExit();
    void DoKeyPress(QChar& Key);
    void Navigate(bool Forward);
    // Shows the view's text and caret again (in the widget).
    std::function<void()> OnRefresh;
    void Refresh();

private:
    int FChangedCookie = 0;
    IPtr<IOTAEditBuffer> FWatched;
};

// The word at the view's caret made of the characters of Chars, at most
// Limit bytes each way.
HOSTDESIGN_EXPORT QString GetEditorToken(const IPtr<IOTAEditView>& View, int Limit, const THintwiseCharSet& Chars);
