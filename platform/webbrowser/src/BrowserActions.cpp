// The command updater and the browser actions.
#include "webbrowser/BrowserActions.h"

#include "webbrowser/HTMLStyle.h"

#include "loom/Dialogs.h"

#include <algorithm>

using namespace kx::web;

// ---- The updater ----

TWebBrowserCommandUpdater::TWebBrowserCommandUpdater(TComponent* owner) : TComponent(owner) {}

TWebBrowserCommandUpdater::~TWebBrowserCommandUpdater() = default;

// Setting the same browser again returns early. A new one empties the cache, because the states in
// it were answered by the old browser, and listeners are told last.
void TWebBrowserCommandUpdater::SetWebBrowser(TWebBrowserEx* browser)
{
    if (browser_.data() == browser) return;
    browser_ = browser;
    cache_.clear();
    if (OnBrowserChanged) OnBrowserChanged(this);
}

void TWebBrowserCommandUpdater::RegisterCommand(int command) { commands_.insert(command); }

void TWebBrowserCommandUpdater::UnRegisterCommand(int command)
{
    commands_.erase(command);
    // The cached state goes too, or CommandState would keep answering from an entry that
    // UpdateCommands no longer refreshes.
    cache_.erase(command);
}

// OnGetState may settle the state; else the cache answers, else the browser. UpdateCommands fills
// the cache for registered commands, so others are queried afresh on each call. What OnGetState
// wrote is dropped unless it also set handled.
unsigned TWebBrowserCommandUpdater::CommandState(int command)
{
    unsigned state = 0;
    bool handled = false;
    if (OnGetState) OnGetState(this, command, state, handled);
    if (!handled) {
        if (!browser_) state = 0;
        else if (const auto it = cache_.find(command); it != cache_.end()) state = it->second;
        else state = browser_->QueryStatus(command);
    }
    if (OnFilterCommand) OnFilterCommand(this, command, state);
    return state;
}

// Polls the registered commands and reports those whose state differs from the cached one. A
// command without an entry counts as changed, so the first pass after SetWebBrowser reports it
// even when its state is 0.
void TWebBrowserCommandUpdater::UpdateCommands()
{
    for (int command : commands_) {
        const unsigned state = browser_ ? browser_->QueryStatus(command) : 0;
        const auto it = cache_.find(command);
        if (it != cache_.end() && it->second == state) continue;
        cache_[command] = state;
        if (OnSaveState) OnSaveState(this, command, state);
    }
}

// The states are polled again after the command, since running one can change others, and
// OnAfterCommand fires when the cache is current. A result that makes OleCheck throw skips both
// steps.
HRESULT TWebBrowserCommandUpdater::DoCommand(int command, const QVariant& in, QVariant* out)
{
    if (!browser_) return OLECMDERR_E_DISABLED;
    const HRESULT hr = browser_->Exec(command, in, out);
    OleCheck(hr);
    UpdateCommands();
    if (OnAfterCommand) OnAfterCommand(this, command);
    return hr;
}

void TWebBrowserCommandUpdater::ElementPropertiesChanged(THTMLElement* element)
{
    UpdateCommands();
    if (OnElementPropertiesChanged) OnElementPropertiesChanged(this, element);
}

// ---- Action bases ----

TWebBrowserAction::TWebBrowserAction(TComponent* owner) : TAction(owner)
{
    // The handlers call through this when the event fires, after construction, so derived
    // overrides are reached. Assigning OnUpdate or OnExecute elsewhere replaces this wiring.
    OnUpdate = [this](TComponent*) { UpdateTarget(); };
    OnExecute = [this](TComponent*) { ExecuteTarget(); };
}

void TWebBrowserAction::UpdateTarget() { SetEnabled(EditableBrowser() != nullptr); }

