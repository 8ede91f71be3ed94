/*
 * Builds a row of buttons, labels and a platform list, and turns clicks into calls on a host that
 * does the real work. Actions are kept by name in FActions, so each must be added before a button
 * or a later lookup asks for it. UpdatePlatforms, UpdateScaleLabel and CheckBackground bring the
 * controls back in line with the style book and the design form. An idle handler runs
 * UpdateActions, which refreshes the enabled states and the custom style menu. FFilling separates
 * the program's own changes to the platform list from the user's.
 */
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"

#include "mdstyleeditor/ZuvSelectPlatform.h"
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"

#include "hostcore/HostEvents.h"
#include "loom/Dialogs.h"
#include "zuv/Styles.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <cmath>

// A filter is a row of label and pattern pairs parted by bars. Here one entry covers both
// extensions, while the save filter has an entry for each.
QString SOpenStyleFilter() { return QStringLiteral("VozaRurevo Style|*.style;*.fsf"); }
QString SSaveStyleFilter() { return QStringLiteral("VozaRurevo Style|*.style|VozaRurevo Style Binary|*.fsf"); }
QString SNoAdditionalPlatform() { return QStringLiteral("No additional platforms are available."); }

namespace {

// Loads every registered style resource whatever platform it is for, the
// hook reset afterwards in every case.
QStringList registeredTargets()
{
    QStringList targets;
    struct Reset {
        // Being a destructor, this also runs when loading a style throws; otherwise the hook that
        // accepts every platform would stay in force for the whole program.
        ~Reset() { TStyleStreaming::SetSupportedPlatformHook(nullptr); }
    } reset;
    TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
    QStringList names;
    // Only names are gathered here; the styles are loaded after the enumeration has finished.
    TStyleManager::EnumStyleResources([&](const QString& name, int) {
        names << name;
        return true;
    });
    for (const QString& name : std::as_const(names)) {
        // Each style is freed at the end of its turn, so just the target's text is kept. A style
        // without a description of this type adds nothing.
        std::unique_ptr<TZuvObject> style = TStyleManager::GetStyleResource(name);
        if (auto* d = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(style.get())))
            targets << d->PlatformTarget;
    }
    return targets;
}

} // namespace

