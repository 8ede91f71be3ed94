// The design commands' form: its actions, tool bars, menus and components,
// the toolbar form's overrides and the global object.
#include "HTMLDesignCommandTables.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "webpagedesigner/HTMLDesignerIntf.h"
#include "webpagedesigner/HTMLDesignerOptions.h"

#include "hostcontrols/WebColorDlg.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/IDEUtils.h"
#include "hostdesign/MainMenu.h"
#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

#include <QPointer>

#include <utility>

// A using-directive of its own keeps this unit out of the parser's units'
// unity batches: the browser control and the markup parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace {

// The form is owned by the application, which may free it first. The QPointer turns null when that
// happens, so finalization and BrowserModified can test it instead of following a dead pointer.
QPointer<THTMLDesignerCommands> gCommands;
// The page files' default images, going with the package.
kx::RegistrationList gDefaultImages;

// The default image of a file kind, taken away only while it is still ours.
kx::RegistrationHandle addDefaultImage(const QString& Extension, int ImageIndex)
{
    // Registration takes effect at once, while the undoing is packed into the returned handle with
    // copies of both values. Say .html was given image 42 here and something else has since made
    // it 50: on release the lookup gives 50, not 42, and the newer registration stays. Without the
    // comparison, releasing would wipe it out.
    RegisterDefaultImageIndex(Extension, ImageIndex);
    return kx::RegistrationHandle([Extension, ImageIndex] {
        if (DefaultImageIndex(Extension) == ImageIndex) UnregisterDefaultImageIndex(Extension);
    });
}

} // namespace

// The helper objects are made in the initialiser list because the four steps in the body use them:
// createActions hands out the updater, createComponents sets up the wrappers and timers,
// createMenus fills the menus. Those made with this as their owner go with the form; the glyph
// table and the colour dialog are held by unique_ptr.
THTMLDesignerCommands::THTMLDesignerCommands(TComponent* AOwner)
    : TIDEToolbarForm(AOwner), FCommandUpdater(new TWebBrowserCommandUpdater(this)), FEditHost(new THTMLEditHost(this)),
      FTableDesigner(new THTMLTableDesigner(this)), FDragDropDesigner(new THTMLDragDropDesigner(this)),
      FRegionDesigner(new THTMLRegionDesigner(this)), FSelectionDesigner(new TSelectionDesigner(this)),
      FGridWrapper(new TBehaviorWrapper(this)), FFocusWrapper(new TBehaviorWrapper(this)),
      FEditFocusWrapper(new TBehaviorWrapper(this)), FRegionWrapper(new TBehaviorWrapper(this)),
      FGlyphTable(std::make_unique<TGlyphTable>()), FColorDlg(std::make_unique<TWebColorDlg>()),
      FViewMenuItems(new TMenuItem(this)), FMainMenu(new TMainMenu(this)), FEditMenuCmds(new TPopupMenu(this)),
      FFormatDocumentMenuItem(new TMenuItem(this)), FHTMLImageList(new TImageList(this)),
      FSelectionTimer(new QTimer(this)), FCaretTimer(new QTimer(this))
{
    SetName(u"HTMLDesignerCommands"_s);
    // This has to come first. The three steps after it find actions by name and mostly use the
    // result untested, and the format bar needs the combo actions that are made at the end of this
    // one.
    createActions();
    createComponents();
    createToolBars();
    createMenus();
}

THTMLDesignerCommands::~THTMLDesignerCommands()
{
    // Takes the merged menus back out of the host's main menu while the form is still whole; their
    // items belong to this form and go with it. It does no harm when nothing was merged, which is
    // the case when Setup fails and the new form is deleted straight away.
    ShowInHost(false);
    for (TToolBar* b : {FDesignBar.data(), FFormatBar.data(), FTableBar.data()}) kx::unregisterToolBar(b);
    // The updater's browser goes first, so no browser-change step runs on
    // what is being taken down.
    FCommandUpdater->OnBrowserChanged = nullptr;
    FCommandUpdater->SetWebBrowser(nullptr);
    // The wrappers go after this object as its children: their behaviours'
    // destroy events must not reach it.
    for (TBehaviorWrapper* w : {FGridWrapper, FFocusWrapper, FEditFocusWrapper, FRegionWrapper})
        if (w) w->OnBehaviorDestroy = nullptr;
}

