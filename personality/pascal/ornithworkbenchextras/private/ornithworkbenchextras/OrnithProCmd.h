// The Pascal personality's updaters class with the class completer and the
// code-explorer controller, and its editor and view commands: Complete
// Class at Cursor, the Browser and Browse Symbol commands, and the
// commands that bring an edit window's Code Explorer to the front.
#pragma once

#include "ornithworkbenchextras/Export.h"

#include "hostdesign/ExplorerController.h"
#include "loom/Actions.h"
#include "loom/Component.h"
#include "loom/Menus.h"
#include "ornithcomwizards/ComProReg.h"
#include "ornithhostcore/PascalUnitUpdater.h"

#include <functional>
#include <memory>

class TEditWindow;

// ---- units OrnithProUpdaters and PasModuleExplorer --------------------------------

namespace PasModuleExplorer {

// The code-explorer controller of Pascal units: a new unit info model per request.
class ORNITHWORKBENCHEXTRAS_EXPORT TPascalModuleExplorer : public TModuleExplorer {
public:
    IPtr<IModuleExplorer> CreateExplorer() override;
};

} // namespace PasModuleExplorer

namespace OrnithProUpdaters {

inline const QString TProPascalUpdatersName = QStringLiteral("TProPascalUpdaters");

// The class completer handed out as an interface (it owns the completer).
struct IClassCompleterRef : IInterface {
    KX_INTERFACE(IClassCompleterRef, IInterface, "{6B0E4A28-D3F1-4C75-9E86-1A2F7C5B3D90}");
    virtual Updaters::TPascalClassCompleter* Completer() = 0;
};

class ORNITHWORKBENCHEXTRAS_EXPORT TProPascalUpdaters : public PasProUpdaters::TComProPascalUpdaters {
public:
    // A new class completer over the module's unit manager; null without a module.
    IPtr<IInterface> CreateClassCompleter(const IPtr<Updaters::IModule>& Module) override;
    // The process-wide controller, made on the first call.
    IPtr<IInterface> GetExplorerController() override;
};

// The process-wide controller (null until asked for and after finalization).
IPtr<IExplorerController> ExplorerController();

// Registers the class as the Pascal updaters class; the handle takes it away.
[[nodiscard]] kx::RegistrationHandle RegisterProPascalUpdaters();
ORNITHWORKBENCHEXTRAS_EXPORT void finalization();

} // namespace OrnithProUpdaters

// ---- unit OrnithCoreProCmd ----------------------------------------------------------

namespace OrnithCoreProCmd {

inline const QString sCodeExplorerFormName = QStringLiteral("KestrixEditorCodeExplorer");
inline constexpr int ecCompleteClassCommand = 57;

class ORNITHWORKBENCHEXTRAS_EXPORT TPasProSkuCommands : public TComponent {
public:
    explicit TPasProSkuCommands(TComponent* Owner);
    ~TPasProSkuCommands() override;

    void ecCompleteClassExecute(TComponent* Sender);
    void ecCompleteClassUpdate(TComponent* Sender);
    void ViewBrowserCommandExecute(TComponent* Sender);
    void SearchSymbolCommandExecute(TComponent* Sender);
    void ViewBrowserCommandUpdate(TComponent* Sender);
    void ViewCodeExplorerCommandExecute(TComponent* Sender);
    void ViewCodeExplorerCommandUpdate(TComponent* Sender);
    void ecViewExplorerExecute(TComponent* Sender);
    void DataModuleDestroy();

    TActionList* ActionList1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TAction* ecCompleteClass = nullptr;
    TAction* ViewBrowserCommand = nullptr;
    TAction* SearchSymbolCommand = nullptr;
    TAction* ecViewExplorer = nullptr;
    TAction* ViewCodeExplorerCommand = nullptr;
    TAction* DebugViewExplorer = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* EditSeparator = nullptr;
    TMenuItem* ViewBrowserItem = nullptr;
    TMenuItem* BrowseSymbol1 = nullptr;
    TMenuItem* SearchSeparator = nullptr;
    TMenuItem* SearchSymbolItem = nullptr;
    TMenuItem* CodeExplorer = nullptr;
    TMenuItem* ViewEditorSeparator = nullptr;
    TMenuItem* ViewEditorItem = nullptr;
    TMenuItem* ViewCompleteClassItem = nullptr;
    // Where the images start among the host's images.
    int ImageOffset = -1;

private:
    // The edit window an action serves (the tag of its action list).
    static TEditWindow* windowOf(TComponent* Sender);
};

// The one instance (null before the main form exists and after it went).
ORNITHWORKBENCHEXTRAS_EXPORT TPasProSkuCommands* Commands();
// Makes the module and puts its commands into the host (main form created).
ORNITHWORKBENCHEXTRAS_EXPORT void ProductStartup();

ORNITHWORKBENCHEXTRAS_EXPORT void IDERegister();
ORNITHWORKBENCHEXTRAS_EXPORT void finalization();

} // namespace OrnithCoreProCmd