// Null unless the browser is out of user mode, fully loaded and has a body that is not a frame
// set. Actions ask here when updating and again when executing, as the state may change in
// between.
TWebBrowserEx* TWebBrowserAction::EditableBrowser() const
{
    TWebBrowserEx* b = WebBrowser();
    if (!b || b->UserMode() || b->ReadyState() != READYSTATE_COMPLETE) return nullptr;
    THTMLElement* body = b->Document()->body();
    return body && !body->isFrameSet() ? b : nullptr;
}

// Runs a tree edit as one undo unit. The change may fail by its HRESULT or by throwing; either way
// it is reverted to the mark while the unit is still open, and then the unit is closed so that
// Begin and End stay paired.
HRESULT TWebBrowserAction::RunChange(const QString& title, const std::function<HRESULT()>& change)
{
    TWebBrowserEx* b = EditableBrowser();
    if (!b) return OLECMDERR_E_DISABLED;
    TUndoManager& undo = b->UndoManager();
    undo.BeginUndoUnit(title);
    const int mark = undo.OpenChangeCount();
    HRESULT hr = E_FAIL;
    try {
        hr = change();
    } catch (...) {
        undo.RevertOpenTo(mark);
        undo.EndUndoUnit();
        throw;
    }
    if (Failed(hr)) undo.RevertOpenTo(mark);
    undo.EndUndoUnit();
    // Done on failure too, and before OleCheck, which may leave by an exception.
    b->Refresh();
    OleCheck(hr);
    if (CommandUpdater()) CommandUpdater()->ElementPropertiesChanged(b->GetCurrentElement());
    return hr;
}

TWebBrowserCommandAction::TWebBrowserCommandAction(int command, TComponent* owner)
    : TWebBrowserAction(owner), command_(command)
{}

void TWebBrowserCommandAction::UpdateTarget()
{
    const unsigned state = CommandUpdater() ? CommandUpdater()->CommandState(command_) : 0;
    SetEnabled(state & OLECMDF_ENABLED);
    if (DriveChecked) SetChecked(state & OLECMDF_LATCHED);
}

void TWebBrowserCommandAction::ExecuteTarget()
{
    // CommandValue may open a prompt, so the updater is tested first and nobody is asked for a
    // value that could not be used.
    if (!CommandUpdater()) return;
    const QVariant value = CommandValue();
    if (command_ == IDM_HYPERLINK && value.toString().isEmpty()) return; // cancelled
    CommandUpdater()->DoCommand(command_, value);
}

TWebBrowserZeroBorder::TWebBrowserZeroBorder(TComponent* owner)
    : TWebBrowserCommandAction(IDM_SHOWZEROBORDERATDESIGNTIME, owner)
{
    // Checked holds the user's choice here, and ExecuteTarget sends it as the command's value. If
    // UpdateTarget drove it from the latched state, a new choice could be overwritten before it is
    // sent.
    DriveChecked = false;
}

void TWebBrowserZeroBorder::ExecuteTarget()
{
    if (CommandUpdater()) CommandUpdater()->DoCommand(CommandID(), Checked());
}

TWebBrowserRespectVisiblity::TWebBrowserRespectVisiblity(TComponent* owner) : TWebBrowserAction(owner) {}

void TWebBrowserRespectVisiblity::UpdateTarget()
{
    TWebBrowserEx* b = WebBrowser();
    SetEnabled(b && !b->UserMode());
}

void TWebBrowserRespectVisiblity::ExecuteTarget()
{
    if (CommandUpdater()) CommandUpdater()->DoCommand(IDM_RESPECTVISIBILITY_INDESIGN, Checked());
}

// A preset URL is used without asking; otherwise the prompt fills a local copy and URL itself
// stays empty for the next run. A cancelled prompt and a blank entry both read as empty text, on
// which ExecuteTarget stops for IDM_HYPERLINK.
QVariant TWebBrowserCreateURL::CommandValue()
{
    QString url = URL;
    if (url.isEmpty() && !InputQuery(PromptCaption(), QStringLiteral("URL:"), url)) return QVariant();
    return url.trimmed();
}

// ---- Controls ----