void THTMLDesignerCommands::createActions()
{
    // Makes one action per table row. The field values are copied into the action, so the table is
    // not needed again for it, and the handlers are attached later by name.
    for (const kx::designer::TActionRow& r : kx::designer::designActionRows()) {
        TAction* a = r.Make(this);
        a->SetName(QString::fromLatin1(r.Name));
        a->SetCategory(QString::fromLatin1(r.Category));
        a->SetCaption(QString::fromLatin1(r.Caption));
        a->SetHint(QString::fromLatin1(r.Hint));
        a->SetImageIndex(r.Image);
        a->SetHelpContext(r.Help);
        a->SetShortCut(r.Key);
        // Kept as a Qt property, so code that wants the flag reads it by the name "AutoCheck"
        // rather than through a TAction method.
        a->setProperty("AutoCheck", r.AutoCheck);
        // The table mixes two kinds of action. Those derived from TWebBrowserAction are given the
        // shared updater, through which they reach the current browser; for a plain TAction the
        // cast gives null and the step is skipped.
        if (auto* w = dynamic_cast<TWebBrowserAction*>(a)) w->SetCommandUpdater(FCommandUpdater);
        ActionList()->AddAction(a);
        // Collects the categories without repeats, in the order of their first row. Rows with an
        // empty category, such as EditFormatDocument, still become actions but add no entry here.
        if (!Categories().contains(a->Category()) && !a->Category().isEmpty()) Categories() << a->Category();
    }
    // One class serves both tags, so the tag is filled in after the loop. The static_cast relies
    // on the rows for DIV and SPAN being made with make<TWebBrowserInsertTag>; a different class
    // in the table would still compile here and go wrong at run time.
    static_cast<TWebBrowserInsertTag*>(Action(u"WebBrowserInsertDIVTag"_s))->Tag = u"DIV"_s;
    static_cast<TWebBrowserInsertTag*>(Action(u"WebBrowserInsertSPANTag"_s))->Tag = u"SPAN"_s;
    static_cast<TWebBrowserInsertTag*>(Action(u"WebBrowserInsertDIVTag"_s))->OnElementCreated =
        [this](TWebBrowserInsertTag*, THTMLElement* e) { elementCreated(u"DIV"_s, e); };
    static_cast<TWebBrowserInsertTag*>(Action(u"WebBrowserInsertSPANTag"_s))->OnElementCreated =
        [this](TWebBrowserInsertTag*, THTMLElement* e) { elementCreated(u"SPAN"_s, e); };
    Action(u"HTMLUseFormattingAction"_s)->SetChecked(true);

    // The combo actions, in the category of the bold action.
    TAction* bold = Action(u"WebBrowserBold1"_s);
    // The names must match the "@" entries of the format bar. These actions bypass the loop above,
    // so whatever the loop sets and they need has to be set here too. Their category, taken from
    // the bold action, was listed by the loop already.
    const std::pair<TAction*, const char*> combos[] = {{new TFontNameAction(this), "FontNameAction"},
                                                       {new TFontSizeAction(this), "FontSizeAction"},
                                                       {new TBlockFormatsAction(this), "BlockFormatsAction"}};
    // Matched to the combos by position through i, so the two lists must keep the same order and
    // length.
    const char* captions[] = {"Font Name", "Font Size", "Block Formats"};
    int i = 0;
    for (const auto& [a, name] : combos) {
        a->SetName(QString::fromLatin1(name));
        a->SetCaption(QString::fromLatin1(captions[i++]));
        a->SetCategory(bold->Category());
        // The init-capture copies the pointer out of the structured binding, so the handler keeps
        // its own action after the loop has moved on.
        a->OnUpdate = [this, a = a](TComponent*) { comboActionUpdate(a); };
        ActionList()->AddAction(a);
    }
    // "HTML Align" is not offered for customisation.
    Categories().removeAll(u"HTML Align"_s);
}

