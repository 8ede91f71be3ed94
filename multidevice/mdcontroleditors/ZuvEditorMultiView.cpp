/*
 * Adds two entries to the designer's menu for a multi-view: one shows or hides the master pane,
 * the other carries a submenu of modes. The captions are read from the live component, and a
 * change made through either entry ends by telling the designer that the form was modified. A
 * component of another type leaves the cast pointer null, which the methods check before using it.
 */
#include "mdcontroleditors/ZuvEditorMultiView.h"

#include "zuv/Catalog.h"

namespace {
// Indexed by the numeric value of Zuv::TMultiViewMode, so the order here must follow that
// enumeration.
const char* const kModeTexts[] = {"Platform Behavior", "Docked Panel", "Popover", "Drawer", "Custom",
                                  "Navigation Pane"};
constexpr int kModeCount = 6;
} // namespace

const TComponentEditorClassInfo TMultiViewEditor::Class =
    mdce::componentEditorClass<TMultiViewEditor>("TMultiViewEditor");

TMultiViewEditor::TMultiViewEditor(TComponent* component, const IPtr<IDesigner>& designer)
    : TComponentEditor(component, designer), FMultiView(dynamic_cast<Zuv::TMultiView*>(component))
{}

QString TMultiViewEditor::ModeToString(int mode)
{
    return mode >= 0 && mode < kModeCount ? QString::fromLatin1(kModeTexts[mode]) : QString();
}

QString TMultiViewEditor::DefineCurrentMode() const
{
    // A presenter's own display name wins over the table text, which is only the fallback.
    if (!FMultiView) return {};
    if (Zuv::TMultiViewPresentation* presenter = FMultiView->Presenter()) return presenter->DisplayName();
    return ModeToString(int(FMultiView->Mode()));
}

QString TMultiViewEditor::GetVerb(int index)
{
    switch (index) {
    case 0: return FMultiView && FMultiView->IsShowed() ? QStringLiteral("Hide") : QStringLiteral("Show");
    case 1: return QStringLiteral("Mode (%1)").arg(DefineCurrentMode());
    default: return {};
    }
}

void TMultiViewEditor::PrepareItem(int index, const IPtr<IMenuItem>& item)
{
    TComponentEditor::PrepareItem(index, item);
    if (!item || !FMultiView) return;
    if (index == 0) {
        // Without a presenter, or with one that refuses design-time toggling, the entry stays
        // visible but disabled.
        Zuv::TMultiViewPresentation* presenter = FMultiView->Presenter();
        item->SetEnabled(presenter && presenter->CanShowHideInDesignTime());
    } else if (index == 1) {
        for (int mode = 0; mode < kModeCount; ++mode)
            item->AddItem(ModeToString(mode), mode, int(FMultiView->Mode()) == mode, true, 1,
                          [this](const IPtr<IMenuItem>& sender) { DoSetMode(sender); });
    }
}

void TMultiViewEditor::ExecuteVerb(int index)
{
    TComponentEditor::ExecuteVerb(index);
    if (index != 0 || !FMultiView) return;
    if (FMultiView->IsShowed()) FMultiView->HideMaster();
    else FMultiView->ShowMaster();
    if (GetDesigner()) GetDesigner()->Modified();
}

void TMultiViewEditor::DoSetMode(const IPtr<IMenuItem>& sender)
{
    // The tag is the mode number given in PrepareItem; the range check keeps the cast within the
    // table's modes.
    if (!sender || sender->GetTag() < 0 || sender->GetTag() >= kModeCount || !FMultiView) return;
    FMultiView->SetMode(Zuv::TMultiViewMode(sender->GetTag()));
    if (GetDesigner()) GetDesigner()->Modified();
}
