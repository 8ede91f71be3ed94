// The Modules editor view: the tab, the command that opens it, the layout
// kept with the desktop, and closing when debugging ends.
#include "workbenchextras/ModulesViewEditView.h"

#include "workbenchextras/BaseModulesView.h"

#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/EditorViews.h"

#include <QSettings>
#include <QTreeWidget>

namespace ModulesViewEditView {

const QString sModulesCaption = QStringLiteral("Modules");
const QString sModulesViewSetting = QStringLiteral("Modules View");
const QString sModulesViewIdentifier = QStringLiteral("ModulesView");

// Create makes a view without a layout. The result of the static LoadViewState can be dropped,
// because that function has already shown the view or applied the layout to an open one.
kx::RegistrationHandle RegisterModulesEditView()
{
    TEditViewClass c;
    c.Identifier = sModulesViewIdentifier;
    c.Create = [] { return IPtr<INTACustomEditorView>(new TModulesEditView(nullptr)); };
    c.LoadViewState = [](const QString& DesktopFile, const QString& Section) {
        TModulesEditView::LoadViewState(DesktopFile, Section);
    };
    return kx::addEditView(c);
}

// A null Layout means none was given. Otherwise FLayoutSet marks it as waiting for the frame,
// while FHasLayout stays set so that SaveViewState can write the layout back even if no frame is
// ever made.
TModulesEditView::TModulesEditView(const BaseModulesView::TModViewLayout* Layout)
{
    FCookie = DebugMgr().ProcessDestroyed.Add([this](TProcess*) { ProcessDestroyed(); });
    if (Layout) {
        FModViewLayout = *Layout;
        FLayoutSet = true;
        FHasLayout = true;
    }
}

// The handler captures `this`, so it must be removed before the object goes.
TModulesEditView::~TModulesEditView() { DebugMgr().ProcessDestroyed.Remove(FCookie); }

QWidget* TModulesEditView::CreateFrame(QWidget* Parent)
{
    FOwnedModView = new BaseModulesView::TModulesView(Parent);
    FOwnedModView->setObjectName(sModulesCaption);
    return FOwnedModView;
}

// The layout can only be applied once the frame exists. Clearing FLayoutSet makes this happen
// once, so a later call does not undo what the user has changed since.
void TModulesEditView::FrameCreated(QWidget*)
{
    if (FOwnedModView && FLayoutSet) {
        FOwnedModView->SetLayout(FModViewLayout);
        FLayoutSet = false;
    }
}

// The clone starts without a layout; the widths and sort order of this view are not carried over.
IPtr<INTACustomEditorView> TModulesEditView::CloneEditorView()
{
    return IPtr<INTACustomEditorView>(new TModulesEditView(nullptr));
}

// Closes the view only when the setting asks for it and no process is left. With two processes,
// the end of the first leaves a count of 1 and the view stays; the end of the second closes it.
void TModulesEditView::ProcessDestroyed()
{
    // The process going away has already left the manager's list.
    if (!DebugMgr().ViewClosesWhenDebuggingEnds(sModulesViewSetting) || DebugMgr().GetProcessCount() != 0) return;
    // This reference keeps the object alive until the method returns.
    const IPtr<INTACustomEditorView> self(this); // the page lets go of the view
    if (auto services = kx::hostEditorViewServices()) services->CloseEditorView(self);
}

// Returns the first match among the shown views, or a null pointer when there is none.
IPtr<TModulesEditView> FindModulesView()
{
    for (const IPtr<INTACustomEditorView>& v : kx::shownEditorViews())
        if (auto* m = dynamic_cast<TModulesEditView*>(v.get())) return IPtr<TModulesEditView>(m);
    return {};
}

// Tries an already shown view, then the registered class, then a view made directly, so it works
// without the registration too. Whichever is found goes through ShowEditorView.
IPtr<TModulesEditView> ShowModulesView()
{
    IPtr<TModulesEditView> view = FindModulesView();
    if (!view && EditViewManager()->IsRegistered(sModulesViewIdentifier)) {
        const IPtr<INTACustomEditorView> made = EditViewManager()->OpenView(sModulesViewIdentifier);
        if (auto* m = dynamic_cast<TModulesEditView*>(made.get())) view = IPtr<TModulesEditView>(m);
    }
    if (!view) view = IPtr<TModulesEditView>(new TModulesEditView(nullptr));
    kx::hostEditorViewServices()->ShowEditorView(IPtr<INTACustomEditorView>(view.get()));
    if (QWidget* frame = kx::editorViewFrame(IPtr<INTACustomEditorView>(view.get()))) {
        frame->window()->raise();
        if (view->Frame()) view->Frame()->ModulesTree()->setFocus();
    }
    return view;
}

// Reads the layout and gives it to the Modules view that is already open with a frame, or else
// shows a new view that applies it in FrameCreated.
IPtr<TModulesEditView> TModulesEditView::LoadViewState(const QString& DesktopFile, const QString& Section)
{
    QSettings ini(DesktopFile, QSettings::IniFormat);
    ini.beginGroup(Section);
    // A missing key and a text that is no number both give the fallback. The fallback -1 stands
    // for "not stored", the same value for which SaveViewState writes no key.
    auto number = [&ini](const QString& key, int fallback) {
        bool ok = false;
        const int v = ini.value(key, fallback).toInt(&ok);
        return ok ? v : fallback;
    };
    BaseModulesView::TModViewLayout l;
    l.CompUnitHeight = number(QStringLiteral("CompUnitPane"), -1);
    l.RightPanelWidth = number(QStringLiteral("EntryPointPane"), -1);
    l.ModulePaneColumnCount = number(QStringLiteral("ModulePaneColumnCount"), -1);
    // An edited file may claim any count: only the tree's columns are read.
    for (int i = 0; i < std::min(l.ModulePaneColumnCount, static_cast<int>(BaseModulesView::mcCount)); ++i)
        l.ModulePaneColumnWidths << number(QStringLiteral("Column%1Width").arg(i), 0);
    l.ModulePaneSortColumn = number(QStringLiteral("ModulePaneSortColumn"), -1);
    // A direction means nothing without a sort column, so it is read only along with one.
    if (l.ModulePaneSortColumn != -1) l.ModulePaneSortDirection = number(QStringLiteral("ModulePaneSortDir"), 0);
    l.ModuleInfoPaneColumnCount = -1;
    ini.endGroup();

    if (IPtr<TModulesEditView> open = FindModulesView(); open && open->Frame()) {
        open->Frame()->SetLayout(l);
        return open;
    }
    // `l` is local, but the constructor copies it, so passing its address is fine.
    IPtr<TModulesEditView> view(new TModulesEditView(&l));
    kx::hostEditorViewServices()->ShowEditorView(IPtr<INTACustomEditorView>(view.get()));
    return view;
}

// The live frame's layout wins over the one given at construction, which may be out of date by
// now.
void TModulesEditView::SaveViewState(const QString& DesktopFile, const QString& Section) const
{
    BaseModulesView::TModViewLayout l;
    if (FOwnedModView) l = FOwnedModView->GetLayout();
    else if (FHasLayout) l = FModViewLayout;
    else {
        // Never shown and no layout given: zeros.
        l.CompUnitHeight = 0;
        l.RightPanelWidth = 0;
        l.ModulePaneColumnCount = 0;
        l.ModulePaneSortColumn = 0;
        l.ModulePaneSortDirection = 0;
    }
    QSettings ini(DesktopFile, QSettings::IniFormat);
    ini.beginGroup(Section);
    // A value of -1 writes nothing, so a key already in the file keeps its old value.
    if (l.CompUnitHeight != -1) ini.setValue(QStringLiteral("CompUnitPane"), l.CompUnitHeight);
    if (l.RightPanelWidth != -1) ini.setValue(QStringLiteral("EntryPointPane"), l.RightPanelWidth);
    // The count is written as it stands, but the widths stop at the shorter of count and list: a
    // count of 5 with 3 widths writes Column0Width to Column2Width, and loading takes 0 for the
    // others.
    if (l.ModulePaneColumnCount != -1) {
        ini.setValue(QStringLiteral("ModulePaneColumnCount"), l.ModulePaneColumnCount);
        for (int i = 0; i < l.ModulePaneColumnCount && i < l.ModulePaneColumnWidths.size(); ++i)
            ini.setValue(QStringLiteral("Column%1Width").arg(i), l.ModulePaneColumnWidths[i]);
    }
    if (l.ModulePaneSortColumn != -1) {
        ini.setValue(QStringLiteral("ModulePaneSortColumn"), l.ModulePaneSortColumn);
        ini.setValue(QStringLiteral("ModulePaneSortDir"), l.ModulePaneSortDirection);
    }
    ini.endGroup();
    // Writes the file now, so that whoever reads the desktop next finds these values.
    ini.sync();
}

} // namespace ModulesViewEditView