void THTMLDesignerCommands::createComponents()
{
    // Both timers fire once per start, 175 ms after it. Starting a QTimer that is already running
    // begins the wait again, so a burst of starts ends in a single call of the handler.
    FSelectionTimer->setInterval(175);
    FSelectionTimer->setSingleShot(true);
    FCaretTimer->setInterval(175);
    FCaretTimer->setSingleShot(true);
    QObject::connect(FSelectionTimer, &QTimer::timeout, this, [this] { SelectionTimerTimer(); });
    QObject::connect(FCaretTimer, &QTimer::timeout, this, [this] { CaretPosChangeTimerTimer(); });
    FColorDlg->StayOnTop = false;
    FColorDlg->AllowColorNames = false;

    FGridWrapper->BehaviorID = QUuid(u"{4BBFE5C3-8F0D-4A45-929B-026D3949929A}"_s);
    FGridWrapper->URL = u"grid"_s;
    FFocusWrapper->BehaviorID = QUuid(u"{F71D12EF-5CA9-44BA-8B6E-4B3980B44486}"_s);
    FFocusWrapper->URL = u"Focus"_s;
    FEditFocusWrapper->BehaviorID = QUuid(u"{DB6B2CB3-CA44-47E8-8305-06DB7C0D1189}"_s);
    FEditFocusWrapper->URL = u"EditFocus"_s;
    FRegionWrapper->BehaviorID = QUuid(u"{B2CED90C-BB32-4422-9AC6-722F98470B30}"_s);
    FRegionWrapper->URL = u"ControlRegion"_s;
    FEditFocusWrapper->BehaviorClass = [] { return new TEditFocusBehavior; };
    // The form keeps a plain pointer to the behaviour made last. When one is destroyed, the
    // pointer is cleared only if it is that one: if B is created before A goes, A's destroy event
    // finds B stored and leaves it alone.
    FEditFocusWrapper->OnBehaviorCreated = [this](TBehaviorWrapper*, TElementBehavior* b) { FEditFocusBehavior = b; };
    FEditFocusWrapper->OnBehaviorDestroy = [this](TBehaviorWrapper*, TElementBehavior* b) {
        if (FEditFocusBehavior == b) FEditFocusBehavior = nullptr;
    };
    // The region behaviour's factory is the frame's (it gives the wrapper one).
    FRegionWrapper->OnBehaviorCreated = [this](TBehaviorWrapper*, TElementBehavior* b) { FRegionBehavior = b; };
    // The same bookkeeping as for the edit focus behaviour. The destructor takes these destroy
    // handlers away, since they write to members of this form.
    FRegionWrapper->OnBehaviorDestroy = [this](TBehaviorWrapper*, TElementBehavior* b) {
        if (FRegionBehavior == b) FRegionBehavior = nullptr;
    };

    // Options: positioning, snapping, the grid and the table highlight.
    THTMLDesignerAddInOptions& options = designerOptions();
    // The option has its own enumeration: dpGridLayout becomes pmAbsolute, and whatever else it
    // holds becomes pmFlow.
    SetDefaultPositioning(options.GetDefaultPositioning() == dpGridLayout ? pmAbsolute : pmFlow);
    FEditHost->SnapToGrid = options.DesignerOptSnapToGrid.Value();
    // The check mark and the edit host's SnapToGrid hold the same state twice. They start equal
    // here, and the action's handler further down changes both together.
    Action(u"HTMLSnapToGridActn"_s)->SetChecked(FEditHost->SnapToGrid);
    // This sets the check mark and nothing more; the grid itself is switched by ShowGrid, which
    // the action's handler calls.
    Action(u"HTMLGridActn"_s)->SetChecked(options.DesignerOptShowGrid.Value());
    FEditHost->GridSizeX = options.DesignerOptGridSizeX.Value();
    FEditHost->GridSizeY = options.DesignerOptGridSizeY.Value();
    FTableDesigner->HighlightColor = options.DesignerHighlightColor.Value();
    FTableDesigner->HighlightBorderColor = options.DesignerHighlightColor.Value();

    // The glyph table: the package's images as Qt resources.
    const struct {
        const char* Tag;
        const char* Image;
        int Type;
        int Width;
    } glyphs[] = {{"a", "ANCHOR", 0, 20},        {"br", "BR", 0, 20},          {"script", "SCRIPT", 0, 20},
                  {"comment", "COMMENT", 1, 20}, {"div", "DIVBGN", 0, 43},     {"div", "DIVEND", 1, 43},
                  {"form", "FORMBGN", 0, 43},    {"form", "FORMEND", 1, 43},   {"p", "PBGN", 0, 20},
                  {"p", "PEND", 1, 20},          {"span", "SPANBGN", 0, 43},   {"span", "SPANEND", 1, 43},
                  {"style", "STYLE", 0, 20},     {"unknown", "UNKNOWN", 0, 23}};
    // Image names become Qt resource paths, so "ANCHOR" is read from ":/GIFS/ANCHOR". The tags
    // div, form, p and span have two rows, one image ending in BGN with Type 0 and one ending in
    // END with Type 1, so a tag by itself does not single out a row.
    for (const auto& g : glyphs)
        FGlyphTable->AddGlyph(QString::fromLatin1(g.Tag), u":/GIFS/"_s + QString::fromLatin1(g.Image), g.Type, 3, 3, 0,
                              g.Width, 15);

    // The updater tracks the colour commands and overwrite.
    for (int c : {IDM_BACKCOLOR, IDM_FORECOLOR, IDM_OVERWRITE}) FCommandUpdater->RegisterCommand(c);
    // After a command has run, the selection work is left to the timer instead of being done
    // inside the command's own call.
    FCommandUpdater->OnAfterCommand = [this](TWebBrowserCommandUpdater*, int) { StartSelectionTimer(); };
    FCommandUpdater->OnBrowserChanged = [this](TComponent*) { browserChanged(); };

    // The designer's images: not-TrueType, TrueType, the markup file, its
    // container; the markup file's image is the default of .html and .htm.
    for (const QColor c : {QColor(Qt::gray), QColor(Qt::darkBlue), QColor(Qt::darkGreen), QColor(Qt::darkYellow)}) {
        // The images are plain 16 by 16 squares, and their order in the loop is their meaning:
        // gray is 0, dark blue 1, dark green 2, dark yellow 3. A reordered or inserted colour
        // shifts the offsets used below.
        QPixmap p(16, 16);
        p.fill(c);
        FHTMLImageList->Add(QIcon(p));
    }
    // The images are appended to the host's shared list, and the result is used as the place of
    // the first one. If that is 40, the markup file's image is 40 + 2 = 42, which is the number
    // registered for .html and .htm. The handles sit in the unit's global list, not in the form,
    // and finalization releases them.
    FImageOffset = kx::HostImageList()->AddImages(FHTMLImageList);
    gDefaultImages << addDefaultImage(u".html"_s, FImageOffset + 2) << addDefaultImage(u".htm"_s, FImageOffset + 2);

    // Wiring of the actions this form runs itself.
    auto on = [this](const char* name, std::function<void()> run) {
        // The action is looked up once, at wiring time, so a name that is not in the table shows
        // up while the form is being built, not at the first click. The sender argument is
        // dropped, as the handlers know their action.
        Action(QString::fromLatin1(name))->OnExecute = [run = std::move(run)](TComponent*) { run(); };
    };
    // Like the helper above but for OnUpdate, and it passes the action on, so one rule can serve
    // several actions. The captured pointer stays good because the action belongs to this form.
    auto update = [this](const char* name, std::function<void(TAction*)> run) {
        TAction* a = Action(QString::fromLatin1(name));
        a->OnUpdate = [run = std::move(run), a](TComponent*) { run(a); };
    };
    on("HTMLGridActn", [this] {
        TAction* a = Action(u"HTMLGridActn"_s);
        // The check mark is flipped first and then read back, so ShowGrid gets the new state.
        a->SetChecked(!a->Checked());
        ShowGrid(a->Checked());
    });
    on("HTMLSnapToGridActn", [this] {
        TAction* a = Action(u"HTMLSnapToGridActn"_s);
        a->SetChecked(!a->Checked());
        FEditHost->SnapToGrid = a->Checked();
    });
    on("HTMLShowGlyphsAction", [this] {
        TAction* a = Action(u"HTMLShowGlyphsAction"_s);
        // HTMLShowGlyphsActionExecute takes no argument, so the new state has to be on the action
        // before the call.
        a->SetChecked(!a->Checked());
        HTMLShowGlyphsActionExecute();
    });
    auto* zero = Action(u"WebBrowserZeroBorder1"_s);
    // The handler flips the check mark and then calls ExecuteTarget itself. The static_cast
    // depends on the table making this action as a TWebBrowserZeroBorder.
    zero->OnExecute = [zero](TComponent*) {
        zero->SetChecked(!zero->Checked());
        static_cast<TWebBrowserZeroBorder*>(zero)->ExecuteTarget();
    };
    // Tag Editor: the design view showing the updater's browser shows it.
    on("HTMLShowTagEditorAction", [this] {
        // Two things can be missing: there may be no browser, or no view frame that shows it.
        // Either way view is null and the command does nothing; the update rule below disables the
        // action in the same two cases.
        if (THTMLViewFrame* view = WebBrowser() ? FindViewFrame(WebBrowser()) : nullptr) view->ViewTagEditor();
    });
    update("HTMLShowTagEditorAction", [this](TAction* a) {
        THTMLViewFrame* view = WebBrowser() ? FindViewFrame(WebBrowser()) : nullptr;
        a->SetEnabled(view && view->CanViewTagEditor());
    });
    on("HTMLBackColor", [this] { colorCommand(IDM_BACKCOLOR); });
    on("HTMLForeColor", [this] { colorCommand(IDM_FORECOLOR); });
    on("HTMLInsertTableAction", [this] {
        // The dialogs serve two purposes. With nullptr, as here, they are opened to insert
        // something new; the properties actions further down pass the element to be edited. The
        // timer start afterwards lets the form catch up with the changed selection.
        ExecuteInsertTableDialog(nullptr);
        StartSelectionTimer();
    });
    on("HTMLInsertImageAction", [this] {
        ExecuteInsertImageDialog(nullptr);
        StartSelectionTimer();
    });
    on("HTMLInsertInputAction", [this] {
        ExecuteInsertInputDialog(nullptr);
        StartSelectionTimer();
    });
    // Element() is asked when the command runs, not when it is wired, so the dialog gets the
    // element the action holds at that moment.
    Action(u"HTMLTablePropertiesAction"_s)->OnExecute = [this](TComponent*) {
        ExecuteInsertTableDialog(
            static_cast<TWebBrowserElementAction*>(Action(u"HTMLTablePropertiesAction"_s))->Element());
    };
    Action(u"HTMLTableCellAction"_s)->OnExecute = [this](TComponent*) {
        // The dialog works on tables, so the search climbs from the cell through its parents, for
        // instance td, tr, tbody, table. With nested tables the innermost one around the cell is
        // found. If the parents run out, e is null and no dialog opens.
        THTMLElement* e = static_cast<TWebBrowserElementAction*>(Action(u"HTMLTableCellAction"_s))->Element();
        while (e && !e->isTable()) e = e->parentElement();
        if (e) ExecuteInsertTableDialog(e);
    };
    Action(u"HTMLImageAction"_s)->OnExecute = [this](TComponent*) {
        ExecuteInsertImageDialog(static_cast<TWebBrowserElementAction*>(Action(u"HTMLImageAction"_s))->Element());
    };
    Action(u"HTMLInputAction"_s)->OnExecute = [this](TComponent*) {
        ExecuteInsertInputDialog(static_cast<TWebBrowserElementAction*>(Action(u"HTMLInputAction"_s))->Element());
    };
    on("EditFormatDocument", [this] { EditFormatDocumentExecute(); });
    on("ShowMarkupEditor", [this] { ShowMarkupEditorExecute(); });
    update("HTMLGridActn", [this](TAction* a) { gridRuleUpdate(a); });
    update("HTMLSnapToGridActn", [this](TAction* a) { gridRuleUpdate(a); });
    update("HTMLShowGlyphsAction", [this](TAction* a) { a->SetEnabled(WebBrowser() != nullptr); });
    update("ShowMarkupEditor", [this](TAction* a) { a->SetEnabled(WebBrowser() != nullptr); });
    for (const char* insert : {"HTMLInsertTableAction", "HTMLInsertImageAction", "HTMLInsertInputAction"})
        update(insert, [this](TAction* a) { insertRuleUpdate(a); });
    for (const char* color : {"HTMLBackColor", "HTMLForeColor"})
        update(color, [this, color](TAction* a) {
            // Compares the text, not the pointers, as equal literals need not share an address.
            // Capturing color itself is fine because string literals last for the whole run.
            const int command = QLatin1String(color) == QLatin1String("HTMLBackColor") ? IDM_BACKCOLOR : IDM_FORECOLOR;
            // CommandState answers with flag bits, of which the enabled bit is picked out. Both
            // colour commands were registered with the updater above for this purpose.
            a->SetEnabled(FCommandUpdater->CommandState(command) & OLECMDF_ENABLED);
        });
    update("HTMLInsertUserControlAction", [this](TAction* a) {
        TWebBrowserEx* b = WebBrowser();
        // The tests run left to right and stop at the first failure: without a browser nothing
        // further is asked, and the check of the caret position comes last, once there is a body
        // and the browser is not in user mode.
        a->SetEnabled(b && b->Document()->body() && !b->UserMode() && CanInsertControlAtCurrentPosition(b));
    });
    update("EditFormatDocument", [this](TAction* a) {
        const IPtr<TDocumentModule> module = kx::currentModule();
        // The item is shown for a designer module while the updater has no browser; as soon as one
        // is attached it disappears.
        a->SetVisible(module && !WebBrowser() && Supports<IHTMLDesignerModule>(module));
    });
    // Viewing in a browser and the repository, through the module.
    auto viewIn = [](bool With) {
        // The current module is looked up on each run because it changes with the user's work. No
        // module, or one without the interface, means nothing happens. The lambda captures
        // nothing, so both handlers can hold a copy of it.
        const IPtr<TDocumentModule> module = kx::currentModule();
        if (const IPtr<IViewInBrowserModule> v = module ? Supports<IViewInBrowserModule>(module) : nullptr) {
            if (With) v->ViewWith();
            else v->ViewInBrowser();
        }
    };
    on("ViewInBrowser", [viewIn] { viewIn(false); });
    on("BrowseWith", [viewIn] { viewIn(true); });
    on("AddToRepository", [] {
        const IPtr<TDocumentModule> module = kx::currentModule();
        if (const IPtr<IAddToRepositoryModule> r = module ? Supports<IAddToRepositoryModule>(module) : nullptr)
            r->AddToRepository();
    });
    for (const bool with : {false, true})
        update(with ? "BrowseWith" : "ViewInBrowser", [with](TAction* a) {
            const IPtr<TDocumentModule> module = kx::currentModule();
            const IPtr<IViewInBrowserModule> v = module ? Supports<IViewInBrowserModule>(module) : nullptr;
            if (!v) {
                // Without the interface "View In Browser" only disables;
                // "Browse With..." hides.
                if (with) a->SetVisible(false);
                else a->SetEnabled(false);
                return;
            }
            bool busy = false;
            // The query answers two things: its result says whether the item is shown, and busy,
            // which it may set, whether it is greyed. The SetEnabled line must therefore come
            // after this one. A result of true with busy set gives a visible but disabled item.
            a->SetVisible(with ? v->CanViewWith(busy) : v->CanViewInBrowser(busy));
            a->SetEnabled(!busy);
        });
    update("AddToRepository", [](TAction* a) {
        const IPtr<TDocumentModule> module = kx::currentModule();
        const IPtr<IAddToRepositoryModule> r = module ? Supports<IAddToRepositoryModule>(module) : nullptr;
        a->SetEnabled(r && r->CanAddToRepository());
    });
    // Starting values, in force until the update rules above first run and ask the updater.
    Action(u"HTMLBackColor"_s)->SetEnabled(true);
    Action(u"HTMLForeColor"_s)->SetEnabled(true);
}