namespace {
// Counts as a control: one of the listed tags, an element with a namespace prefix, or one
// positioned absolutely.
bool isControl(const THTMLElement* e)
{
    static const char* const tags[] = {"input", "img", "button", "select", "textarea",
                                       "table", "hr",  "object", "iframe"};
    for (const char* t : tags)
        if (e->isTag(t)) return true;
    return !e->prefix().isEmpty()
           || const_cast<THTMLElement*>(e)->style().position().compare(QLatin1String("absolute"), Qt::CaseInsensitive)
                  == 0;
}

// A null browser and any selection other than controls give an empty vector, so callers can test
// for that alone.
std::vector<THTMLElement*> selectedControls(TWebBrowserEx* b)
{
    std::vector<THTMLElement*> out;
    if (!b || b->SelectionType() != stControl) return out;
    auto range = b->SelectionControls();
    for (int i = 0; i < range->length(); ++i) out.push_back(range->item(i));
    return out;
}
} // namespace

TWebBrowserSelectAllControls::TWebBrowserSelectAllControls(TComponent* owner) : TWebBrowserAction(owner) {}

void TWebBrowserSelectAllControls::UpdateTarget() { SetEnabled(EditableBrowser() != nullptr); }

void TWebBrowserSelectAllControls::ExecuteTarget()
{
    TWebBrowserEx* b = EditableBrowser();
    if (!b) return;
    std::vector<THTMLElement*> controls;
    // The test below needs an outer control to be listed before the ones inside it. With a table
    // holding an input, the table is taken first and the input is then skipped.
    for (THTMLElement* e : b->Document()->body()->all()) {
        if (!isControl(e)) continue;
        // A control inside a selected one goes with it.
        if (std::none_of(controls.begin(), controls.end(), [e](THTMLElement* c) { return c->contains(e); }))
            controls.push_back(e);
    }
    b->SetControlSelection(controls);
}

TWebBrowserInsertTag::TWebBrowserInsertTag(TComponent* owner) : TWebBrowserAction(owner) {}

void TWebBrowserInsertTag::UpdateTarget() { SetEnabled(EditableBrowser() && !Tag.isEmpty()); }

void TWebBrowserInsertTag::ExecuteTarget()
{
    TWebBrowserEx* b = EditableBrowser();
    if (!b || Tag.isEmpty()) return;
    const HRESULT hr = b->InsertElementAtSelection(Tag.toLower(), [this](THTMLElement* e) {
        if (OnElementCreated) OnElementCreated(this, e);
        return S_OK;
    });
    OleCheck(hr);
    if (CommandUpdater()) {
        // The insertion did not go through DoCommand, so its follow-up steps are repeated here,
        // with 0 where a command id would stand.
        CommandUpdater()->UpdateCommands();
        if (CommandUpdater()->OnAfterCommand) CommandUpdater()->OnAfterCommand(CommandUpdater(), 0);
    }
}

TWebBrowserDesignTimeLock::TWebBrowserDesignTimeLock(TComponent* owner) : TWebBrowserAction(owner) {}

void TWebBrowserDesignTimeLock::UpdateTarget()
{
    const auto controls = EditableBrowser() ? selectedControls(WebBrowser()) : std::vector<THTMLElement*>();
    SetEnabled(!controls.empty());
    SetChecked(!controls.empty() && controls.front()->hasAttribute(LockAttribute()));
}

void TWebBrowserDesignTimeLock::ExecuteTarget()
{
    const auto controls = selectedControls(EditableBrowser());
    if (controls.empty()) return;
    // One decision for the whole selection: with the first control unlocked and the second locked,
    // both end up locked instead of each being flipped.
    const bool lock = !controls.front()->hasAttribute(LockAttribute());
    RunChange(QStringLiteral("Lock"), [&] {
        for (THTMLElement* e : controls) {
            if (lock) e->setAttribute(LockAttribute(), QStringLiteral("true"));
            else e->removeAttribute(LockAttribute());
        }
        return S_OK;
    });
}

