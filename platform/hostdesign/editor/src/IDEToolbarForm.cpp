// The host's toolbar forms, their combo boxes and the bars in the desktop.
#include "hostdesign/IDEToolbarForm.h"

#include <map>

#include "rtl/IniFiles.h"

#include <QCompleter>
#include <QLineEdit>

// ---- TComboBoxEx ----

TComboBoxEx::TComboBoxEx(TComponent* Owner) : TWinControl(Owner, new QComboBox)
{
    Box()->setEditable(true);
    // Typed text is not added to the items by Qt, which keeps FImages, filled only by AddItem, in
    // step with them.
    Box()->setInsertPolicy(QComboBox::NoInsert);
    // This signal comes from a choice by the user, not from setCurrentIndex, so the call Select
    // makes does not come back here and OnSelect runs once.
    QObject::connect(Box(), &QComboBox::activated, Box(), [this](int index) { Select(index); });
    QObject::connect(Box(), &QComboBox::editTextChanged, Box(), [this](const QString&) {
        if (OnChange) OnChange(this);
    });
}

QComboBox* TComboBoxEx::Box() const { return static_cast<QComboBox*>(Widget()); }

void TComboBoxEx::SetAction(TAction* Action)
{
    // The cookie belongs to the old action, so its handler is taken off before the action is
    // replaced.
    if (FAction) FAction->RemoveChangeHandler(FActionCookie);
    FAction = Action;
    if (!Action) return;
    auto follow = [this] {
        // Reads FAction at the time of the call rather than the action it was registered with.
        if (FAction) SetEnabled(FAction->Enabled());
    };
    FActionCookie = Action->AddChangeHandler(follow);
    // Run once now, so the box takes the action's state without waiting for its next change.
    follow();
}

int TComboBoxEx::ItemCount() const { return Box() ? Box()->count() : 0; }

QString TComboBoxEx::Item(int Index) const { return Box() ? Box()->itemText(Index) : QString(); }

void TComboBoxEx::AddItem(const QString& Text, int ImageIndex)
{
    if (!Box()) return;
    // Qt makes the first item added to an empty box current, which would overwrite the edit text.
    // The text is kept, the selection cleared and the text put back.
    const QString keep = Box()->currentText();
    Box()->addItem(Text);
    FImages << ImageIndex;
    Box()->setCurrentIndex(-1);
    Box()->setEditText(keep);
}

void TComboBoxEx::ClearItems()
{
    if (Box()) Box()->clear();
    FImages.clear();
}

int TComboBoxEx::ItemIndex() const
{
    if (!Box()) return -1;
    // Looks up the edit text rather than the current index: typed text that equals an item counts
    // as that item, and any other text gives -1.
    const int i = Box()->findText(Box()->currentText(), Qt::MatchExactly);
    return i;
}

void TComboBoxEx::SetItemIndex(int Index)
{
    if (!Box()) return;
    Box()->setCurrentIndex(Index);
    // A negative index also empties the edit text, so nothing is left that ItemIndex could match.
    if (Index < 0) Box()->setEditText(QString());
}

int TComboBoxEx::ItemImage(int Index) const { return FImages.value(Index, -1); }

void TComboBoxEx::SetItemImage(int Index, int Image)
{
    if (Index >= 0 && Index < FImages.size()) FImages[Index] = Image;
}

QString TComboBoxEx::Text() const { return Box() ? Box()->currentText() : QString(); }

void TComboBoxEx::SetText(const QString& Text)
{
    if (Box()) Box()->setEditText(Text);
}

void TComboBoxEx::Select(int Index)
{
    if (!Box() || Index < 0 || Index >= ItemCount()) return;
    // Set before the callback, so OnSelect reads the new text and index.
    Box()->setCurrentIndex(Index);
    if (OnSelect) OnSelect(this);
}

void TComboBoxEx::KeyDown(int Key)
{
    if (OnKeyDown) OnKeyDown(this, Key);
}

void TComboBoxEx::DropDown()
{
    if (OnDropDown) OnDropDown(this);
}

void TComboBoxEx::Enter()
{
    if (OnEnter) OnEnter(this);
}

TComboData::TComboData(TComboBoxEx* Combo) : FCombo(Combo)
{
    if (!Combo) return;
    // A snapshot of text, index and item texts. Images are not part of it, so Restore adds the
    // items with AddItem's default image.
    Text = Combo->Text();
    ItemIndex = Combo->ItemIndex();
    for (int i = 0; i < Combo->ItemCount(); ++i) Items << Combo->Item(i);
}