// Builds one of the three tool bar combos, chosen by the class of its action. The box starts
// disabled. Whatever is neither a font size nor a font name action is treated as block formats, so
// a fourth kind would need its own branch before the last else. The parameter Action hides the
// form's lookup method of the same name in here.
TComboBoxEx* THTMLDesignerCommands::makeCombo(TComponent* Owner, TAction* Action)
{
    auto* box = new TComboBoxEx(Owner);
    box->SetAction(Action);
    box->AutoComplete = true;
    box->SetEnabled(false);
    int cmd = 0;
    if (dynamic_cast<TFontSizeAction*>(Action)) {
        box->SetName(u"FontSizeCombo"_s);
        box->SetBounds(0, 0, 61, 22);
        box->SetHint(u"Select font size"_s);
        for (int i = 1; i <= 7; ++i) box->AddItem(QString::number(i));
        cmd = IDM_FONTSIZE;
    } else if (dynamic_cast<TFontNameAction*>(Action)) {
        box->SetName(u"FontNameCombo"_s);
        box->SetBounds(0, 0, 145, 22);
        box->SetHint(u"Select font"_s);
        box->AddItem(u"One"_s);
        cmd = IDM_FONTNAME;
        box->OnKeyDown = [this, box](TComponent*, int& key) {
            // A typed font name is applied with the Enter key, without a choice from the list.
            // Plain 13 is tested beside Qt's two key codes because those have other values than
            // the carriage return character.
            if (key == 13 || key == Qt::Key_Return || key == Qt::Key_Enter) ComboSelect(box, IDM_FONTNAME);
        };
        box->OnChange = [this, box](TComponent*) { FontNameComboChange(box); };
        box->OnDropDown = [this, box](TComponent*) { FontNameComboDropDown(box); };
    } else {
        box->SetName(u"BlockFmtsCombo"_s);
        box->SetBounds(0, 0, 111, 22);
        box->SetHint(u"Select block format"_s);
        cmd = IDM_BLOCKFMT;
    }
    // The command number is captured by value, so a single ComboSelect serves all three boxes.
    // Being a lambda that names its box, this handler cannot simply be copied to another combo,
    // which is why CreateToolbarControl makes it again.
    box->OnSelect = [this, box, cmd](TComponent*) { ComboSelect(box, cmd); };
    box->OnEnter = [this, box](TComponent*) { ComboEnter(box); };
    return box;
}

