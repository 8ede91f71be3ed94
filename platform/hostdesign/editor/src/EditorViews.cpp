// The host's editor area and editor-view service (see
// hostdesign/EditorViews.h).
#include "hostdesign/EditorViews.h"

#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

struct TEditorPage {
    IPtr<INTACustomEditorView> view;
    QPointer<QWidget> page;
    QPointer<QWidget> frame;
    // The page's status panels, shown in its QStatusBar.
    std::shared_ptr<TStatusBar> status;
};

QList<TEditorPage>& pages()
{
    static auto* p = new QList<TEditorPage>;
    return *p;
}

QPointer<QTabWidget>& area()
{
    static auto* a = new QPointer<QTabWidget>;
    return *a;
}

qsizetype indexOfView(const IPtr<INTACustomEditorView>& view)
{
    for (qsizetype i = 0; i < pages().size(); ++i)
        if (pages()[i].view.get() == view.get()) return i;
    return -1;
}

qsizetype indexOfPage(const QWidget* page)
{
    for (qsizetype i = 0; i < pages().size(); ++i)
        if (pages()[i].page == page) return i;
    return -1;
}

// The view in front: told SelectView when its page came to the front and
// DeselectView when another page does.  While a page is made or closed
// the tab widget's own current-page changes are not passed on; the page
// that ends up in front is selected once that is done.
IPtr<INTACustomEditorView>& selectedView()
{
    static auto* v = new IPtr<INTACustomEditorView>;
    return *v;
}

int& selectionHeld()
{
    static int held = 0;
    return held;
}

struct THoldSelection {
    THoldSelection() { ++selectionHeld(); }
    ~THoldSelection() { --selectionHeld(); }
    THoldSelection(const THoldSelection&) = delete;
    THoldSelection& operator=(const THoldSelection&) = delete;
};

// Brings View's selection about: the view in front before it is
// deselected, then View selected.  A view already in front is selected
// again only when Again is set (shown again by ShowEditorView).
void selectView(const IPtr<INTACustomEditorView>& View, bool Again)
{
    if (View.get() == selectedView().get() && !Again) return;
    const IPtr<INTACustomEditorView> old = selectedView();
    selectedView() = View;
    if (old && old.get() != View.get()) old->DeselectView();
    if (View) View->SelectView();
}

const QString kViewTabs = QStringLiteral("ViewTabs");
const QString kStatusBar = QStringLiteral("EditorStatusBar");
// The page tab's data: the overlay image the host draws over its image.
constexpr int kNoOverlay = -1;

// The view's display on its page: view tabs, status panels, the overlay of
// the page tab.  Views without the display interface show none.
void applyDisplay(const TEditorPage& entry)
{
    QWidget* page = entry.page;
    if (!page) return;
    auto* tabBar = page->findChild<QTabBar*>(kViewTabs, Qt::FindDirectChildrenOnly);
    auto* status = page->findChild<QStatusBar*>(kStatusBar, Qt::FindDirectChildrenOnly);
    const auto display = Supports<INTACustomEditorViewDisplay>(entry.view);
    const QStringList names = display ? display->GetViewTabNames() : QStringList();
    while (tabBar->count() > names.size()) tabBar->removeTab(tabBar->count() - 1);
    for (int i = 0; i < names.size(); ++i) {
        if (i < tabBar->count()) tabBar->setTabText(i, names[i]);
        else tabBar->addTab(names[i]);
    }
    tabBar->setVisible(!names.isEmpty());

    const int count = display ? qMax(0, display->GetStatusPanelCount()) : 0;
    entry.status->ClearPanels();
    for (int i = 0; i < count; ++i) {
        TStatusPanel panel;
        display->ConfigurePanel(i, panel);
        entry.status->SetPanel(entry.status->AddPanel(), panel);
    }
    status->setVisible(count > 0);

    QTabWidget* tabs = kx::editorArea();
    const int tab = tabs->indexOf(page);
    if (tab >= 0) {
        tabs->setTabText(tab, entry.view->GetCaption());
        tabs->tabBar()->setTabData(tab, display ? display->GetOverlayImageIndex() : kNoOverlay);
    }
}

