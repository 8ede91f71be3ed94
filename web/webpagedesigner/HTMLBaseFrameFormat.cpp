// The designer frame's format combos: the font name, font size and block
// format of the selection shown in the combos of the Design view's tool bar
// (index 0) and of the host's tool bars (index 1), found by name on each
// request.
#include "webpagedesigner/HTMLBaseFrame.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLViewFrm.h"

#include "hostdesign/IDEToolbarForm.h"
#include "hostdesign/ToolBars.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>

#include <utility>

using namespace Qt::Literals::StringLiterals;
using kx::web::Succeeded;

namespace {

// A combo of that name among the owner's components, at any depth.
TComboBoxEx* findCombo(const QObject* Owner, const QString& Name)
{
    for (QObject* child : Owner->children()) {
        // Depth first: a child is tested before its own subtree, and the first match ends the
        // search. Objects that are not combos are still descended into, so a combo nested in
        // panels is reached.
        if (auto* box = dynamic_cast<TComboBoxEx*>(child); box && box->Name() == Name) return box;
        if (TComboBoxEx* inner = findCombo(child, Name)) return inner;
    }
    return nullptr;
}

// The host's tool bars stand for its main form: a combo standing on one.
TComboBoxEx* hostCombo(const QString& Name)
{
    // Bars are tried in the order of their names, and a name without a bar is passed over. With
    // two combos of one name, the first met is taken.
    for (const QString& bar : kx::toolBarNames())
        if (TToolBar* b = kx::HostToolBar(bar))
            for (int i = 0; i < b->ButtonCount(); ++i)
                if (auto* box = dynamic_cast<TComboBoxEx*>(b->Buttons(i)->Control()); box && box->Name() == Name)
                    return box;
    return nullptr;
}

// Any index other than 0 or 1 gives null, as do a frame without a view and a name not found, so
// callers must test the result.
TComboBoxEx* comboOf(THTMLBaseFrameWindow* Frame, int Index, const QString& Name)
{
    if (Index == 0) {
        THTMLViewFrame* view = FindViewFrame(Frame);
        return view ? findCombo(view, Name) : nullptr;
    }
    return Index == 1 ? hostCombo(Name) : nullptr;
}

// Skipped while a person types in it; enabled and coloured as the bold
// action says.  False: leave it alone.
bool prepareCombo(TComboBoxEx* Box)
{
    // Null is refused here, which lets the update methods pass a lookup's result straight in.
    if (!Box) return false;
    QWidget* w = Box->Widget();
    // An editable combo's focus sits in an inner edit widget, not in the combo itself, hence the
    // ancestor test beside hasFocus.
    if (w && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))) return false;
    TAction* bold = HTMLDesignerCommands()->Action(u"WebBrowserBold1"_s);
    // Updated first, so that both reads of Enabled below see the state after the update.
    bold->Update();
    Box->SetEnabled(bold->Enabled());
    qint64 color = 0;
    IdentToColor(bold->Enabled() ? "clWindow" : "clBtnFace", color);
    Box->SetColor(TColor(color));
    return true;
}

} // namespace

// The frame's notifier of the host's toolbar streaming: once a bar was
// loaded, empty block-format combos are filled and show the selection's.
class TToolbarNotifiers : public TInterfacedObject, public INTAToolbarStreamNotifier {
public:
    KX_INTERFACES(INTAToolbarStreamNotifier)
    explicit TToolbarNotifiers(THTMLBaseFrameWindow* Frame) : FFrame(Frame) {}
    void AfterSave() override {}
    void BeforeSave() override {}
    void Modified() override {}
    void Destroyed() override
    {
        if (!FFrame) return;
        // The frame's index becomes -1 and FFrame null before the removal, so a nested call of
        // Destroyed returns at once. The index is kept in a local because the frame can no longer
        // be asked for it.
        const int index = std::exchange(FFrame->FToolbarNotifierIndex, -1);
        FFrame = nullptr;
        kx::RemoveToolbarStreamNotifier(index);
    }
    void ToolbarBeforeSave(TToolBar*) override {}
    void ToolbarAfterSave(TToolBar*) override {}
    void ToolbarAfterLoad(TToolBar*) override
    {
        if (!FFrame) return;
        bool filled = false;
        // A combo that already has items keeps them. The selection is refreshed once after the
        // loop, since UpdateBlockFmts covers both combos itself.
        for (int i = 0; i < 2; ++i)
            if (TComboBoxEx* box = FFrame->GetBlockFmtsCombo(i); box && box->ItemCount() == 0) {
                FFrame->PopulateBlockFormats(box);
                filled = true;
            }
        if (filled) FFrame->UpdateBlockFmts();
    }

private:
    // Not owned. Once Destroyed has set it to null, the remaining callbacks do nothing.
    THTMLBaseFrameWindow* FFrame;
};