void THTMLDesignerCommands::createToolBars()
{
    // Turns one of the string tables into a bar. Bars start hidden, and ShowInHost decides when
    // they are seen.
    auto build = [this](const char* name, const char* caption, int width, std::span<const char* const> items) {
        auto* bar = new TToolBar(this);
        bar->SetName(QString::fromLatin1(name));
        bar->Caption = QString::fromLatin1(caption);
        bar->ButtonWidth = width;
        bar->Wrapable = false;
        bar->Visible = false;
        int n = 0;
        for (const char* item : items) {
            auto* button = new TToolButton(bar);
            button->SetName(QStringLiteral("%1Button%2").arg(QLatin1String(name)).arg(n++));
            const QString s = QString::fromLatin1(item);
            if (s == u"-"_s) button->IsDivider = true;
            else if (s.startsWith(u'@')) {
                TAction* a = Action(s.mid(1));
                button->SetAction(a);
                // The combo is owned by the form, not by the bar or the button that shows it.
                TComboBoxEx* box = makeCombo(this, a);
                button->SetControl(box);
                // The form remembers the current combo of each kind. CreateToolbarControl later
                // compares against these fields and moves them on when it replaces a box.
                if (dynamic_cast<TFontSizeAction*>(a)) FFontSizeCombo = box;
                else if (dynamic_cast<TFontNameAction*>(a)) FFontNameCombo = box;
                else FBlockFmtsCombo = box;
            } else button->SetAction(Action(s));
            bar->InsertButton(-1, button);
        }
        return bar;
    };
    FDesignBar = build("HTMLDesignToolBar", "HTML Design", 26, kx::designer::designBarItems());
    FFormatBar = build("HTMLFormatToolBar", "HTML Format", 24, kx::designer::formatBarItems());
    FTableBar = build("HTMLTableToolBar", "HTML Table", 24, kx::designer::tableBarItems());
}