void TComboData::Restore() const
{
    if (!FCombo) return;
    FCombo->ClearItems();
    for (const QString& i : Items) FCombo->AddItem(i);
    FCombo->SetItemIndex(ItemIndex);
    // Last, because SetItemIndex changes the edit text. With index -1 and the text "foo" it first
    // empties the box, and this puts "foo" back.
    FCombo->SetText(Text);
}

// ---- TIDEToolbarForm ----

namespace {
QList<TIDEToolbarForm*>& forms()
{
    static QList<TIDEToolbarForm*> f;
    return f;
}

// Saving and loading must build the same section name, so both take it from here; renaming a bar
// separates it from its saved layout.
QString sectionOf(const TToolBar* bar) { return QLatin1String("Toolbar.") + bar->Name(); }
} // namespace

namespace kx {
QList<TIDEToolbarForm*> toolbarForms() { return forms(); }
} // namespace kx

TIDEToolbarForm::TIDEToolbarForm(TComponent* Owner) : TComponent(Owner), FActionList(new TActionList(this))
{
    forms() << this;
}

TIDEToolbarForm::~TIDEToolbarForm()
{
    forms().removeAll(this);
    for (const QPointer<TToolBar>& b : FToolBars) kx::unregisterToolBar(b.data());
}

bool TIDEToolbarForm::CanAddAction(TAction*) { return true; }

void TIDEToolbarForm::CreateButton(TComponent*, TComponent*&, TAction*) {}

// Null tells RebuildToolbar that there is no replacement, and the item is left out. A form with
// controls on its bars has to override this.
TComponent* TIDEToolbarForm::CreateToolbarControl(TToolBar*, TComponent*) { return nullptr; }

void TIDEToolbarForm::ToolbarLoaded(TToolBar*) {}

void TIDEToolbarForm::BeforeSave(TToolBar*) {}

void TIDEToolbarForm::AfterSave(TToolBar*) {}

void TIDEToolbarForm::Setup() {}

TToolBar* TIDEToolbarForm::AddToolbarToIDE(TToolBar* ToolBar)
{
    // The bar returned may differ from the one passed in, so callers must go on with the result.
    // It is listed once, however often it is added.
    TToolBar* used = kx::registerToolBar(ToolBar);
    if (used && !FToolBars.contains(used)) FToolBars << used;
    return used;
}

namespace {
std::map<int, IPtr<INTAToolbarStreamNotifier>>& streamNotifiers()
{
    static std::map<int, IPtr<INTAToolbarStreamNotifier>> notifiers;
    return notifiers;
}
int gNextStreamNotifier = 0;

// Each notifier told, on a copy (a notifier may remove itself).
void tellStreamNotifiers(void (INTAToolbarStreamNotifier::*Operation)(TToolBar*), TToolBar* Bar)
{
    // The copy also holds references, so a notifier removed during the round stays alive and is
    // still told.
    const auto notifiers = streamNotifiers();
    for (const auto& [index, n] : notifiers) (n.get()->*Operation)(Bar);
}
} // namespace

namespace kx {
int AddToolbarStreamNotifier(const IPtr<INTAToolbarStreamNotifier>& Notifier)
{
    if (!Notifier) return -1;
    const int index = gNextStreamNotifier++;
    streamNotifiers()[index] = Notifier;
    return index;
}

void RemoveToolbarStreamNotifier(int Index)
{
    const auto it = streamNotifiers().find(Index);
    if (it == streamNotifiers().end()) return;
    // Holds the notifier past the erase. It is out of the map before Destroyed runs, so removing
    // the same index again from there finds nothing.
    const IPtr<INTAToolbarStreamNotifier> n = it->second;
    streamNotifiers().erase(it);
    n->Destroyed();
}
} // namespace kx

