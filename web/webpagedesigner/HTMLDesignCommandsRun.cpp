// What the design commands run: the browser change, the combo and colour
// commands, grid, glyphs and focus behaviours, the element dialogs, the
// timers, views, Format Document and the palette state.
#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/TagEditorForm.h"

#include "HTMLFormatMarkup.h"
#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerIntf.h"
#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLErrorManager.h"
#include "webpagedesigner/HTMLPropInsp.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostcontrols/WebColorDlg.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/HintwiseLoop.h"
#include "hostdesign/ToolPalette.h"
#include "hostdesign/ToolsAPI.h"
#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"
#include "webpagedialogs/HTMLImageDlg.h"
#include "webpagedialogs/HTMLInputDlg.h"
#include "webpagedialogs/HTMLTableDlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>

using namespace Qt::Literals::StringLiterals;

namespace {

// Hands the inspector the bridge's selection, made on the first update and
// reused for every later one.
class THTMLSelectionManager : public TInterfacedObject, public IHTMLSelectionManager {
public:
    KX_INTERFACES(IHTMLSelectionManager)
    bool GetAllowUpdates() override { return FAllowUpdates; }
    void SetAllowUpdates(bool Value) override { FAllowUpdates = Value; }
    // With updates held, the inspector keeps showing what it last had. The same selection object
    // is handed over each time, so SetSelection is the signal to read it again, not a new pointer.
    void UpdatePropertyInspector() override
    {
        if (!FAllowUpdates) return;
        if (!FHTMLSelection) FHTMLSelection = IPtr<THTMLSelection>(new THTMLSelection);
        kx::PropInspServices()->SetSelection(IPtr<IOTAPropInspSelection>(FHTMLSelection.get()));
    }
    // Works even while updates are held, and keeps FHTMLSelection for the next update.
    void ClearPropertyInspector() override { kx::PropInspServices()->SetSelection(nullptr); }

private:
    bool FAllowUpdates = true;
    IPtr<THTMLSelection> FHTMLSelection;
};

// Climbs the QObject parents, starting above the browser itself, to the nearest base frame window.
// A null browser, or one outside such a frame, gives null, so callers test the result.
THTMLBaseFrameWindow* ownerFrame(TWebBrowserEx* b)
{
    for (QObject* o = b ? b->parent() : nullptr; o; o = o->parent())
        if (auto* f = dynamic_cast<THTMLBaseFrameWindow*>(o)) return f;
    return nullptr;
}

IPtr<TDocumentModule> currentModuleOf() { return kx::currentModule(); }

// A missing view or buffer gives an empty string, which matches no options id in the callers'
// comparisons.
QString editOptionsIdOf(const IPtr<IOTAEditView>& View)
{
    const IPtr<IOTAEditBuffer> buffer = View ? View->GetBuffer() : nullptr;
    return buffer ? kx::editOptionsIDForFile(buffer->GetFileName()) : QString();
}

IPtr<IOTAEditView> topEditView()
{
    const IPtr<IOTAEditorServices> editor = Supports<IOTAEditorServices>(KestrixIDEServices());
    return editor ? editor->GetTopView() : nullptr;
}

} // namespace

bool IsTrueType(const QString& FontName) { return QFontDatabase::isSmoothlyScalable(FontName); }

TWebBrowserEx* THTMLDesignerCommands::WebBrowser() const { return FCommandUpdater->WebBrowser(); }

void THTMLDesignerCommands::AttachBrowser(TWebBrowserEx* Browser) { FCommandUpdater->SetWebBrowser(Browser); }

void THTMLDesignerCommands::DetachBrowser() { FCommandUpdater->SetWebBrowser(nullptr); }

// Null until the page has loaded completely, so no element of a half-built document gets out.
// SelectionTimerTimer passes that null on to the tag editor panel.
THTMLElement* THTMLDesignerCommands::GetCurrentElement() const
{
    TWebBrowserEx* b = WebBrowser();
    if (!b || !b->Document() || b->ReadyState() != READYSTATE_COMPLETE) return nullptr;
    return b->GetCurrentElement();
}