void THTMLDesignerCommands::createMenus()
{
    // A stack of the menus being filled, with the main menu's root at the bottom. New items go
    // into the one on top; ">" pushes and "<" pops.
    std::vector<TMenuItem*> open{FMainMenu->Items()};
    TMenuItem* last = nullptr;
    int n = 0;
    for (const char* entry : kx::designer::menuItems()) {
        const QString s = QString::fromLatin1(entry);
        auto add = [&](TMenuItem* item) {
            // A running number gives a name to items that get no better one, such as separators
            // and inner submenus. Action items are renamed further down.
            item->SetName(QStringLiteral("HTMLMenuItem%1").arg(n++));
            open.back()->Add(item);
            last = item;
        };
        if (s.startsWith(u'>')) {
            auto* item = new TMenuItem(this);
            item->SetCaption(s.mid(1));
            add(item);
            // The size is tested before the push, so 1 means that the item sits directly in the
            // main menu. "&Format" gives HTMLFormatMenu, while the "Insert" inside Table keeps its
            // number and does not clash with the top menu HTMLInsertMenu.
            if (open.size() == 1) item->SetName(u"HTML"_s + QString(s.mid(1)).remove(u'&').remove(u' ') + u"Menu"_s);
            open.push_back(item);
        } else if (s == u"<"_s) {
            // The variable last stays as it was, so an "=" or "!" right after "<" would change the
            // last item inside the closed submenu, not the submenu itself.
            open.pop_back();
        } else if (s == u"-"_s || s == u"~"_s) {
            auto* item = new TMenuItem(this);
            item->SetCaption(u"-"_s);
            item->SetVisible(s == u"-"_s);
            add(item);
        } else if (s == u"!"_s) {
            // Hidden on its own: the item keeps the action's caption and
            // runs it, but does not follow (or set) its visibility.
            if (last && last->Action()) {
                TAction* a = last->Action();
                last->SetAction(nullptr);
                last->SetCaption(a->Caption());
                last->OnClick = [a](TComponent*) { a->Execute(); };
                // The action's own name goes to the item that shows it.
                last->SetName(a->Name() + u"HiddenItem"_s);
            }
            if (last) last->SetVisible(false);
        } else if (s.startsWith(u'=')) {
            // Replaces the caption that came from the action, for this item alone: under Delete,
            // "Delete Table" is shortened to "Table" while the action keeps its full caption for
            // other places.
            if (last) last->SetCaption(s.mid(1));
        } else if (s.startsWith(u'?')) {
            auto* item = new TMenuItem(this);
            item->SetCaption(s.mid(1));
            item->SetEnabled(false);
            item->SetVisible(false);
            item->SetImageIndex(16);
            add(item);
        } else {
            auto* item = new TMenuItem(this);
            item->SetAction(Action(s));
            add(item);
            // Items are named by their action ("WebBrowserBold1Item"); an
            // action's second shown item by its menu as well.
            QString name = s + u"Item"_s;
            // The search has to come before SetName, while the new item still has its number;
            // otherwise it could find itself. A second item for bold in the Font menu would be
            // named WebBrowserBold1FontItem.
            if (FMainMenu->FindItem(name)) name = s + open.back()->Caption().remove(u'&').remove(u' ') + u"Item"_s;
            item->SetName(name);
        }
    }
    // The view-menu items the Design view moves into the host's menu.
    auto* line = new TMenuItem(this);
    line->SetCaption(u"-"_s);
    FViewMenuItems->Add(line);
    for (const char* name : {"HTMLGridActn", "HTMLSnapToGridActn", "WebBrowserZeroBorder1", "HTMLShowGlyphsAction",
                             "HTMLShowTagEditorAction"}) {
        auto* item = new TMenuItem(this);
        // Same naming pattern as in the main menus. That works because none of these five actions
        // is in the menu list.
        item->SetName(QString::fromLatin1(name) + u"Item"_s);
        item->SetAction(Action(QString::fromLatin1(name)));
        FViewMenuItems->Add(item);
    }
    FFormatDocumentMenuItem->SetName(u"FormatDocumentMenuItem"_s);
    FFormatDocumentMenuItem->SetAction(Action(u"EditFormatDocument"_s));
    // A first home for the item. RegisterHTMLDesignerCommands moves it to the host's Edit menu
    // when there is one.
    FEditMenuCmds->Items()->Add(FFormatDocumentMenuItem);
}

