// The host's environment options dialog without a window: pages made from
// their factories, the page path selected, the runner deciding how it
// closes, and the broadcasts 110 and 273.
#include "hostdesign/OptionsDialog.h"

#include "hostdesign/IDERegistry.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Maps page class names to factories and runs an options dialog over them as plain data.
// RunPropertySheetDialog copies the registered classes and the runner, builds the list of pages,
// selects one, asks the runner until it cancels or the pages accept, then sends the close
// broadcast. The environment and project dialogs are thin callers of it; the project one adds load
// and save messages through its two callbacks. Shared state sits behind one mutex, which is
// released before factories, pages or the runner are called.
struct SheetClass {
    QString pagePath;
    TPropertySheetFactory factory;
    QString dialogName;
};

// Guards the class table, the runner, the open count and the last page. It is not recursive, so it
// must not be held while calling code that may register a page or open a dialog.
std::mutex gOptionsLock;
QHash<QString, SheetClass>& sheetClasses()
{
    static auto* h = new QHash<QString, SheetClass>;
    return *h;
}
kx::OptionsDialogRunner& runner()
{
    static auto* r = new kx::OptionsDialogRunner;
    return *r;
}
int gOpenCount = 0;
QString gLastPage;

// A refused OK is asked again; a runner that insists is stopped here.
constexpr int kMaxAttempts = 100;

} // namespace

TPropertySheet::~TPropertySheet() = default;

void RegisterPropertySheetFactory(const QString& className, const QString& pagePath,
                                  const TPropertySheetFactory& factory, const QString& dialogName)
{
    {
        std::lock_guard g(gOptionsLock);
        sheetClasses().insert(className, {pagePath, factory, dialogName});
    }
    // Done after the lock is released. The table entry is already in place by then, so whoever
    // finds the class name in the registry also finds its factory.
    RegisterPropertySheetClass(className);
}

void UnregisterPropertySheetFactory(const QString& className)
{
    {
        std::lock_guard g(gOptionsLock);
        sheetClasses().remove(className);
    }
    UnregisterPropertySheetClass(className);
}

TPropertySheet* CreateRegisteredPropertySheet(const QString& className, TComponent* owner)
{
    TPropertySheetFactory factory;
    {
        std::lock_guard g(gOptionsLock);
        const auto it = sheetClasses().constFind(className);
        // The factory is copied out and called below without the lock, so it may itself use the
        // registration functions.
        if (it != sheetClasses().constEnd()) factory = it->factory;
    }
    return factory ? factory(owner) : nullptr;
}

QList<TRegisteredPropertySheet> RegisteredPropertySheetsOf(const QString& dialogName)
{
    QHash<QString, SheetClass> classes;
    {
        std::lock_guard g(gOptionsLock);
        classes = sheetClasses();
    }
    QList<TRegisteredPropertySheet> list;
    // The registry's list sets the order, since the hash has none of its own; a class name listed
    // twice there gives one entry here.
    for (const QString& c : kx::registeredPropertySheets()) {
        const auto it = classes.constFind(c);
        if (it == classes.constEnd() || !it->factory) continue;
        if (it->dialogName.compare(dialogName, Qt::CaseInsensitive) != 0) continue;
        if (std::any_of(list.cbegin(), list.cend(), [&c](const auto& r) { return r.className == c; })) continue;
        list.append({c, it->pagePath});
    }
    return list;
}