const TEditorPage* entryOf(const IPtr<INTACustomEditorView>& view)
{
    const qsizetype at = indexOfView(view);
    return at >= 0 && pages()[at].page ? &pages()[at] : nullptr;
}

// The view whose page is in front of the editor area now (none when the
// area shows a page of no view, or nothing).
void selectCurrentPage()
{
    if (selectionHeld() > 0) return;
    QTabWidget* tabs = area();
    const qsizetype at = tabs ? indexOfPage(tabs->currentWidget()) : -1;
    selectView(at >= 0 ? pages()[at].view : IPtr<INTACustomEditorView>(), false);
}

class TEditorViewServices : public TInterfacedObject, public IOTAEditorViewServices {
public:
    KX_INTERFACES(IOTAEditorViewServices)

    void ShowEditorView(const IPtr<INTACustomEditorView>& View) override
    {
        if (!View) return;
        QTabWidget* tabs = kx::editorArea();
        const qsizetype at = indexOfView(View);
        // A page freed with the editor area (its window went) is made anew.
        if (at >= 0 && !pages()[at].page) {
            pages().removeAt(at);
        } else if (at >= 0) {
            QWidget* page = pages()[at].page;
            applyDisplay(pages()[at]);
            {
                THoldSelection hold;
                tabs->setCurrentIndex(tabs->indexOf(page));
            }
            selectView(View, true);
            return;
        }
        THoldSelection hold;
        auto* page = new QWidget;
        page->setObjectName(View->GetViewIdentifier());
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* frame = View->CreateFrame(page);
        if (frame) layout->addWidget(frame, 1);
        auto* viewTabs = new QTabBar(page);
        viewTabs->setObjectName(kViewTabs);
        viewTabs->setShape(QTabBar::RoundedSouth);
        viewTabs->setVisible(false);
        layout->addWidget(viewTabs);
        auto* status = new QStatusBar(page);
        status->setObjectName(kStatusBar);
        status->setSizeGripEnabled(false);
        status->setVisible(false);
        layout->addWidget(status);
        // Recorded before the view hears of its frame, so that a view that
        // shows itself again from there finds its page.
        auto panels = std::make_shared<TStatusBar>();
        panels->Bind(status);
        pages().append({View, page, frame, panels});
        const int tab = tabs->addTab(page, View->GetCaption());
        if (const auto v150 = Supports<INTACustomEditorView150>(View)) tabs->setTabToolTip(tab, v150->GetTabHintText());
        applyDisplay(pages().last());
        tabs->setCurrentIndex(tab);
        View->FrameCreated(frame);
        // Selected once it has its frame, if its page is still in front.
        if (tabs->currentWidget() == page) selectView(View, true);
    }

    void CloseEditorView(const IPtr<INTACustomEditorView>& View) override
    {
        const qsizetype at = indexOfView(View);
        if (at < 0) return;
        // The entry goes first: the view's own handlers may close or show
        // other views while its frame is freed.
        TEditorPage entry = pages().takeAt(at);
        // A closed view is not told DeselectView: Close has ended it.
        if (selectedView().get() == entry.view.get()) selectedView().reset();
        {
            THoldSelection hold;
            delete entry.page.data();
        }
        entry.view.reset();
        selectCurrentPage();
    }
};

} // namespace