void THTMLDesignerCommands::ShowInHost(bool On)
{
    for (TToolBar* b : {FDesignBar.data(), FFormatBar.data(), FTableBar.data()})
        if (b) b->Visible = On;
    TMainMenu* host = kx::HostMainMenu();
    // A filled FMergedMenus means the menus are in the host already, so a second call with true
    // does not insert them again.
    if (On && FMergedMenus.isEmpty()) {
        TMenuItem* views = host->FindItem(u"ViewsMenu"_s);
        // The menus go right after the host's Views menu, provided it is a top menu, and otherwise
        // at the end. With Views at index 2, at starts at 3 and the three menus land on 3, 4 and
        // 5.
        int at = views && views->Parent() == host->Items() ? views->MenuIndex() + 1 : host->Items()->Count();
        // Takes the first item until none is left, which keeps the order. Each is removed from its
        // old menu before it is inserted in the new one.
        while (FMainMenu->Items()->Count() > 0) {
            TMenuItem* item = FMainMenu->Items()->Items(0);
            FMainMenu->Items()->Remove(item);
            host->Items()->Insert(at++, item);
            FMergedMenus << item;
        }
    } else if (!On) {
        // The exchange empties the list before the loop, so the next call with true merges afresh.
        // The pointers are guarded: an item the host has destroyed in the meantime reads as null
        // and is passed over.
        for (const QPointer<TMenuItem>& item : std::exchange(FMergedMenus, {}))
            if (item) {
                if (item->Parent()) item->Parent()->Remove(item);
                FMainMenu->Items()->Add(item);
            }
    }
}

// Decides what the customising dialog may offer. The category test matches the one createActions
// takes out of the category list; the names below it are single actions from categories that are
// otherwise allowed.
bool THTMLDesignerCommands::CanAddAction(TAction* A)
{
    if (!A) return false;
    if (A->Category().compare(u"HTML Align"_s, Qt::CaseInsensitive) == 0) return false;
    for (const char* name : {"HTMLSnapToGridActn", "HTMLXHTMLTagsAction", "HTMLUseFormattingAction",
                             "HTMLTableCellAction", "HTMLTablePropertiesAction", "WebBrowserRespectVisiblity1"})
        if (A == Action(QString::fromLatin1(name))) return false;
    return true;
}

void THTMLDesignerCommands::CreateButton(TComponent* Owner, TComponent*& Control, TAction* A)
{
    // Compares the exact class, so an action derived from one of these gets no combo, unlike with
    // the dynamic_cast tests elsewhere. A must not be null, as typeid would throw. For other
    // actions Control is left as it came in.
    if (typeid(*A) == typeid(TFontSizeAction) || typeid(*A) == typeid(TFontNameAction)
        || typeid(*A) == typeid(TBlockFormatsAction))
        Control = makeCombo(Owner, A);
}