// Hands one browser pointer to each designer and to the edit host, null included, so that none of
// them keeps working on the previous browser.
void THTMLDesignerCommands::browserChanged()
{
    TWebBrowserEx* b = WebBrowser();
    FAllowTagEditing = true;
    FTableDesigner->SetWebBrowser(b);
    FDragDropDesigner->SetWebBrowser(b);
    FRegionDesigner->SetWebBrowser(b);
    FEditHost->SetWebBrowser(b);
    FSelectionDesigner->SetWebBrowser(b);
    // A page that is still loading is not activated here; only one that is already complete is.
    if (b && b->ReadyState() == READYSTATE_COMPLETE) FSelectionDesigner->SetActive(true);
    // Takes the grid off the earlier page. The false also keeps a new one from being added, so the
    // grid has to be asked for again.
    ShowGrid(false);
    if (!b) Action(u"HTMLInsertUserControlAction"_s)->OnExecute = nullptr;
    UpdateHTMLPalette();
    // The tool bars and their combos follow the actions.
    for (TAction* a : {Action(u"WebBrowserBold1"_s), Action(u"FontNameAction"_s), Action(u"FontSizeAction"_s),
                       Action(u"BlockFormatsAction"_s)})
        a->Update();
}

// The combo actions have no rule of their own: they are enabled exactly when the bold command is.
void THTMLDesignerCommands::comboActionUpdate(TAction* A)
{
    TAction* bold = Action(u"WebBrowserBold1"_s);
    // Bold is brought up to date first, otherwise the combos would copy the state of an earlier
    // selection.
    bold->Update();
    A->SetEnabled(bold->Enabled());
    // A box may not exist yet, and only the box tied to this action follows it.
    for (TComboBoxEx* box : {FontSizeCombo(), FontNameCombo(), BlockFmtsCombo()})
        if (box && box->Action() == A) box->SetEnabled(A->Enabled());
}

// Insertion needs a body that is neither a frame set nor split into frames, a browser out of user
// mode, and a caret position that accepts a control. The browser test comes first because the
// later ones go through it.
void THTMLDesignerCommands::insertRuleUpdate(TAction* A)
{
    TWebBrowserEx* b = WebBrowser();
    const bool frames = b && !b->Frames().empty();
    A->SetEnabled(b && b->Document()->body() && !b->Document()->body()->isFrameSet() && !frames && !b->UserMode()
                  && CanInsertControlAtCurrentPosition(b));
}

void THTMLDesignerCommands::gridRuleUpdate(TAction* A)
{
    TWebBrowserEx* b = WebBrowser();
    THTMLElement* body = b ? b->Document()->body() : nullptr;
    if (!body) return; // left as it was
    A->SetEnabled(IsGridPositioning(body->getAttribute(u"ms_positioning"_s, 0)));
}

// ---- Combos and colours ----

void THTMLDesignerCommands::ComboSelect(TComboBoxEx* Box, int CmdID)
{
    // Sends the chosen item's text as the argument of CmdID. Without a designer module as the
    // current module the choice has no effect.
    const IPtr<TDocumentModule> module = currentModuleOf();
    const IPtr<IHTMLDesignerModule> designer = module ? Supports<IHTMLDesignerModule>(module) : nullptr;
    if (!designer || !Box) return;
    if (THTMLBaseFrameWindow* frame = designer->GetHTMLEditor()) {
        (void)frame;
        // While the combos are being refreshed, a selection change must not go back to the page as
        // a formatting command.
        if (FCombosRefreshing || !WebBrowser()) return;
    }
    const int index = Box->ItemIndex();
    if (index < 0) return; // text that names no item sends nothing
    FCommandUpdater->DoCommand(CmdID, Box->Item(index));
}

void THTMLDesignerCommands::ComboEnter(TComboBoxEx* Box)
{
    const IPtr<TDocumentModule> module = currentModuleOf();
    const IPtr<IHTMLDesignerModule> designer = module ? Supports<IHTMLDesignerModule>(module) : nullptr;
    if (!designer || !Box) return;
    // The box is usable only while the module has an HTML editor, and this is decided again each
    // time the box is entered.
    Box->SetEnabled(designer->GetHTMLEditor() != nullptr);
    // The image list has to be on the font box for the indexes 0 and 1, set by the drop-down and
    // change handlers, to show anything.
    if (Box->Name() == u"FontNameCombo"_s) Box->Images = FHTMLImageList;
}