namespace kx {

QTabWidget* editorArea()
{
    QPointer<QTabWidget>& a = area();
    if (!a) {
        a = new QTabWidget;
        a->setObjectName(QStringLiteral("EditorArea"));
        a->setTabsClosable(true);
        a->setDocumentMode(true);
        QObject::connect(a.data(), &QTabWidget::tabCloseRequested, a.data(), [](int tab) {
            const qsizetype at = indexOfPage(area()->widget(tab));
            if (at >= 0) closeEditorViewAsked(pages()[at].view);
        });
        // A person's tab choice moves the selection.
        QObject::connect(a.data(), &QTabWidget::currentChanged, a.data(), [](int) { selectCurrentPage(); });
    }
    return a;
}

IPtr<IOTAEditorViewServices> hostEditorViewServices()
{
    // Held for the life of the process, like the IDE services object.
    static auto* s = [] {
        auto* p = new TEditorViewServices;
        p->_AddRef();
        return p;
    }();
    return IPtr<IOTAEditorViewServices>(s);
}

QList<IPtr<INTACustomEditorView>> shownEditorViews()
{
    QList<IPtr<INTACustomEditorView>> r;
    QTabWidget* tabs = area();
    if (!tabs) return r;
    for (int i = 0; i < tabs->count(); ++i) {
        const qsizetype at = indexOfPage(tabs->widget(i));
        if (at >= 0) r.append(pages()[at].view);
    }
    return r;
}

QWidget* editorViewFrame(const IPtr<INTACustomEditorView>& View)
{
    const TEditorPage* entry = entryOf(View);
    return entry ? entry->frame.data() : nullptr;
}

void refreshEditorView(const IPtr<INTACustomEditorView>& View)
{
    if (const TEditorPage* entry = entryOf(View)) applyDisplay(*entry);
}

QStringList editorViewTabNames(const IPtr<INTACustomEditorView>& View)
{
    QStringList names;
    const TEditorPage* entry = entryOf(View);
    if (!entry) return names;
    const auto* tabBar = entry->page->findChild<QTabBar*>(kViewTabs, Qt::FindDirectChildrenOnly);
    for (int i = 0; i < tabBar->count(); ++i) names << tabBar->tabText(i);
    return names;
}

int editorViewOverlayImage(const IPtr<INTACustomEditorView>& View)
{
    const TEditorPage* entry = entryOf(View);
    if (!entry) return kNoOverlay;
    QTabWidget* tabs = editorArea();
    const QVariant overlay = tabs->tabBar()->tabData(tabs->indexOf(entry->page));
    return overlay.isValid() ? overlay.toInt() : kNoOverlay;
}

QList<TStatusPanel> editorViewStatusPanels(const IPtr<INTACustomEditorView>& View)
{
    QList<TStatusPanel> panels;
    const TEditorPage* entry = entryOf(View);
    if (!entry) return panels;
    for (int i = 0; i < entry->status->PanelCount(); ++i) panels.append(entry->status->Panel(i));
    return panels;
}

bool closeEditorViewAsked(const IPtr<INTACustomEditorView>& View)
{
    if (indexOfView(View) < 0) return false;
    bool allowed = true;
    View->Close(allowed);
    if (!allowed) return false;
    hostEditorViewServices()->CloseEditorView(View);
    return true;
}

void closeAllEditorViews()
{
    // No page brought forward on the way is selected: each is closed next.
    THoldSelection hold;
    while (!pages().isEmpty()) {
        const IPtr<INTACustomEditorView> view = pages().first().view;
        hostEditorViewServices()->CloseEditorView(view);
    }
}

} // namespace kx

// --- the editor-view manager ---------------------------------------------------

void TEditViewManager::RegisterEditView(const TEditViewClass& Class)
{
    UnregisterEditView(Class.Identifier);
    classes_.append(Class);
    serials_.insert(Class.Identifier.toLower(), ++lastSerial_);
}

quint64 TEditViewManager::RegistrationSerial(const QString& Identifier) const
{
    return serials_.value(Identifier.toLower());
}

void TEditViewManager::UnregisterEditView(const QString& Identifier)
{
    classes_.removeIf(
        [&](const TEditViewClass& c) { return c.Identifier.compare(Identifier, Qt::CaseInsensitive) == 0; });
    serials_.remove(Identifier.toLower());
}

bool TEditViewManager::IsRegistered(const QString& Identifier) const
{
    return Identifiers().contains(Identifier, Qt::CaseInsensitive);
}

QStringList TEditViewManager::Identifiers() const
{
    QStringList ids;
    for (const TEditViewClass& c : classes_) ids << c.Identifier;
    return ids;
}