// Makes a fresh combo in place of the given one, owned by the application instead of the form, and
// returns null for a control that is not a combo. Size, name, action and items come from the old
// box.
TComponent* THTMLDesignerCommands::CreateToolbarControl(TToolBar*, TComponent* Control)
{
    auto* old = dynamic_cast<TComboBoxEx*>(Control);
    if (!old) return nullptr;
    auto* box = new TComboBoxEx(Application());
    box->SetAction(old->Action());
    box->SetName(old->Name());
    box->SetBounds(0, 0, old->Width(), old->Height());
    box->OnChange = old->OnChange;
    box->OnDropDown = old->OnDropDown;
    box->OnEnter = old->OnEnter;
    box->OnKeyDown = old->OnKeyDown;
    // The handlers name their combo: they are made again for the new one.
    const int cmd = dynamic_cast<TFontSizeAction*>(old->Action())   ? IDM_FONTSIZE
                    : dynamic_cast<TFontNameAction*>(old->Action()) ? IDM_FONTNAME
                                                                    : IDM_BLOCKFMT;
    box->OnSelect = [this, box, cmd](TComponent*) { ComboSelect(box, cmd); };
    box->OnEnter = [this, box](TComponent*) { ComboEnter(box); };
    if (cmd == IDM_FONTNAME) {
        box->OnKeyDown = [this, box](TComponent*, int& key) {
            if (key == 13 || key == Qt::Key_Return || key == Qt::Key_Enter) ComboSelect(box, IDM_FONTNAME);
        };
        box->OnChange = [this, box](TComponent*) { FontNameComboChange(box); };
        box->OnDropDown = [this, box](TComponent*) { FontNameComboDropDown(box); };
    }
    for (int i = 0; i < old->ItemCount(); ++i) box->AddItem(old->Item(i), old->ItemImage(i));
    box->SetText(QString());
    box->SetEnabled(false);
    box->SetVisible(true);
    // If the old box was the one the form kept track of, the field now follows the new one.
    // Replacing some other copy leaves the fields alone.
    if (old == FFontNameCombo) FFontNameCombo = box;
    else if (old == FFontSizeCombo) FFontSizeCombo = box;
    else if (old == FBlockFmtsCombo) FBlockFmtsCombo = box;
    return box;
}

namespace {
// Accepts derived classes too, and gives false for null, so a combo without an action is simply
// not one of ours.
bool isComboAction(TAction* a)
{
    return dynamic_cast<TFontSizeAction*>(a) || dynamic_cast<TFontNameAction*>(a)
           || dynamic_cast<TBlockFormatsAction*>(a);
}
} // namespace

void THTMLDesignerCommands::ToolbarLoaded(TToolBar* ToolBar)
{
    // Buttons without a control are skipped by the cast, since dynamic_cast of null is null. The
    // action test keeps foreign combos on the bar untouched.
    for (int i = 0; i < ToolBar->ButtonCount(); ++i)
        if (auto* box = dynamic_cast<TComboBoxEx*>(ToolBar->Buttons(i)->Control()))
            if (isComboAction(box->Action())) box->SetText(QString());
}

void THTMLDesignerCommands::BeforeSave(TToolBar* ToolBar)
{
    // One TComboData per combo of ours on the bar is held from here until AfterSave clears the
    // list, so the two calls belong together as a pair around the saving.
    for (int i = 0; i < ToolBar->ButtonCount(); ++i)
        if (auto* box = dynamic_cast<TComboBoxEx*>(ToolBar->Buttons(i)->Control()))
            if (isComboAction(box->Action())) FComboData.push_back(std::make_unique<TComboData>(box));
}

void THTMLDesignerCommands::AfterSave(TToolBar*) { FComboData.clear(); }

void THTMLDesignerCommands::Setup()
{
    // The returned bar replaces the one built here, and ShowInHost and the destructor work on
    // these fields, so the result must be stored and not ignored.
    FDesignBar = AddToolbarToIDE(FDesignBar);
    FFormatBar = AddToolbarToIDE(FFormatBar);
    FTableBar = AddToolbarToIDE(FTableBar);
}

// ---- The global object ----

void RegisterHTMLDesignerCommands()
{
    if (gCommands) return;
    auto* commands = new THTMLDesignerCommands(Application());
    try {
        // Set before Setup so that a call of HTMLDesignerCommands() made during it finds this form
        // and does not start a second one.
        gCommands = commands;
        commands->Setup();
        TMainMenu* main = kx::HostMainMenu();
        if (TMenuItem* edit = main->FindItem(u"EditMenu"_s)) {
            TMenuItem* item = commands->FormatDocumentMenuItem();
            // Takes the item out of the popup menu it was parked in. If the host has no Edit menu,
            // it stays there.
            if (item->Parent()) item->Parent()->Remove(item);
            edit->Add(item);
        }
    } catch (...) {
        // The global is cleared before the delete, so nothing reached from the destructor gets
        // hold of the half-dismantled form. The error then goes on to the caller, and a later call
        // can try again.
        gCommands = nullptr;
        delete commands;
        throw;
    }
}

THTMLDesignerCommands* HTMLDesignerCommands()
{
    // The first use makes the form. Code that must not cause that, such as shutdown steps, asks
    // HTMLDesignerCommandsMade instead, which may return null.
    if (!gCommands) RegisterHTMLDesignerCommands();
    return gCommands.data();
}

THTMLDesignerCommands* HTMLDesignerCommandsMade() { return gCommands.data(); }

void BrowserModified(bool Value)
{
    // Uses the global directly and not HTMLDesignerCommands(), so reporting a change does not
    // bring the form into being.
    TWebBrowserEx* b = gCommands ? gCommands->WebBrowser() : nullptr;
    if (!b) return;
    b->SetModified(Value);
}

namespace HTMLDesignCommands {

void finalization()
{
    // The package may go before the application frees its components: the
    // form goes with the package then, as its code does.
    if (gCommands) {
        // ShowInHost does not handle this item, as it was put into the Edit menu separately, so it
        // is taken out here before the form that owns it is deleted.
        TMenuItem* item = gCommands->FormatDocumentMenuItem();
        if (item && item->Parent()) item->Parent()->Remove(item);
        delete gCommands.data();
    }
    gCommands = nullptr;
    // The default images of the page files go with the package.
    gDefaultImages.reset();
}
} // namespace HTMLDesignCommands