TStyleDesignerToolbar::TStyleDesignerToolbar(QWidget* parent, IStyleDesignerToolbarHost* host)
    : QWidget(parent), FStyleController(host)
{
    setObjectName(QStringLiteral("StyleDesignerToolbar"));
    // The three dialogs are made without an owner, so the destructor deletes them.
    FOpenDialog = new TOpenDialog(nullptr);
    FOpenDialog->Filter = SOpenStyleFilter();
    FAddDialog = new TOpenDialog(nullptr);
    FAddDialog->Filter = SOpenStyleFilter();
    FSaveStyleDialog = new TSaveDialog(nullptr);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The button takes its text, tip, enabled and checked state from the action. FActions.value
    // gives null for an unknown name, so the actions have to be added before any button is made.
    auto button = [&](const QString& name, const QString& action) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setDefaultAction(FActions.value(action));
        layout->addWidget(b);
        return b;
    };

    addAction("CreateStyle", "File", "CreateStyle", {}, [this] { FStyleController->CreateStyle(); });
    addAction("OpenStyle", "File", "&Open...", "Open|Opens an existing file", [this] {
        if (FOpenDialog->Execute()) FStyleController->LoadStyle(FOpenDialog->FileName);
    });
    addAction("AddStyle", "File", "&Open...", "Merge style|Opens an existing file", [this] {
        if (FAddDialog->Execute()) FStyleController->AddStyle(FAddDialog->FileName);
    });
    addAction("SaveStyle", "File", "SaveStyle", {}, [this] {
        FSaveStyleDialog->Filter = SSaveStyleFilter();
        if (FSaveStyleDialog->Execute()) FStyleController->SaveStyle(FSaveStyleDialog->FileName);
    });
    addAction("ApplyStyle", "File", {}, "Apply style", [this] { FStyleController->ApplyStyle(); });
    // If the user cancels or no platform is left, nothing changes. Otherwise the platform is added
    // before it is made current.
    addAction("PlatformAdd", "Platforms", "PlatformAdd", {}, [this] {
        QString platform;
        if (!SelectNewPlatform(platform)) return;
        FStyleController->AddNewPlatform(platform);
        FStyleController->ChangePlatform(platform);
    });
    addAction("PlatformDelete", "Platforms", "PlatformDelete", {}, [this] { FStyleController->DeletePlatform(); });
    // A click opens the menu, since the control to make a style for is chosen there. The button is
    // looked up by name at click time because it is created further down.
    addAction("CustomStyleCreate", "Platforms", {}, "Generate new custom style", [this] {
        if (auto* b = findChild<QToolButton*>(QStringLiteral("CustomStyleCreateButton"))) b->showMenu();
    });
    // The label is set after the form has zoomed, because it reads the scale back from the form.
    auto zoom = [this](bool in) {
        if (TStyleDesignerForm* form = FStyleController->DesignForm()) in ? form->ZoomIn() : form->ZoomOut();
        UpdateScaleLabel();
    };
    addAction("ZoomIn", "View", "ZoomIn", {}, [zoom] { zoom(true); });
    addAction("ZoomOut", "View", "ZoomOut", {}, [zoom] { zoom(false); });
    auto background = [this](TDesignBackground b) {
        if (TStyleDesignerForm* form = FStyleController->DesignForm()) form->SetBackground(b);
        CheckBackground(int(b));
    };
    addAction("BackChess", "View", "BackChess", {}, [background] { background(TDesignBackground::dbChess); });
    addAction("BackBlack", "View", "BackBlack", {}, [background] { background(TDesignBackground::dbBlack); });
    addAction("BackWhite", "View", "BackWhite", {}, [background] { background(TDesignBackground::dbWhite); });
    // An action group is exclusive by default, so checking one background unchecks the other two.
    auto* group = new QActionGroup(this);
    for (const char* n : {"BackChess", "BackBlack", "BackWhite"}) {
        FActions.value(n)->setCheckable(true);
        group->addAction(FActions.value(n));
    }
    FActions.value("BackChess")->setChecked(true);

    button("CreateButton", "CreateStyle");
    button("OpenButton", "OpenStyle");
    button("AddStyleButton", "AddStyle");
    button("SaveButton", "SaveStyle");
    auto* label = new QLabel(QStringLiteral("Platform:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(label);
    FPlatformBox = new QComboBox(this);
    FPlatformBox->setObjectName(QStringLiteral("PlatformBox"));
    // The signal also fires when the program changes the list, which is why PlatformBoxChange
    // tests FFilling first.
    connect(FPlatformBox, &QComboBox::currentIndexChanged, this, [this] { PlatformBoxChange(); });
    layout->addWidget(FPlatformBox);
    button("PlatformAddButton", "PlatformAdd");
    button("PlatformDeleteButton", "PlatformDelete");
    FCreateStyleMenu = new QMenu(this);
    FCreateStyleMenu->setObjectName(QStringLiteral("CreateStyleMenu"));
    QToolButton* custom = button("CustomStyleCreateButton", "CustomStyleCreate");
    custom->setMenu(FCreateStyleMenu);
    custom->setPopupMode(QToolButton::MenuButtonPopup);
    button("BackChessButton", "BackChess");
    button("BackBlackButton", "BackBlack");
    button("BackWhiteButton", "BackWhite");
    button("ZoomInButton", "ZoomIn");
    FZoomLabel = new QLabel(QStringLiteral("100%"), this);
    FZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    FZoomLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(FZoomLabel);
    button("ZoomOutButton", "ZoomOut");
    button("ApplyButton", "ApplyStyle");
    layout->addStretch();

    // The handler holds this object's address; the cookie is kept so that the destructor can
    // remove it.
    FIdleCookie = kx::HostIdle().Add([this] { UpdateActions(); });
}

TStyleDesignerToolbar::~TStyleDesignerToolbar()
{
    // Taken out first, so that no idle call reaches a tool bar that is being torn down.
    kx::HostIdle().Remove(FIdleCookie);
    delete FOpenDialog;
    delete FAddDialog;
    delete FSaveStyleDialog;
}

void TStyleDesignerToolbar::addAction(const QString& name, const QString& category, const QString& text,
                                      const QString& hint, std::function<void()> execute)
{
    // An action without a text shows its name, as ApplyStyle does.
    auto* action = new QAction(text.isEmpty() ? name : text, this);
    action->setObjectName(name);
    action->setProperty("category", category);
    // The hint holds a short and a long part: "Open|Opens an existing file" gives the tool tip
    // "Open" and the status tip "Opens an existing file". Without a bar, as in "Apply style", both
    // get the whole text.
    action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    action->setStatusTip(hint.section(QLatin1Char('|'), -1));
    // Errors of type Exception raised by the host are shown as a message here, because exceptions
    // must not travel through Qt's signal handling.
    connect(action, &QAction::triggered, this, [execute = std::move(execute)] {
        try {
            execute();
        } catch (const Exception& e) {
            ShowMessage(e.Message());
        }
    });
    FActions.insert(name, action);
}

void TStyleDesignerToolbar::UpdatePlatforms()
{
    // Clearing, adding the first item and setting the index can each signal a change. Without the
    // flag, every refill would ask the host to change platform.
    FFilling = true;
    try {
        FPlatformBox->clear();
        if (Zuv::TStyleBook* book = FStyleController->DesignBook()) {
            // Rows follow the order of the book's styles, so the book's current index can be used
            // for the list unchanged.
            for (int i = 0; i < book->StyleCount(); ++i) FPlatformBox->addItem(book->StyleItem(i)->DisplayName());
            FPlatformBox->setCurrentIndex(book->CurrentItemIndex());
        }
    } catch (...) {
        // If the flag stayed set after a failure, later choices by the user would be ignored.
        FFilling = false;
        throw;
    }
    FFilling = false;
}

void TStyleDesignerToolbar::PlatformBoxChange()
{
    if (FFilling) return;
    FStyleController->ChangePlatform(FPlatformBox->currentText());
}

void TStyleDesignerToolbar::UpdateScaleLabel()
{
    const TStyleDesignerForm* form = FStyleController->DesignForm();
    const double scale = form ? form->DesignScale() : 1.0;
    // Rounding matters because 1.15 * 100 comes out just below 115 and would be cut to 114%.
    // Without a form the label reads 100%.
    FZoomLabel->setText(QString::number(std::lround(scale * 100)) + QLatin1Char('%'));
}

void TStyleDesignerToolbar::CheckBackground(int background)
{
    // The order must match the values of TDesignBackground, as the number is used as an index.
    // setChecked does not emit triggered, so the action's handler, which itself calls this method,
    // is not run again. Numbers outside 0 to 2 are ignored.
    const char* names[] = {"BackChess", "BackBlack", "BackWhite"};
    if (background >= 0 && background < 3) FActions.value(names[background])->setChecked(true);
}

// Offers the platforms not yet in the list and returns true only if one was chosen; otherwise the
// caller's string is left untouched.
bool TStyleDesignerToolbar::SelectNewPlatform(QString& platform)
{
    TSelectPlatformFrm dialog(this);
    TZuvObject* style = FStyleController->DesignStyle();
    auto* description = dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(style));
    // A missing style counts as an empty one.
    const bool noChildren = !style || style->ChildrenCount() == 0;
    QStringList present;
    for (int i = 0; i < FPlatformBox->count(); ++i) present << FPlatformBox->itemText(i);
    QStringList candidates;
    // The fixed platform names are offered when a style that is not custom has a description or is
    // still empty, or when a platform style with a description is designed. In every other case
    // the choice comes from the targets of the registered styles. With no style at all and no
    // custom designing, for example, the fixed names are used.
    if ((!FStyleController->CustomStyleDesigning() && (description || noChildren))
        || (FStyleController->PlatformStyleDesigning() && description)) {
        for (const QString& p : Zuv::TStyleDescription::PlatformNames())
            if (!present.contains(p)) candidates << p;
    } else {
        for (const QString& target : registeredTargets())
            if (!present.contains(target)) candidates << target;
    }
    if (candidates.isEmpty()) {
        ShowMessage(SNoAdditionalPlatform());
        return false;
    }
    dialog.PlatformList->addItems(candidates);
    dialog.PlatformList->setCurrentRow(0);
    // The current item can be null even after OK, so it is tested before its text is read.
    if (ShowModalForm(&dialog) != mrOk || !dialog.PlatformList->currentItem()) return false;
    platform = dialog.PlatformList->currentItem()->text();
    return true;
}