TWebBrowserControlsAction::TWebBrowserControlsAction(TKind kind, TComponent* owner)
    : TWebBrowserAction(owner), kind_(kind)
{}

void TWebBrowserControlsAction::UpdateTarget()
{
    SetEnabled(EditableBrowser() && selectedControls(WebBrowser()).size() >= 2);
}

void TWebBrowserControlsAction::ExecuteTarget()
{
    TWebBrowserEx* b = EditableBrowser();
    const auto controls = selectedControls(b);
    if (controls.size() < 2) return;
    // The boxes as laid out, the first control's the one to match.
    std::vector<QRect> boxes;
    for (THTMLElement* e : controls) boxes.push_back(b->Layout().rectOf(e));
    const QRect first = boxes.front();
    RunChange(QStringLiteral("Align"), [&] {
        for (size_t i = 1; i < controls.size(); ++i) {
            THTMLStyle s = controls[i]->style();
            const QRect r = boxes[i];
            // The test after this switch takes the kinds below akSameWidth for moves, so the order
            // of TKind matters: a new moving kind has to come before akSameWidth.
            switch (kind_) {
            case akLefts: s.setPixelLeft(first.left()); break;
            // The right edges meet by moving the left one: a first box at 10 with width 100 and a
            // box of width 40 give 10 + 100 - 40 = 70. QRect::right() is one less than left plus
            // width, so widths are used.
            case akRights: s.setPixelLeft(first.left() + first.width() - r.width()); break;
            case akTops: s.setPixelTop(first.top()); break;
            case akBottoms: s.setPixelTop(first.top() + first.height() - r.height()); break;
            // With the first box at top 20 and height 50, a box of height 20 goes to 20 + 30 / 2 =
            // 35.
            case akVerticalCenters: s.setPixelTop(first.top() + (first.height() - r.height()) / 2); break;
            case akHorizontalCenters: s.setPixelLeft(first.left() + (first.width() - r.width()) / 2); break;
            case akSameWidth: s.setPixelWidth(first.width()); break;
            case akSameHeight: s.setPixelHeight(first.height()); break;
            case akSameSize:
                s.setPixelWidth(first.width());
                s.setPixelHeight(first.height());
                break;
            }
            // Moving needs a positioned element.
            if (kind_ < akSameWidth && s.position().isEmpty()) s.setPosition(QStringLiteral("absolute"));
        }
        return S_OK;
    });
}

TWebBrowserZOrderAction::TWebBrowserZOrderAction(bool toFront, TComponent* owner)
    : TWebBrowserAction(owner), front_(toFront)
{}

void TWebBrowserZOrderAction::UpdateTarget()
{
    SetEnabled(EditableBrowser() && !selectedControls(WebBrowser()).empty());
}

// With OnGetNextZIndex each control gets its own value, fetched before the undo unit opens.
// Otherwise the document's z-index values are searched and all selected controls get the same
// value, just beyond the extreme one.
void TWebBrowserZOrderAction::ExecuteTarget()
{
    TWebBrowserEx* b = EditableBrowser();
    const auto controls = selectedControls(b);
    if (controls.empty()) return;
    if (OnGetNextZIndex) {
        std::vector<int> values;
        for (size_t i = 0; i < controls.size(); ++i) values.push_back(OnGetNextZIndex(this));
        RunChange(front_ ? QStringLiteral("Bring to Front") : QStringLiteral("Send to Back"), [&] {
            for (size_t i = 0; i < controls.size(); ++i) controls[i]->style().setZIndex(values[i]);
            return S_OK;
        });
        return;
    }
    int z = 0;
    bool any = false;
    for (THTMLElement* e : b->Document()->body()->all()) {
        if (e->style().getPropertyValue(QStringLiteral("z-index")).isEmpty()) continue;
        const int v = e->style().zIndex();
        // any makes the first value found replace the starting 0. Without it, bringing to front
        // over -5 and -3 would give 1 instead of -2.
        z = !any ? v : front_ ? std::max(z, v) : std::min(z, v);
        any = true;
    }
    if (OnGetZIndex) OnGetZIndex(this, z);
    RunChange(front_ ? QStringLiteral("Bring to Front") : QStringLiteral("Send to Back"), [&] {
        // If the search found 3 and 7, the front gets 8 and the back 2; if it found none, z starts
        // from 0 and gives 1 or -1.
        for (THTMLElement* e : controls) e->style().setZIndex(front_ ? z + 1 : z - 1);
        return S_OK;
    });
}