// Marks each font as the list opens: image 1 for a smoothly scalable font, image 0 for any other.
void THTMLDesignerCommands::FontNameComboDropDown(TComboBoxEx* Box)
{
    for (int i = 0; i < Box->ItemCount(); ++i) Box->SetItemImage(i, IsTrueType(Box->Item(i)) ? 1 : 0);
}

void THTMLDesignerCommands::FontNameComboChange(TComboBoxEx* Box)
{
    // The index is negative when the typed text names no item, and then there is nothing to mark.
    const int i = Box->ItemIndex();
    if (i >= 0) Box->SetItemImage(i, IsTrueType(Box->Item(i)) ? 1 : 0);
}

void THTMLDesignerCommands::colorCommand(int Command)
{
    // The handler reads the number from the field when a colour is accepted, not when the dialog
    // opens, so the latest command asked for is the one that runs.
    FColorCommand = Command;
    FColorDlg->OnAccept = [this](TWebColorDlg* dlg) { FCommandUpdater->DoCommand(FColorCommand, dlg->SelectedColor); };
    FColorDlg->Execute();
}

// ---- Grid, glyphs and focus ----

TCustomBodyGridBehavior* THTMLDesignerCommands::GridBehavior() const { return FEditHost->GridBehavior; }

// Puts the grid on the given browser's body, with the caller's message handler in place of the
// owner frame's. Both overloads share FGridWrapper and FEditHost->GridBehavior, so showing one
// grid takes the other off. A null browser only removes.
void THTMLDesignerCommands::ShowGrid(TWebBrowserEx* Browser, const TDesignMessageHandler& Handler)
{
    if (FEditHost->GridBehavior) {
        FGridWrapper->RemoveBehavior(FEditHost->GridBehavior);
        FEditHost->GridBehavior = nullptr;
    }
    if (!Browser || !Browser->Document()->body()) return;
    // The factory and both handlers must be in place before AddBehavior, since they make the
    // behaviour and set it up.
    FGridWrapper->BehaviorClass = [] { return new TCustomBodyGridBehavior; };
    // Handler is captured by copy, so it stays valid after the caller's own has gone.
    FGridWrapper->OnBehaviorCreated = [this, Handler](TBehaviorWrapper*, TElementBehavior* behavior) {
        auto* grid = static_cast<TCustomBodyGridBehavior*>(behavior);
        FEditHost->GridBehavior = grid;
        grid->GridSizeX = designerOptions().DesignerOptGridSizeX.Value();
        grid->GridSizeY = designerOptions().DesignerOptGridSizeY.Value();
        grid->ShowGrid = true;
        grid->OnGetDesignMessageInfo = Handler;
    };
    FGridWrapper->OnBehaviorDestroy = [this](TBehaviorWrapper*, TElementBehavior* behavior) {
        // The comparison keeps the late end of an old behaviour from clearing the pointer to a
        // newer one.
        if (FEditHost->GridBehavior == behavior) FEditHost->GridBehavior = nullptr;
    };
    FGridWrapper->AddBehavior(Browser->Document()->body());
}