bool RunPropertySheetDialog(const QString& dialogName, const QString& pagePath,
                            const std::function<void(TPropertySheet*)>& made,
                            const std::function<void(TPropertySheet*)>& accepted)
{
    // Anything but the two named dialogs counts as the environment options, including an empty or
    // unknown dialog name.
    const bool environment = dialogName.compare(ProjectOptionsDialog, Qt::CaseInsensitive) != 0
                             && dialogName.compare(LoadProcessDialog, Qt::CaseInsensitive) != 0;
    kx::OptionsDialogState state;
    state.dialogName = dialogName;
    state.pagePath = pagePath;
    QHash<QString, SheetClass> classes;
    kx::OptionsDialogRunner run;
    {
        std::lock_guard g(gOptionsLock);
        classes = sheetClasses();
        run = runner();
        ++gOpenCount;
        gLastPage = pagePath;
    }
    // The environment options list every registered class and the add-ins'
    // pages, but for pages registered for another dialog; the other dialogs
    // list the pages registered for them.
    auto ofThisDialog = [&](const QString& c) {
        const auto it = classes.constFind(c);
        // A class registered by name alone, without a factory entry, belongs to the environment
        // options and to no other dialog.
        if (it == classes.constEnd()) return environment;
        const bool env = it->dialogName.compare(ProjectOptionsDialog, Qt::CaseInsensitive) != 0
                         && it->dialogName.compare(LoadProcessDialog, Qt::CaseInsensitive) != 0;
        return environment ? env : it->dialogName.compare(dialogName, Qt::CaseInsensitive) == 0;
    };
    // Pages that add-ins make with the dialog: one per entry, made now, in
    // order; their classes are not listed again below.
    const QStringList eager = environment ? TEnvironmentOptions::PropertySheetsMadeWithDialog() : QStringList();
    // Registry classes come before the add-ins' ones, and a name found in both keeps its first
    // place.
    for (const QString& c : kx::registeredPropertySheets() + TEnvironmentOptions::PropertySheets())
        if (!state.pageClasses.contains(c) && !eager.contains(c) && ofThisDialog(c)) state.pageClasses.append(c);

    // The dialog owns its pages; they go with it.
    std::unique_ptr<TComponent> dialog(new TComponent(nullptr));
    // The page tree: every listed class with a factory; a page is made when
    // it is first shown.
    QList<TPropertySheetFactory> factories;
    // Runs parallel to factories and state.pagePaths: index i means the same page in all three,
    // and null means not made yet. state.pageClasses can be longer, as it also keeps classes that
    // have no factory, so its indexes do not match.
    QList<TPropertySheet*> pages;
    for (const QString& c : state.pageClasses) {
        const auto it = classes.constFind(c);
        if (it == classes.constEnd() || !it->factory) continue;
        state.pagePaths.append(it->pagePath);
        factories.append(it->factory);
        pages.append(nullptr);
    }
    for (const QString& c : eager) {
        const auto it = classes.constFind(c);
        if (it == classes.constEnd() || !it->factory) continue;
        TPropertySheet* page = it->factory(dialog.get());
        if (!page) continue;
        state.pageClasses.append(c);
        // A page that names its own area path overrides the registered one. These pages count as
        // made from the start, so they get the validate and close broadcasts even if they were
        // never shown.
        state.pagePaths.append(page->AreaPath().isEmpty() ? it->pagePath : page->AreaPath());
        factories.append(it->factory);
        pages.append(page);
        state.pages.append(page);
        if (made) made(page);
    }
    // Finds the first entry with that path and makes its page on first use. It captures locals of
    // this call by reference and so must not be called after the dialog has ended.
    state.pageAt = [&](const QString& path) -> TPropertySheet* {
        for (qsizetype i = 0; i < state.pagePaths.size(); ++i) {
            if (state.pagePaths[i].compare(path, Qt::CaseInsensitive) != 0) continue;
            if (!pages[i]) {
                pages[i] = factories[i](dialog.get());
                if (!pages[i]) continue; // a factory that made nothing: no page there
                // Rebuilt rather than appended to, to keep list order: if the page at index 2 was
                // made first and then the one at 0, the list reads 0, 2.
                state.pages.clear();
                for (TPropertySheet* p : pages)
                    if (p) state.pages.append(p);
                if (made) made(pages[i]);
            }
            return pages[i];
        }
        return nullptr;
    };
    // When the asked path gives no page, the paths are tried in order until one yields a page; if
    // none does, nothing is selected and the runner is still asked.
    if (!state.ShowPage(pagePath))
        for (qsizetype i = 0; i < state.pagePaths.size() && !state.selected; ++i) state.ShowPage(state.pagePaths[i]);

    bool ok = false;
    // Without a runner the loop is skipped and ok stays false. The same holds after 100 refused
    // answers: the pages are then told of a close without OK.
    while (run && state.attempts < kMaxAttempts) {
        ++state.attempts;
        if (run(state) != mrOk) break;
        bool refused = false;
        // A refusal does not end the round, so each made page gets to validate. Just the answer 1
        // refuses; other values pass.
        for (TPropertySheet* p : state.pages)
            if (p->PropertySheetBroadcast(cmPropertySheetValidate, 0) == 1) refused = true;
        if (!refused) {
            ok = true;
            break;
        }
    }
    // Values are handed over before the close broadcast, while the pages still hold them.
    if (ok && accepted)
        for (TPropertySheet* p : state.pages) accepted(p);
    for (TPropertySheet* p : state.pages) p->PropertySheetBroadcast(cmPropertySheetClose, ok ? 1 : 0);
    state.pageAt = nullptr;
    return ok;
}

bool EditEnvironmentOptions(const QString& dialogName, const QString& pagePath)
{
    const bool ok = RunPropertySheetDialog(dialogName, pagePath, {}, {});
    if (ok) TEnvironmentOptions::Changed();
    return ok;
}

bool EditProjectOptions(const IPtr<IInterface>& project, const QString& pagePath)
{
    // Builds a callback that sends one message carrying the project to a page. The message lives
    // on the stack for that one call, so a page must not keep its address. Loading happens as a
    // page is made and saving after OK, so a page that was never made takes part in neither.
    auto tell = [&project](int Msg) {
        return [&project, Msg](TPropertySheet* Page) {
            TPropertySheetMessage m;
            m.LParam = project.get();
            Page->PropertySheetBroadcast(Msg, reinterpret_cast<qintptr>(&m));
        };
    };
    return RunPropertySheetDialog(ProjectOptionsDialog, pagePath, tell(cmPropertySheetLoadOptions),
                                  tell(cmPropertySheetSaveOptions));
}

bool TEnvironmentOptions::Edit(const QString& dialogName, const QString& pagePath)
{
    return EditEnvironmentOptions(dialogName, pagePath);
}

namespace kx {

TPropertySheet* OptionsDialogState::ShowPage(const QString& path)
{
    // The new page is made, and its made callback run, before the old one is told it is hidden.
    // Showing the selected page again repeats PageShown without a PageHidden.
    TPropertySheet* page = pageAt ? pageAt(path) : nullptr;
    if (!page) return nullptr;
    if (selected && selected != page) selected->PageHidden();
    selected = page;
    page->PageShown();
    return page;
}

void setOptionsDialogRunner(const OptionsDialogRunner& r)
{
    std::lock_guard g(gOptionsLock);
    // An open dialog works with its own copy of the runner, so a change here takes effect from the
    // next one opened.
    runner() = r;
}

int optionsDialogOpenCount()
{
    std::lock_guard g(gOptionsLock);
    return gOpenCount;
}

QString lastOptionsDialogPage()
{
    std::lock_guard g(gOptionsLock);
    // This is the path as it was asked for, even if the dialog fell back to another page.
    return gLastPage;
}

} // namespace kx