IPtr<INTACustomEditorView> TEditViewManager::OpenView(const QString& Identifier)
{
    for (const TEditViewClass& c : std::as_const(classes_)) {
        if (c.Identifier.compare(Identifier, Qt::CaseInsensitive) != 0 || !c.Create) continue;
        const std::function<IPtr<INTACustomEditorView>()> create = c.Create; // the entry may go meanwhile
        IPtr<INTACustomEditorView> view = create();
        if (!view) return {};
        bool counted = false;
        for (auto& n : created_)
            if (n.first.compare(Identifier, Qt::CaseInsensitive) == 0) {
                ++n.second;
                counted = true;
            }
        if (!counted) created_.append({Identifier, 1});
        kx::hostEditorViewServices()->ShowEditorView(view);
        return view;
    }
    return {};
}

bool TEditViewManager::SaveViewState(const IPtr<INTACustomEditorView>& View, const QString& DesktopFile,
                                     const QString& Section)
{
    if (!View) return false;
    const QString identifier = View->GetViewIdentifier();
    for (const TEditViewClass& c : std::as_const(classes_)) {
        if (c.Identifier.compare(identifier, Qt::CaseInsensitive) != 0) continue;
        if (c.SaveViewState) {
            const auto save = c.SaveViewState;
            save(View, DesktopFile, Section);
        }
        return true;
    }
    return false;
}

bool TEditViewManager::LoadViewState(const QString& Identifier, const QString& DesktopFile, const QString& Section)
{
    for (const TEditViewClass& c : std::as_const(classes_)) {
        if (c.Identifier.compare(Identifier, Qt::CaseInsensitive) != 0) continue;
        if (c.LoadViewState) {
            const auto load = c.LoadViewState;
            load(DesktopFile, Section);
        } else {
            OpenView(Identifier);
        }
        return true;
    }
    return false;
}

int TEditViewManager::CreatedCount(const QString& Identifier) const
{
    for (const auto& n : created_)
        if (n.first.compare(Identifier, Qt::CaseInsensitive) == 0) return n.second;
    return 0;
}

TEditViewManager* EditViewManager()
{
    static auto* manager = new TEditViewManager;
    return manager;
}

namespace kx {
RegistrationHandle addEditView(const TEditViewClass& Class)
{
    EditViewManager()->RegisterEditView(Class);
    return RegistrationHandle(
        [id = Class.Identifier, serial = EditViewManager()->RegistrationSerial(Class.Identifier)] {
            if (EditViewManager()->RegistrationSerial(id) == serial) EditViewManager()->UnregisterEditView(id);
        });
}

int saveEditorViewStates(const QString& DesktopFile)
{
    QList<QPair<IPtr<INTACustomEditorView>, QString>> saved;
    for (const IPtr<INTACustomEditorView>& view : shownEditorViews())
        if (EditViewManager()->IsRegistered(view->GetViewIdentifier()))
            saved.append({view, QStringLiteral("EditorView%1").arg(saved.size())});
    {
        QSettings desktop(DesktopFile, QSettings::IniFormat);
        desktop.setValue(QStringLiteral("EditorViews/Count"), int(saved.size()));
        for (const auto& [view, section] : saved) {
            desktop.remove(section);
            desktop.setValue(section + QStringLiteral("/Identifier"), view->GetViewIdentifier());
        }
        desktop.sync();
    }
    // Each kind writes its own section after the host's keys are on disk.
    for (const auto& [view, section] : saved) EditViewManager()->SaveViewState(view, DesktopFile, section);
    return int(saved.size());
}

int loadEditorViewStates(const QString& DesktopFile)
{
    QList<QPair<QString, QString>> sections; // identifier, section
    {
        QSettings desktop(DesktopFile, QSettings::IniFormat);
        const int count = desktop.value(QStringLiteral("EditorViews/Count")).toInt();
        for (int i = 0; i < count; ++i) {
            const QString section = QStringLiteral("EditorView%1").arg(i);
            const QString identifier = desktop.value(section + QStringLiteral("/Identifier")).toString();
            if (!identifier.isEmpty()) sections.append({identifier, section});
        }
    }
    int restored = 0;
    for (const auto& [identifier, section] : sections)
        if (EditViewManager()->LoadViewState(identifier, DesktopFile, section)) ++restored;
    return restored;
}
} // namespace kx