void THTMLBaseFrameWindow::registerToolbarNotifier()
{
    // The notifier is handed over counted; the frame keeps only the index, which is its sole means
    // of removing it.
    FToolbarNotifierIndex = kx::AddToolbarStreamNotifier(IPtr<INTAToolbarStreamNotifier>(new TToolbarNotifiers(this)));
}

void THTMLBaseFrameWindow::unregisterToolbarNotifier()
{
    // The notifier's Destroyed clears the index.
    if (FToolbarNotifierIndex >= 0) kx::RemoveToolbarStreamNotifier(FToolbarNotifierIndex);
}

TComboBoxEx* THTMLBaseFrameWindow::GetFontNameCombo(int Index) { return comboOf(this, Index, u"FontNameCombo"_s); }
TComboBoxEx* THTMLBaseFrameWindow::GetFontSizeCombo(int Index) { return comboOf(this, Index, u"FontSizeCombo"_s); }
TComboBoxEx* THTMLBaseFrameWindow::GetBlockFmtsCombo(int Index) { return comboOf(this, Index, u"BlockFmtsCombo"_s); }

void THTMLBaseFrameWindow::UpdateFont()
{
    // This return must stay ahead of the two flags: they are lowered only at the end of the
    // method.
    if (FWebBrowserEx1->UserMode()) return;
    FInFontUpdate = true;
    HTMLDesignerCommands()->SetCombosRefreshing(true);
    // Read once for both combos. The items are added in this order, so a position in this list
    // also serves as the item index below.
    const QStringList fonts = QFontDatabase::families();
    for (int i = 0; i < 2; ++i) {
        if (TComboBoxEx* box = GetFontNameCombo(i); prepareCombo(box)) {
            if (box->ItemCount() != fonts.size() || box->ItemCount() == 0) {
                box->ClearItems();
                for (const QString& f : fonts) box->AddItem(f);
            }
            QVariant name;
            // A failed command, an invalid answer or a family not in the list all give -1, which
            // clears the selection.
            const int index = Succeeded(FWebBrowserEx1->Exec(IDM_FONTNAME, QVariant(), &name)) && name.isValid()
                                  ? int(fonts.indexOf(name.toString()))
                                  : -1;
            box->SetItemIndex(index);
            // Only the selected item's image is set here, 1 for TrueType and 0 otherwise.
            if (index >= 0) box->SetItemImage(index, IsTrueType(fonts.at(index)) ? 1 : 0);
        }
        if (TComboBoxEx* box = GetFontSizeCombo(i); prepareCombo(box)) {
            if (box->ItemCount() != 7) {
                box->ClearItems();
                for (int n = 1; n <= 7; ++n) box->AddItem(QString::number(n));
            }
            QVariant size;
            // Zero stands for no answer and falls outside 1 to 7, so it ends as -1. A size of 3
            // selects index 2.
            int n = 0;
            if (Succeeded(FWebBrowserEx1->Exec(IDM_FONTSIZE, QVariant(), &size)) && size.isValid() && !size.isNull())
                n = size.toInt();
            // Mixed sizes answer nothing: no item is selected.
            box->SetItemIndex(n >= 1 && n <= 7 ? n - 1 : -1);
        }
    }
    HTMLDesignerCommands()->SetCombosRefreshing(false);
    FInFontUpdate = false;
}

void THTMLBaseFrameWindow::PopulateBlockFormats(TComboBoxEx* Combo)
{
    if (!Combo) return;
    // Cleared before the command is sent, so a failure leaves the combo empty and the next
    // UpdateBlockFmts tries to fill it again.
    Combo->ClearItems();
    QVariant names;
    if (!Succeeded(FWebBrowserEx1->Exec(IDM_GETBLOCKFMTS, QVariant(), &names))) return;
    for (const QString& n : names.toStringList()) Combo->AddItem(n);
}

void THTMLBaseFrameWindow::UpdateBlockFmts()
{
    if (FWebBrowserEx1->UserMode()) return;
    FInBlockFmtsUpdate = true;
    HTMLDesignerCommands()->SetCombosRefreshing(true);
    for (int i = 0; i < 2; ++i) {
        TComboBoxEx* box = GetBlockFmtsCombo(i);
        // Must come before the item count is read, as it also rejects a null combo.
        if (!prepareCombo(box)) continue;
        if (box->ItemCount() == 0) PopulateBlockFormats(box);
        QVariant current;
        // Stays -1 when the command fails or no item matches; otherwise the first match ends the
        // loop. With the items "Normal" and "Heading 1", an answer of "heading 1" gives 1, as case
        // is ignored.
        int index = -1;
        if (Succeeded(FWebBrowserEx1->Exec(IDM_BLOCKFMT, QVariant(), &current)))
            for (int n = 0; n < box->ItemCount() && index < 0; ++n)
                if (box->Item(n).compare(current.toString(), Qt::CaseInsensitive) == 0) index = n;
        box->SetItemIndex(index);
    }
    HTMLDesignerCommands()->SetCombosRefreshing(false);
    FInBlockFmtsUpdate = false;
}