// ---- Tables ----

namespace {
// Climbs from e itself, so an element that already matches is returned, and gives up at the body.
// A null e gives null.
THTMLElement* upTo(THTMLElement* e, bool (THTMLElement::*is)() const)
{
    for (; e && !e->isBody(); e = e->parentElement())
        if ((e->*is)()) return e;
    return nullptr;
}
} // namespace

TWebBrowserTableCommand::TWebBrowserTableCommand(TComponent* owner) : TWebBrowserAction(owner) {}

THTMLElement* TWebBrowserTableCommand::Cell() const
{
    TWebBrowserEx* b = EditableBrowser();
    return b ? upTo(b->GetCurrentElement(), &THTMLElement::isTableCell) : nullptr;
}

THTMLElement* TWebBrowserTableCommand::Row() const
{
    THTMLElement* c = Cell();
    return c ? upTo(c, &THTMLElement::isTableRow) : nullptr;
}

THTMLElement* TWebBrowserTableCommand::Table() const
{
    TWebBrowserEx* b = EditableBrowser();
    return b ? upTo(b->GetCurrentElement(), &THTMLElement::isTable) : nullptr;
}

void TWebBrowserTableCommand::UpdateTarget() { SetEnabled(NeedsCell() ? Row() && Table() : Table() != nullptr); }

void TWebBrowserTableDelete::ExecuteTarget()
{
    if (THTMLElement* t = Table()) RunChange(QStringLiteral("Delete Table"), [t] { return t->removeNode(true); });
}

// Disabled without a row or table, and at the end the row would move past: in a table of 3 rows,
// the last can move up but not down.
void TWebBrowserTableMoveRow::UpdateTarget()
{
    THTMLElement* r = Row();
    THTMLElement* t = Table();
    const int i = r ? r->rowIndex() : -1;
    SetEnabled(t && i >= 0 && (MoveUp ? i > 0 : i + 1 < int(t->rows().size())));
}

void TWebBrowserTableMoveRow::ExecuteTarget()
{
    THTMLElement* r = Row();
    THTMLElement* t = Table();
    if (!r || !t) return;
    const auto rows = t->rows();
    const int i = r->rowIndex();
    const int j = MoveUp ? i - 1 : i + 1;
    if (i < 0 || j < 0 || j >= int(rows.size())) return;
    RunChange(QStringLiteral("Move Row"), [&]() -> HRESULT {
        // The row changes places with its neighbour (which may sit in the
        // next section).
        THTMLElement* other = rows[j];
        THTMLNode* parent = other->parentNode();
        // The counted pointer keeps the row alive between removeChild and insertChild, when the
        // tree no longer holds it.
        THTMLNode::Ptr self = r->self();
        r->parentNode()->removeChild(r);
        // Read after the removal, since taking the row out shifts its later siblings. Moving A
        // down in A, B, C leaves B at 0, so A goes in at 1; moving C up leaves B at 1, and C goes
        // in at 1, before it.
        const int at = other->indexInParent() + (MoveUp ? 0 : 1);
        return parent->insertChild(at, self);
    });
}

void TWebBrowserTableDeleteCell::ExecuteTarget()
{
    THTMLElement* c = Cell();
    THTMLElement* r = Row();
    if (c && r) RunChange(QStringLiteral("Delete Cell"), [&] { return r->deleteCell(c->cellIndex()); });
}