// Shows or hides the grid on the commands' own browser. The old grid is removed in either case, so
// calling it with true again builds a fresh one with the current grid sizes from the options.
void THTMLDesignerCommands::ShowGrid(bool AShow)
{
    if (FEditHost->GridBehavior) {
        FGridWrapper->RemoveBehavior(FEditHost->GridBehavior);
        FEditHost->GridBehavior = nullptr;
    }
    TWebBrowserEx* b = WebBrowser();
    if (!AShow || !b || !b->Document()->body()) return;
    FGridWrapper->BehaviorClass = [] { return new TCustomBodyGridBehavior; };
    FGridWrapper->OnBehaviorCreated = [this](TBehaviorWrapper*, TElementBehavior* behavior) {
        auto* grid = static_cast<TCustomBodyGridBehavior*>(behavior);
        FEditHost->GridBehavior = grid;
        grid->GridSizeX = designerOptions().DesignerOptGridSizeX.Value();
        grid->GridSizeY = designerOptions().DesignerOptGridSizeY.Value();
        grid->ShowGrid = true;
        grid->OnGetDesignMessageInfo = [this](TCustomBodyGridBehavior* g, QString& text, bool& doDefault, int& style,
                                              TColor& color) {
            // The frame is looked up at each call instead of being captured, so the callback
            // follows a change of browser. Without a frame the values stay as they came in.
            if (THTMLBaseFrameWindow* frame = ownerFrame(WebBrowser())) {
                // The frame takes the colour as an unsigned reference, so it goes through a local
                // and is copied back; without the copy the frame's colour would be lost.
                unsigned c = unsigned(color);
                frame->GetDesignMessageInfo(g, text, c, style, doDefault);
                color = TColor(c);
            }
        };
        grid->OnGetIsCustomContainer = [this](TCustomBodyGridBehavior* g, THTMLElement* e, bool& is) {
            if (THTMLBaseFrameWindow* frame = ownerFrame(WebBrowser())) frame->GetIsCustomContainer(g, e, is);
        };
        // Read once, when the grid is made. A later change in the frame shows only after the grid
        // is built again.
        if (THTMLBaseFrameWindow* frame = ownerFrame(WebBrowser())) grid->IsContentPage = frame->IsContentPage();
    };
    FGridWrapper->OnBehaviorDestroy = [this](TBehaviorWrapper*, TElementBehavior* behavior) {
        if (FEditHost->GridBehavior == behavior) FEditHost->GridBehavior = nullptr;
    };
    FGridWrapper->AddBehavior(b->Document()->body());
}

void THTMLDesignerCommands::ShowGlyphs(TWebBrowserEx* Browser)
{
    if (!Browser || !WebBrowser()) return;
    // The results are not checked.
    if (Action(u"HTMLShowGlyphsAction"_s)->Checked()) Browser->Exec(IDM_ADDTOGLYPHTABLE, FGlyphTable->Text());
    else Browser->Exec(IDM_EMPTYGLYPHTABLE);
}

void THTMLDesignerCommands::HTMLShowGlyphsActionExecute()
{
    // The view-linked documents show through the same control here, so one
    // table serves them all.
    ShowGlyphs(WebBrowser());
}

void THTMLDesignerCommands::DisplayFocusRect(THTMLElement* Element)
{
    FFocusWrapper->BehaviorClass = [] { return new TFocusBehavior; };
    FFocusWrapper->OnBehaviorCreated = [this](TBehaviorWrapper*, TElementBehavior* b) { FFocusBehavior = b; };
    FFocusWrapper->OnBehaviorDestroy = [this](TBehaviorWrapper*, TElementBehavior* b) {
        if (FFocusBehavior == b) FFocusBehavior = nullptr;
    };
    // Comes after the handlers are set, because taking off the old rectangle relies on the destroy
    // handler to clear FFocusBehavior.
    HideFocusRect();
    FFocusWrapper->AddBehavior(Element);
}

void THTMLDesignerCommands::HideFocusRect()
{
    // The pointer is not cleared here; that is left to the wrapper's destroy handler.
    if (FFocusBehavior) FFocusWrapper->RemoveBehavior(FFocusBehavior);
}

void THTMLDesignerCommands::DisplayEditFocusRect(THTMLElement* Element)
{
    // Takes the old rectangle off first, so the wrapper holds one at a time. The wrapper is used
    // with the class and handlers it already has.
    HideEditFocusRect();
    FEditFocusWrapper->AddBehavior(Element);
}

void THTMLDesignerCommands::HideEditFocusRect()
{
    if (FEditFocusBehavior) FEditFocusWrapper->RemoveBehavior(FEditFocusBehavior);
}

// ---- Element dialogs ----

