/*
 * Keeps a process-wide list of add-on handlers keyed by component name and wires them into a
 * window when RuDCreate is called for it; entries registered later do not reach that window. The
 * other functions stand apart: a shared key without which no form state store is opened, a popup
 * menu shown as a Qt menu, and the display of the exception in flight. finalization drops both the
 * list and the key.
 */
#include "classicdbbrowser/DbFmMisc.h"

#include "classicdbbrowser/DbExplIF.h"

#include "loom/Classes.h"
#include "loom/ExceptionHandler.h"
#include "loom/Menus.h"
#include "loom/QtMenus.h"
#include "rtl/Exceptions.h"

#include <QMenu>
#include <QWidget>

#include <stdexcept>
#include <utility>
#include <vector>

namespace DbFmMisc {

namespace {

struct TAddOn {
    QString Name;
    TRuDAddOn Handler;
};

std::unique_ptr<std::vector<TAddOn>>& addOns()
{
    static std::unique_ptr<std::vector<TAddOn>> list;
    return list;
}

} // namespace

void RegisterRuDAddOn(const QString& componentName, const TRuDAddOn& handler)
{
    if (!addOns()) addOns() = std::make_unique<std::vector<TAddOn>>();
    addOns()->push_back({componentName, handler});
}

bool HasRuDAddOns() { return addOns() != nullptr; }

void RuDCreate(TComponent* window)
{
    if (!addOns()) return;
    // A copy: a handler run here may register further entries.
    const std::vector<TAddOn> entries = *addOns();
    for (const TAddOn& entry : entries) {
        // An empty name stands for the window itself: the handler runs now instead of waiting for
        // a click on a menu item.
        if (entry.Name.isEmpty()) {
            entry.Handler(window);
            continue;
        }
        TComponent* component = window->FindComponent(entry.Name);
        if (!component) DbExplIF::RuDErrorFmt(DbExplIF::Res::SErrorNoObject, {entry.Name});
        if (auto* item = dynamic_cast<TMenuItem*>(component)) {
            item->SetVisible(true);
            item->OnClick = entry.Handler;
        } else {
            SetPropertyText(*component, QStringLiteral("Visible"), QStringLiteral("True"));
        }
    }
}

QString& FormStateKey()
{
    static QString key;
    return key;
}

std::unique_ptr<TRegistryIniFile> ApplicationState()
{
    if (FormStateKey().isEmpty()) return nullptr;
    return std::make_unique<TRegistryIniFile>(FormStateKey());
}

QMenu* HotKeyPopup(QWidget* form, TMenuItem* item)
{
    auto* popup = item ? dynamic_cast<TPopupMenu*>(item->GetParentMenu()) : nullptr;
    if (!popup || !form) return nullptr;
    auto* menu = new QMenu(form);
    // The menu deletes itself on closing, so the returned pointer must not be kept beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    new kx::QtMenuBinder(popup, menu);
    menu->popup(form->mapToGlobal(QPoint(form->width() / 3, form->height() / 3)));
    return menu;
}

// Must be called while an exception is being handled: the bare rethrow recovers it by type, and
// with none active it would end the program.
void ShowCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        kx::HandleException(e);
    } catch (...) {
        kx::HandleException(std::runtime_error(currentExceptionText().toStdString()));
    }
}

void finalization()
{
    addOns().reset();
    FormStateKey().clear();
}

} // namespace DbFmMisc