// Rebuilds the menu with an entry for each styled control on the designer's root whose style
// lookup is not found in the current style.
void TStyleDesignerToolbar::FillCreateStyleMenu()
{
    FCreateStyleMenu->clear();
    TZuvObject* style = FStyleController->DesignStyle();
    TComponent* root = FStyleController->DesignerRoot();
    // The menu has already been cleared, so without a style or root it stays empty and
    // UpdateActions disables its action.
    if (!style || !root) return;
    for (TComponent* c : root->ComponentList()) {
        auto* control = dynamic_cast<Zuv::TStyledControl*>(c);
        if (!control || style->FindStyleResource(control->StyleLookup)) continue;
        // The control may be deleted between filling the menu and the click; the pointer is then
        // null and the click does nothing.
        QPointer<Zuv::TStyledControl> target(control);
        QAction* item = FCreateStyleMenu->addAction(control->StyleLookup);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target) CreateCustomStyleClick(target);
        });
    }
}

void TStyleDesignerToolbar::CreateCustomStyleClick(Zuv::TStyledControl* control)
{
    Zuv::TStyleBook* book = FStyleController->DesignBook();
    if (!book) return;
    Zuv::TStyleBookDesignInfo info;
    info.CustomStyle = true;
    info.DefaultStyleLookup = control->GetDefaultStyleLookupName();
    info.ComponentName = control->Name();
    info.StyleLookup = control->StyleLookup;
    info.Control = control;
    // The whole record is replaced below, so this value has to be carried over from the old one or
    // it would be lost.
    info.CreatedBook = book->DesignInfo.CreatedBook;
    // Stored before the host is called, so that the new details are in the book when the style is
    // created.
    book->DesignInfo = info;
    FStyleController->CreateCustomStyle();
}

void TStyleDesignerToolbar::UpdateActions()
{
    const TStyleDesignerForm* form = FStyleController->DesignForm();
    const double scale = form ? form->DesignScale() : 1.0;
    // The last platform cannot be deleted: with one entry the action is off, with two it is on.
    FActions.value("PlatformDelete")->setEnabled(FPlatformBox->count() > 1);
    // Zooming in stops at a scale of 10 and zooming out at 1. Without a form the scale counts as
    // 1.0, so only ZoomIn is enabled.
    FActions.value("ZoomIn")->setEnabled(scale < 10);
    FActions.value("ZoomOut")->setEnabled(scale > 1);
    // Must come before the next line, which enables the action by whether the menu has entries.
    FillCreateStyleMenu();
    FActions.value("CustomStyleCreate")->setEnabled(!FCreateStyleMenu->actions().isEmpty());
}