void THTMLDesignerCommands::runElementDialog(TBaseHTMLTagDialog* Dialog, THTMLElement* Element, const QString& Tag,
                                             bool DocumentPath)
{
    // The dialog is owned from here and deleted on every way out, including the early return after
    // ShowModal. Callers must not touch their pointer afterwards, except to null it.
    std::unique_ptr<TBaseHTMLTagDialog> owned(Dialog);
    // Each change restarts the timer, so a run of quick changes leads to one inspector update
    // after the last of them.
    Dialog->OnChange = [this](TBaseHTMLTagDialog*) { StartSelectionTimer(); };
    if (DocumentPath) {
        const IPtr<TDocumentModule> module = currentModuleOf();
        // The path is the module's folder with a closing slash: /site/page.html gives /site/.
        if (module) Dialog->Path = QFileInfo(module->FileName()).absolutePath() + u'/';
    }
    Dialog->SetWebBrowser(WebBrowser());
    Dialog->OnGetInsertionPoint = [this](TBaseHTMLTagDialog*, TMarkupPointer* At, bool& Handled) {
        TWebBrowserEx* b = WebBrowser();
        if (!b || !At) return;
        // With controls selected, the new element goes after the first of them; otherwise it goes
        // to the caret. Handled becomes true only if the pointer really found a place.
        if (b->SelectionType() == stControl && b->SelectionControls()->length() > 0)
            At->MoveAdjacentToElement(b->SelectionControls()->item(0), ELEM_ADJ_AfterEnd);
        else At->MoveToPointer(b->Caret().get());
        Handled = At->IsPositioned();
    };
    // A given element is edited in place; without one the dialog starts from the bare tag.
    if (Element) Dialog->SetElement(Element);
    else Dialog->SetHTMLTag(Tag);
    // The history lists of the environment on the dialog's boxes.
    THistoryManager& history = EnvironmentHistory();
    // Pairs each box with the name of its history list. An input dialog adds no pair, so the loops
    // below do nothing for it.
    QList<std::pair<QComboBox*, QString>> lists;
    if (auto* t = dynamic_cast<THTMLTableDialog*>(Dialog))
        lists << std::pair{t->BackgroundCombo, u"HTMLTableInsertDlg.background"_s};
    if (auto* i = dynamic_cast<THTMLImageDialog*>(Dialog))
        lists << std::pair{i->SrcCombo, u"HTMLImageInsertDlg.src"_s}
              << std::pair{i->UseMapCombo, u"HTMLImageInsertDlg.usemap"_s};
    history.LoadLists();
    for (const auto& [box, name] : lists) {
        if (!box) continue;
        history.AddList(name);
        // The text is kept and put back after the loop, because adding the first item to an empty
        // QComboBox selects that item and would replace what the dialog had set.
        const QString text = box->currentText();
        for (const QString& item : history.Items(name))
            if (box->findText(item) < 0) box->addItem(item);
        box->setEditText(text);
    }
    const int result = Dialog->ShowModal();
    // Only a result of 1 records history; after a cancel the stored lists stay untouched.
    if (dynamic_cast<THTMLInputDialog*>(Dialog) || result != 1) return;
    for (const auto& [box, name] : lists) {
        if (!box) continue;
        const QString text = box->currentText();
        const bool image = dynamic_cast<THTMLImageDialog*>(Dialog) != nullptr;
        // For an image, text already in the list is not added again; for a table, Add is called
        // each time.
        if (!image || !history.Items(name).contains(text)) history.Add(name, text);
    }
    history.SaveLists();
}

void THTMLDesignerCommands::ExecuteInsertTableDialog(THTMLElement* Element)
{
    // The global is assigned before the call, so it is set while the dialog runs.
    runElementDialog(HTMLTableDialog = new THTMLTableDialog(), Element, u"TABLE"_s, true);
    // runElementDialog has deleted the dialog by now, so the pointer would dangle if it stayed.
    HTMLTableDialog = nullptr;
}

void THTMLDesignerCommands::ExecuteInsertImageDialog(THTMLElement* Element)
{
    runElementDialog(HTMLImageDialog = new THTMLImageDialog(), Element, u"IMG"_s, true);
    HTMLImageDialog = nullptr;
}

void THTMLDesignerCommands::ExecuteInsertInputDialog(THTMLElement* Element)
{
    // The false leaves the dialog's Path unset, as no document folder is passed for inputs.
    runElementDialog(HTMLInputDialog = new THTMLInputDialog(), Element, u"INPUT"_s, false);
    HTMLInputDialog = nullptr;
}