void TWebBrowserTableInsertCell::ExecuteTarget()
{
    THTMLElement* c = Cell();
    THTMLElement* r = Row();
    if (!c || !r) return;
    RunChange(QStringLiteral("Insert Cell"), [&] {
        HRESULT hr = S_OK;
        r->insertCell(c->cellIndex() + 1, &hr);
        return hr;
    });
}

void TWebBrowserTableDeleteRow::ExecuteTarget()
{
    THTMLElement* r = Row();
    THTMLElement* t = Table();
    if (r && t) RunChange(QStringLiteral("Delete Row"), [&] { return t->deleteRow(r->rowIndex()); });
}

void TWebBrowserTableInsertRow::ExecuteTarget()
{
    THTMLElement* r = Row();
    THTMLElement* t = Table();
    if (!r || !t) return;
    RunChange(QStringLiteral("Insert Row"), [&] {
        HRESULT hr = S_OK;
        const int cells = std::max<int>(int(r->cells().size()), 1);
        THTMLElement* row = t->insertRow(r->rowIndex() + (InsertAbove ? 0 : 1), &hr);
        // An index of -1 appends. The loop ends at the first failure, and returning that hr lets
        // RunChange take back the row with the cells made so far.
        for (int i = 0; row && Succeeded(hr) && i < cells; ++i) row->insertCell(-1, &hr);
        return hr;
    });
}

void TWebBrowserTableInsertColumn::ExecuteTarget()
{
    THTMLElement* c = Cell();
    THTMLElement* t = Table();
    if (!c || !t) return;
    const int column = c->cellIndex() + (InsertToLeft ? 0 : 1);
    RunChange(QStringLiteral("Insert Column"), [&] {
        HRESULT hr = S_OK;
        for (THTMLElement* row : t->rows()) {
            // Rows shorter than the column get the cell at their end: column 3 in a row of 2 cells
            // becomes 2.
            row->insertCell(std::min(column, int(row->cells().size())), &hr);
            if (Failed(hr)) break;
        }
        return hr;
    });
}

void TWebBrowserTableDeleteColumn::ExecuteTarget()
{
    THTMLElement* c = Cell();
    THTMLElement* t = Table();
    if (!c || !t) return;
    const int column = c->cellIndex();
    RunChange(QStringLiteral("Delete Column"), [&] {
        // Rows too short to have this column are passed over. A failure ends the loop, and
        // RunChange restores the rows already changed.
        for (THTMLElement* row : t->rows())
            if (column < int(row->cells().size())) {
                const HRESULT hr = row->deleteCell(column);
                if (Failed(hr)) return hr;
            }
        return S_OK;
    });
}

TWebBrowserElementAction::TWebBrowserElementAction(TComponent* owner) : TWebBrowserAction(owner)
{
    // Removes the execute handler set by the base, so executing runs no code of this class; a
    // handler has to be assigned.
    OnExecute = nullptr;
}

THTMLElement* TWebBrowserElementAction::Element() const
{
    TWebBrowserEx* b = EditableBrowser();
    return b ? Match(b->GetCurrentElement()) : nullptr;
}

void TWebBrowserElementAction::UpdateTarget() { SetEnabled(Element() != nullptr); }

THTMLElement* TWebBrowserTableAction::Match(THTMLElement* current) const
{
    return current && current->isTable() ? current : nullptr;
}

THTMLElement* TWebBrowserTableCellAction::Match(THTMLElement* current) const
{
    // Climbs, so a caret deep inside a cell still finds it, whereas the table, image and input
    // actions want the current element itself to match.
    return upTo(current, &THTMLElement::isTableCell);
}

THTMLElement* TWebBrowserImageAction::Match(THTMLElement* current) const
{
    return current && current->isImg() ? current : nullptr;
}

THTMLElement* TWebBrowserInputAction::Match(THTMLElement* current) const
{
    return current && current->isInput() ? current : nullptr;
}
