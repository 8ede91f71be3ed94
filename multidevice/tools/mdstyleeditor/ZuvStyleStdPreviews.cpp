/*
 * Supplies the sample controls for common style names. Small stateless classes test whether a name
 * contains their keyword and build a control with sample text, items or columns where it needs
 * them. StandardStylePreviews lists them in the order they are registered, which settles names
 * that match more than one. Register pairs each registration with a handle that undoes it, and
 * finalization releases those handles.
 */
#include "mdstyleeditor/ZuvStyleStdPreviews.h"

#include "mdstyleeditor/ZuvDsnTexts.h"

#include "hostcore/RegistrationList.h"
#include "zuv/Catalog.h"

namespace {

using namespace Zuv;

// The size a button gets on every platform when it is made.
constexpr double kButtonWidth = 80;
constexpr double kButtonHeight = 22;

// Compares without regard to case by lowering the style name alone, so word must be given in lower
// case.
bool has(const QString& styleName, const char* word) { return styleName.toLower().contains(QLatin1String(word)); }

// Control needs a constructor that takes the owner and a Text member; the caller sets the parent.
template <typename Control>
Control* withText(TComponent* owner)
{
    auto* c = new Control(owner);
    c->Text = SSampleText();
    return c;
}

class TButtonStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        auto* b = withText<TButton>(owner);
        b->SetSize(kButtonWidth, kButtonHeight);
        return b;
    }
    // "ButtonStyle" matches, while a name such as "ButtonLabelStyle" is refused because it names
    // the label.
    bool CheckStyleName(const QString& s) const override { return has(s, "button") && !has(s, "label"); }
};

class TEditStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override { return withText<TEdit>(owner); }
    // A broad test: "ComboEditStyle" matches as well as "EditStyle".
    bool CheckStyleName(const QString& s) const override { return has(s, "edit"); }
};

class TCheckBoxStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        return withText<TCheckBox>(owner);
    }
    bool CheckStyleName(const QString& s) const override { return has(s, "checkbox"); }
};

class TListBoxStylePreview final : public TStylePreview {
public:
    static constexpr int kItems = 20;
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        auto* list = new TListBox(owner);
        // The items have the form as owner and the list as parent, so freeing the list's children
        // has to be done through the parent, as the preview's Select does.
        for (int i = 0; i < kItems; ++i) withText<TListBoxItem>(owner)->SetParent(list);
        return list;
    }
    bool CheckStyleName(const QString& s) const override
    {
        // Names of a list's parts are refused: "ListBoxStyle" passes, "ListBoxItemStyle" does not.
        return has(s, "listbox") && !has(s, "item") && !has(s, "header") && !has(s, "footer") && !has(s, "scroll");
    }
};

class TGridStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        // The grid gets one column, so that there is something to draw besides the empty frame.
        auto* grid = new TGrid(owner);
        (new TStringColumn(owner))->SetParent(grid);
        return grid;
    }
    bool CheckStyleName(const QString& s) const override { return has(s, "grid"); }
};

class TGroupBoxStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        return withText<TGroupBox>(owner);
    }
    // Needs the whole word "groupbox"; a name with "group" alone is not taken.
    bool CheckStyleName(const QString& s) const override { return has(s, "groupbox"); }
};

class TTabStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override
    {
        auto* tabs = new TTabControl(owner);
        // Two tabs let one be seen beside the other.
        for (int i = 0; i < 2; ++i) withText<TTabItem>(owner)->SetParent(tabs);
        return tabs;
    }
    // "TabControlStyle" matches, but "TabItemStyle" does not.
    bool CheckStyleName(const QString& s) const override { return has(s, "tabcontrol"); }
};

class TSwitchStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override { return new TSwitch(owner); }
    bool CheckStyleName(const QString& s) const override { return has(s, "switch"); }
};

class TTrackStylePreview final : public TStylePreview {
public:
    TStyledControl* CreatePreview(TComponent* owner, const QString&) const override { return new TTrackBar(owner); }
    bool CheckStyleName(const QString& s) const override { return has(s, "trackbar"); }
};

// The registry stores the addresses of these objects, so they need static storage and must not
// become locals.
const TButtonStylePreview kButton;
const TEditStylePreview kEdit;
const TCheckBoxStylePreview kCheckBox;
const TListBoxStylePreview kListBox;
const TGridStylePreview kGrid;
const TGroupBoxStylePreview kGroupBox;
const TTabStylePreview kTab;
const TSwitchStylePreview kSwitch;
const TTrackStylePreview kTrack;

} // namespace

QList<TStylePreviewClass> StandardStylePreviews()
{
    // The order matters because the first match wins: "EditButtonStyle" contains both "button" and
    // "edit" and gets a button, since kButton is asked before kEdit.
    return {&kButton, &kEdit, &kCheckBox, &kListBox, &kGrid, &kGroupBox, &kTab, &kSwitch, &kTrack};
}

namespace ZuvStyleStdPreviews {

namespace {
kx::RegistrationList gPreviews;
} // namespace

void Register()
{
    for (TStylePreviewClass cls : StandardStylePreviews()) {
        RegisterStylePreview(cls);
        // The handle keeps its own copy of the pointer, so it can take the class away after this
        // loop has ended.
        gPreviews << kx::RegistrationHandle([cls] { UnregisterStylePreview(cls); });
    }
}

// May run before or after the registry's own finalization, since UnregisterStylePreview does
// nothing once the list is gone.
void finalization() { gPreviews.reset(); }

} // namespace ZuvStyleStdPreviews