void THTMLDesignerCommands::elementCreated(const QString& Tag, THTMLElement* Element)
{
    // A DIV gets a starting size and a word of text, and the selection is left alone. Any other
    // tag falls through and is treated as a span.
    if (Tag == u"DIV"_s) {
        THTMLStyle s = Element->style();
        s.setWidth(u"100"_s);
        s.setHeight(u"100"_s);
        Element->setInnerText(u"Div"_s);
        return;
    }
    Element->setInnerText(u"Span"_s);
    // The word is selected for overtyping.
    TWebBrowserEx* b = WebBrowser();
    if (!b) return;
    // The two pointers stand just inside the start and end tags, so the selection covers the word
    // but not the element, and typing replaces the text within the span.
    auto start = b->MarkupServices().CreateMarkupPointer(), finish = b->MarkupServices().CreateMarkupPointer();
    OleCheck(start->MoveAdjacentToElement(Element, ELEM_ADJ_AfterBegin));
    OleCheck(finish->MoveAdjacentToElement(Element, ELEM_ADJ_BeforeEnd));
    b->SetTextSelection(start.get(), finish.get());
}

// ---- Timers, views and the inspector ----

IPtr<IHTMLSelectionManager> THTMLDesignerCommands::HTMLSelectionManager()
{
    // Made on demand. SwitchViews drops the manager, and the next call here then makes one with
    // updates allowed and no selection yet.
    if (!FSelectionManager) FSelectionManager = IPtr<IHTMLSelectionManager>(new THTMLSelectionManager);
    return FSelectionManager;
}

void THTMLDesignerCommands::StartSelectionTimer()
{
    // Stopping first means that a pending update is dropped too when updates are held.
    FSelectionTimer->stop();
    if (HTMLSelectionManager()->GetAllowUpdates()) FSelectionTimer->start();
}

void THTMLDesignerCommands::StopSelectionTimer() { FSelectionTimer->stop(); }

void THTMLDesignerCommands::SelectionTimerTimer(bool FromInspector)
{
    // One run for each start: the timer stays off until the next change.
    FSelectionTimer->stop();
    // The tag editor follows the designer's selection while it has not the
    // focus.
    if (!FShowingHTMLEditView && WebBrowser() && ::TagEditorFrm)
        if (TTagEditorPanel* panel = ::TagEditorFrm->ActiveTagEditor();
            panel && panel->TagEditor() && !panel->TagEditor()->Focused())
            panel->DesignerChanged(GetCurrentElement());
    // A value the inspector wrote leaves its rows as they are.
    if (!FromInspector) HTMLSelectionManager()->UpdatePropertyInspector();
}

void THTMLDesignerCommands::EditorCaretPosChange(const IPtr<IOTAEditView>& Sender)
{
    FCaretTimer->stop();
    // While the list is open, the caret timer stays stopped but a pending selection update is left
    // to run.
    if (kx::hintwiseListVisible()) return;
    StopSelectionTimer();
    if (!Sender || !FShowingHTMLEditView) return;
    const IPtr<TDocumentModule> module = currentModuleOf();
    // Only an HTML source view of a designer module starts the timer. Each further caret move
    // stops and restarts it, so parsing waits until the caret rests.
    if (module && Supports<IHTMLDesignerModule>(module) && editOptionsIdOf(Sender) == u"Kestrix.EditOptions.HTML"_s)
        FCaretTimer->start();
}

void THTMLDesignerCommands::CaretPosChangeTimerTimer()
{
    FCaretTimer->stop();
    bool tag = false;
    // The list may have opened since the timer was started, so it is tested again. In that case no
    // parse is done, and the inspector is cleared as if no tag had been found.
    if (!kx::hintwiseListVisible()) tag = kx::designer::parseToCaret(topEditView());
    if (tag) StartSelectionTimer();
    else HTMLSelectionManager()->ClearPropertyInspector();
}

void THTMLDesignerCommands::ModuleChanged(const QString&)
{
    if (!FShowingHTMLEditView) return;
    const IPtr<IOTAEditView> top = topEditView();
    TCustomEditControl* focused = kx::FocusedEditControl();
    if (!top || !Supports<INTAEditViewObject>(top) || !focused) return;
    // The change counts only if the top view is also the one holding the focus; typing elsewhere
    // does not start a parse.
    if (focused->EditView().get() == top.get()) FCaretTimer->start();
}