void TIDEToolbarForm::SaveToolbars(TMemIniFile& Desktop)
{
    for (const QPointer<TToolBar>& bar : FToolBars) {
        if (!bar) continue;
        BeforeSave(bar);
        tellStreamNotifiers(&INTAToolbarStreamNotifier::ToolbarBeforeSave, bar);
        const QString section = sectionOf(bar);
        // Without this a bar that shrank from five buttons to three would leave Item3 and Item4
        // behind.
        Desktop.EraseSection(section);
        Desktop.WriteInteger(section, QStringLiteral("Count"), bar->ButtonCount());
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            const TToolButton* b = bar->Buttons(i);
            // Three spellings: "-" for a divider or a button with neither control nor action, "@"
            // and a name for a control, and a bare name for an action. A control wins over an
            // action on the same button.
            QString item = QStringLiteral("-");
            if (b->Control()) item = QLatin1Char('@') + b->Control()->Name();
            else if (!b->IsDivider && b->Action()) item = b->Action()->Name();
            Desktop.WriteString(section, QStringLiteral("Item%1").arg(i), item);
        }
        Desktop.WriteInteger(section, QStringLiteral("Visible"), bar->Visible ? 1 : 0);
        AfterSave(bar);
        tellStreamNotifiers(&INTAToolbarStreamNotifier::ToolbarAfterSave, bar);
    }
}

void TIDEToolbarForm::LoadToolbars(TMemIniFile& Desktop)
{
    for (const QPointer<TToolBar>& bar : FToolBars) {
        // A bar without a saved section keeps its present layout instead of being emptied.
        if (!bar || !Desktop.SectionExists(sectionOf(bar))) continue;
        const QString section = sectionOf(bar);
        // A damaged count cannot cause a runaway loop: -5 becomes 0 and 5000 becomes 1000.
        const int count = std::clamp(Desktop.ReadInteger(section, QStringLiteral("Count"), 0), 0, 1000);
        QStringList items;
        for (int i = 0; i < count; ++i)
            items << Desktop.ReadString(section, QStringLiteral("Item%1").arg(i), QString());
        bar->Visible = Desktop.ReadInteger(section, QStringLiteral("Visible"), 1) != 0;
        // All items are read before the bar is taken apart.
        RebuildToolbar(bar, items);
        tellStreamNotifiers(&INTAToolbarStreamNotifier::ToolbarAfterLoad, bar);
    }
}

void TIDEToolbarForm::RebuildToolbar(TToolBar* ToolBar, const QStringList& Items)
{
    if (!ToolBar) return;
    // The controls on the bar now, by name, before the bar is emptied.
    QList<QPointer<TComponent>> controls;
    while (ToolBar->ButtonCount() > 0) {
        // Always the first button, as each removal moves the rest down. The controls are held by
        // QPointer, so one that is destroyed with its button reads as null later.
        TToolButton* b = ToolBar->Buttons(0);
        if (b->Control()) controls << b->Control();
        ToolBar->RemoveButton(b);
        delete b;
    }
    int n = 0;
    for (const QString& item : Items) {
        auto* button = new TToolButton(ToolBar);
        // The number goes up for items that are dropped as well. On a bar "Main" whose second of
        // three items is dropped, the names are MainButton0 and MainButton2.
        button->SetName(QStringLiteral("%1Button%2").arg(ToolBar->Name()).arg(n++));
        if (item == QLatin1String("-")) {
            button->IsDivider = true;
        } else if (item.startsWith(QLatin1Char('@'))) {
            TComponent* old = nullptr;
            for (const QPointer<TComponent>& c : controls)
                if (c && c->Name().compare(item.mid(1), Qt::CaseInsensitive) == 0) old = c.data();
            // The old control serves only as the model for a new one. A name that was not on the
            // bar before the rebuild finds no model, and its item is dropped.
            TComponent* replacement = old ? CreateToolbarControl(ToolBar, old) : nullptr;
            if (!replacement) {
                delete button;
                continue;
            }
            button->SetControl(replacement);
            if (auto* combo = dynamic_cast<TComboBoxEx*>(replacement)) button->SetAction(combo->Action());
        } else {
            TAction* a = FActionList->FindAction(item);
            // An action that no longer exists, or that the form refuses, is skipped without
            // stopping the rebuild.
            if (!a || !CanAddAction(a)) {
                delete button;
                continue;
            }
            button->SetAction(a);
            TComponent* control = nullptr;
            // The form may hand back a control through the second argument; left null, the button
            // stays a plain one for its action.
            CreateButton(ToolBar, control, a);
            if (control) button->SetControl(control);
        }
        ToolBar->InsertButton(-1, button);
    }
    // Called after the last button is in, so an override sees the complete bar.
    ToolbarLoaded(ToolBar);
}
