// The host's environment options dialog without a window: pages made from
// their factories, the page path selected, the runner deciding how it
// closes, and the broadcasts 110 and 273.
#include "hostdesign/OptionsDialog.h"

#include "hostdesign/IDERegistry.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace {

struct SheetClass {
    QString pagePath;
    TPropertySheetFactory factory;
};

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
                                  const TPropertySheetFactory& factory)
{
    {
        std::lock_guard g(gOptionsLock);
        sheetClasses().insert(className, {pagePath, factory});
    }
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
        if (it != sheetClasses().constEnd()) factory = it->factory;
    }
    return factory ? factory(owner) : nullptr;
}

bool EditEnvironmentOptions(const QString& dialogName, const QString& pagePath)
{
    kx::OptionsDialogState state;
    state.dialogName = dialogName;
    state.pagePath = pagePath;
    for (const QString& c : kx::registeredPropertySheets() + TEnvironmentOptions::PropertySheets())
        if (!state.pageClasses.contains(c)) state.pageClasses.append(c);

    // The dialog owns its pages; they go with it.
    std::unique_ptr<TComponent> dialog(new TComponent(nullptr));
    QHash<QString, SheetClass> classes;
    kx::OptionsDialogRunner run;
    {
        std::lock_guard g(gOptionsLock);
        classes = sheetClasses();
        run = runner();
        ++gOpenCount;
        gLastPage = pagePath;
    }
    // The page tree: every listed class with a factory; a page is made when
    // it is first shown.
    QList<TPropertySheetFactory> factories;
    QList<TPropertySheet*> made;
    for (const QString& c : state.pageClasses) {
        const auto it = classes.constFind(c);
        if (it == classes.constEnd() || !it->factory) continue;
        state.pagePaths.append(it->pagePath);
        factories.append(it->factory);
        made.append(nullptr);
    }
    state.pageAt = [&](const QString& path) -> TPropertySheet* {
        for (qsizetype i = 0; i < state.pagePaths.size(); ++i) {
            if (state.pagePaths[i].compare(path, Qt::CaseInsensitive) != 0) continue;
            if (!made[i]) {
                made[i] = factories[i](dialog.get());
                if (!made[i]) continue; // a factory that made nothing: no page there
                state.pages.clear();
                for (TPropertySheet* p : made)
                    if (p) state.pages.append(p);
            }
            return made[i];
        }
        return nullptr;
    };
    if (!state.ShowPage(pagePath))
        for (qsizetype i = 0; i < state.pagePaths.size() && !state.selected; ++i) state.ShowPage(state.pagePaths[i]);

    bool ok = false;
    while (run && state.attempts < kMaxAttempts) {
        ++state.attempts;
        if (run(state) != mrOk) break;
        bool refused = false;
        for (TPropertySheet* p : state.pages)
            if (p->PropertySheetBroadcast(cmPropertySheetValidate, 0) == 1) refused = true;
        if (!refused) {
            ok = true;
            break;
        }
    }
    for (TPropertySheet* p : state.pages) p->PropertySheetBroadcast(cmPropertySheetClose, ok ? 1 : 0);
    state.pageAt = nullptr;
    return ok;
}

bool TEnvironmentOptions::Edit(const QString& dialogName, const QString& pagePath)
{
    return EditEnvironmentOptions(dialogName, pagePath);
}

namespace kx {

TPropertySheet* OptionsDialogState::ShowPage(const QString& path)
{
    TPropertySheet* page = pageAt ? pageAt(path) : nullptr;
    if (!page) return nullptr;
    selected = page;
    page->PageShown();
    return page;
}

void setOptionsDialogRunner(const OptionsDialogRunner& r)
{
    std::lock_guard g(gOptionsLock);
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
    return gLastPage;
}

} // namespace kx