void THTMLDesignerCommands::SwitchViews(const IPtr<IOTAEditView>& Sender)
{
    // Cleared first, so a null Sender or a view with other edit options leaves the HTML edit state
    // off.
    FShowingHTMLEditView = false;
    FCaretTimer->stop();
    const QString id = Sender ? editOptionsIdOf(Sender) : QString();
    if (id != u"Kestrix.EditOptions.HTML"_s) {
        if (Sender) StopSelectionTimer();
    } else if (Sender) {
        FShowingHTMLEditView = true;
        StopSelectionTimer();
        // Dropping the manager also drops its selection object and any hold on updates, so the
        // source view starts with a fresh one.
        FSelectionManager = nullptr;
        // FShowingHTMLEditView must already be true here, or this call would return before
        // starting the caret timer.
        EditorCaretPosChange(Sender);
    }
}

// ---- Format Document and the editor ----

void THTMLDesignerCommands::EditFormatDocumentExecute()
{
    const IPtr<TDocumentModule> module = currentModuleOf();
    const IPtr<IHtmUpdater> updater = module ? Supports<IHtmUpdater>(module) : nullptr;
    if (!updater) return;
    const IPtr<IOTASourceEditor> source = updater->GetSourceEditor();
    if (!source) return;
    QString text;
    QStringList errors;
    if (!kx::designer::formatDocumentText(source, text, errors)) {
        // A page that does not parse cleanly is left as it is: its errors
        // go to the designer's message group.
        for (const QString& e : errors) HTMLErrorMgr()->AddToolMessage(source->GetFileName(), e, u"Error"_s, 0, 0);
        return;
    }
    // Position 0 replaces the whole document with the formatted text.
    WriteHTMLToEditor(0, text);
}

// Keeps the text before Pos and replaces everything from there on: with Pos 10 the first ten
// positions stay and the rest gives way to Text.
void THTMLDesignerCommands::WriteHTMLToEditor(int Pos, const QString& Text)
{
    const IPtr<TDocumentModule> module = currentModuleOf();
    const IPtr<IHtmUpdater> updater = module ? Supports<IHtmUpdater>(module) : nullptr;
    if (!updater) return;
    const IPtr<IOTAEditWriter> writer = updater->CreateWriter();
    if (!writer) return;
    writer->CopyTo(Pos);
    // The largest 32-bit int stands for the end of the buffer. CopyTo must come before it, or the
    // part to be kept would be deleted as well.
    writer->DeleteTo(0x7FFFFFFF);
    writer->Insert(Text);
}

void THTMLDesignerCommands::ShowMarkupEditorExecute()
{
    const IPtr<TDocumentModule> module = currentModuleOf();
    if (module) kx::showModule(module->FileName());
}

// The read-only state is on the palette exactly while no browser is attached, which is why
// browserChanged calls this for both cases.
void THTMLDesignerCommands::UpdateHTMLPalette()
{
    const IPtr<IOTAPaletteServices> palette = Supports<IOTAPaletteServices>(KestrixIDEServices());
    if (!palette) return;
    if (WebBrowser()) palette->RemovePaletteState(u"HTMLDesignerReadOnly"_s);
    else palette->SetPaletteState(u"HTMLDesignerReadOnly"_s, true);
}

void THTMLDesignerCommands::SelectDocument()
{
    TWebBrowserEx* b = WebBrowser();
    if (!b) return;
    // Despite the name nothing ends up selected: the selection is cleared and the caret goes to
    // the start of the body. Without a body only the clearing happens.
    b->ClearSelection();
    THTMLElement* body = b->Document()->body();
    if (!body) return;
    auto p = b->MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(body, ELEM_ADJ_AfterBegin);
    b->MoveCaretToPointer(p.get());
}

// Lasts until the next browserChanged, which allows tag editing again.
void THTMLDesignerCommands::SetAllowTagEditing(bool Value) { FAllowTagEditing = Value; }
