// The tool palette: groups of items by name and identifier, groups inside
// groups, under one base group; an update bracket, notifiers told of added
// and removed items, and named states (flags that items consult for their
// visibility) whose active ones make up the active context.
//
//     IPtr<IOTAPaletteServices> palette = kx::PaletteServices();   // also Supports<> of KestrixIDEServices()
//     palette->BeginUpdate();
//     IPtr<IOTAPaletteGroup> g = palette->GetBaseGroup()->AddGroup("HTML Elements", "HtmlSnippletsGroup");
//     g->AddItem(IPtr<IOTABasePaletteItem>(new TBasePaletteItem("Label1", "Label")));   // notifiers: ItemAdded
//     palette->EndUpdate();                                                               // notifiers: Modified
//     palette->SetPaletteState("HTMLEditorActive", true);
//     bool html = palette->GetActiveContext().contains("HTMLEditorActive");
//
// An item or notifier a package adds is credited to it ("palette item",
// "palette notifier") and taken away when the package goes.
#pragma once

#include "hostdesign/ToolsAPI.h"

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

class QCursor;
class QMimeData;
class QPainter;
class QWidget;

#include <vector>

struct IOTABasePaletteItem : IInterface {
    KX_INTERFACE(IOTABasePaletteItem, IInterface, "{9F3D2B71-6A4C-4E08-B5D1-7C2E8A9F0B36}");
    virtual QString GetIDString() = 0;
    virtual QString GetName() = 0;
    virtual void SetName(const QString& value) = 0;
    virtual QString GetHintText() = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool value) = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool value) = 0;
    // The item's action (double-click or Enter in the palette).
    virtual void Execute() = 0;
    // The help topic of the item.
    virtual QString GetHelpName() = 0;
    // Whether a person may delete the item from the palette, and the deletion.
    virtual bool GetCanDelete() = 0;
    virtual void Delete() = 0;
};

struct IOTAPaletteGroup : IOTABasePaletteItem {
    KX_INTERFACE(IOTAPaletteGroup, IOTABasePaletteItem, "{C4E8A1F2-3B6D-4A97-8E0C-5D1F2B3A4C68}");
    virtual int GetCount() = 0;
    virtual IPtr<IOTABasePaletteItem> GetItem(int index) = 0;
    // A group inside this one; an existing group of that identifier is answered as it is.
    virtual IPtr<IOTAPaletteGroup> AddGroup(const QString& name, const QString& idString) = 0;
    // Adds the item at the end and tells the notifiers; answers its index.
    virtual int AddItem(const IPtr<IOTABasePaletteItem>& item) = 0;
    // Removes the item (or group) of that identifier from this group and tells
    // the notifiers; false when there is none.
    virtual bool RemoveItem(const QString& idString) = 0;
    // The item of that identifier, in this group or (recurse) a group below.
    virtual IPtr<IOTABasePaletteItem> FindItem(const QString& idString, bool recurse) = 0;
    // A group below by name, or by identifier; recursive.
    virtual IPtr<IOTAPaletteGroup> FindItemGroup(const QString& name) = 0;
    virtual IPtr<IOTAPaletteGroup> FindItemGroupByIDString(const QString& idString) = 0;
    virtual void Clear() = 0;
};

struct IOTAPaletteNotifier : IOTANotifier {
    KX_INTERFACE(IOTAPaletteNotifier, IOTANotifier, "{E1B7C3D5-8F2A-4B69-A0D4-6C3E9F1B2A57}");
    virtual void ItemAdded(const IPtr<IOTAPaletteGroup>& group, const IPtr<IOTABasePaletteItem>& item) = 0;
    virtual void ItemRemoved(const IPtr<IOTAPaletteGroup>& group, const IPtr<IOTABasePaletteItem>& item) = 0;
};

struct IOTAPaletteServices : IInterface {
    KX_INTERFACE(IOTAPaletteServices, IInterface, "{6963F71C-0A3F-4598-B6F6-9574CE0E6847}");
    virtual IPtr<IOTAPaletteGroup> GetBaseGroup() = 0;
    // Answers the index RemoveNotifier takes; -1 for a null notifier.
    virtual int AddNotifier(const IPtr<IOTAPaletteNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    // Changes inside the bracket send one Modified when the outermost
    // bracket closes; outside it each change sends one.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual bool IsUpdating() = 0;
    // Shows the items afresh (their visibility may have changed): the
    // notifiers hear Modified.
    virtual void Refresh() = 0;
    // Tells the notifiers (AddItem and RemoveItem do so themselves).
    virtual void ItemAdded(const IPtr<IOTAPaletteGroup>& group, const IPtr<IOTABasePaletteItem>& item) = 0;
    virtual void ItemRemoved(const IPtr<IOTAPaletteGroup>& group, const IPtr<IOTABasePaletteItem>& item) = 0;
    // Named states (names compare ignoring case).  Setting one makes it
    // known; removing forgets it.
    virtual void SetPaletteState(const QString& name, bool active) = 0;
    virtual bool GetPaletteState(const QString& name) = 0;
    virtual void RemovePaletteState(const QString& name) = 0;
    virtual QStringList GetPaletteStates() = 0;
    // The active states, in the order they became known.
    virtual QStringList GetActiveContext() = 0;
};

// A window that palette items are dragged over: the design surface answers
// it, so that an item can tell which window it is over.
struct IOTAPaletteDragAcceptor : IInterface {
    KX_INTERFACE(IOTAPaletteDragAcceptor, IInterface, "{3A7C51E2-9D04-4F6B-8E21-B5C7A0D3E914}");
    virtual QWidget* GetHandle() = 0;
};

// The same, for drags the designer itself starts.
struct IOTADesignerDragAcceptor : IInterface {
    KX_INTERFACE(IOTADesignerDragAcceptor, IInterface, "{6E2B94D1-07A3-4C58-B1F9-2D8E4A6C0B75}");
    virtual QWidget* GetHandle() = 0;
};

// A palette item that stands for a registered component class (the classes
// packages register come onto the palette as these, one group per page).
struct IOTAComponentPaletteItem : IOTABasePaletteItem {
    KX_INTERFACE(IOTAComponentPaletteItem, IOTABasePaletteItem, "{F9D448F1-50BC-11D1-9FB5-0020AF3D82DA}");
    virtual QString GetClassName() = 0;
    // The package that registered the class; empty for the host's own.
    virtual QString GetPackageName() = 0;
};

// A palette item that takes part in being dragged onto a window.  Points are
// screen coordinates.  A designer's acceptor also answers the interfaces of
// its design surface and of its root (IComponentDesignSurface, IRoot), so
// that an item dropped on it can make its component there.
struct IOTAPaletteDragDropOp : IInterface {
    KX_INTERFACE(IOTAPaletteDragDropOp, IInterface, "{B04D7E38-5C19-4A62-9F8E-13A6C2D5E7F0}");
    enum DragState { DragEnter = 0, DragLeave = 1, DragMove = 2 };
    // Sets accept to say whether the item may be dropped at the point.
    virtual void DragOver(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y, bool& accept, int state) = 0;
    virtual void DragDrop(const IPtr<IOTAPaletteDragAcceptor>& target, int x, int y) = 0;
};

// The sizes the palette shows icons at: 16, 24 and 32 pixels.
enum class TPaletteIconSize { pisSmall, pisMedium, pisLarge };
inline int PaletteIconPixels(TPaletteIconSize size)
{
    return size == TPaletteIconSize::pisSmall ? 16 : size == TPaletteIconSize::pisMedium ? 24 : 32;
}

// An item that paints its own icon at a point of the palette's canvas.
struct INTAPalettePaintIcon : IInterface {
    KX_INTERFACE(INTAPalettePaintIcon, IInterface, "{5C8E2A17-B3D4-4F09-9A6E-0D71F3C8B2E4}");
    virtual void Paint(QPainter& canvas, int x, int y, TPaletteIconSize size) = 0;
};

// An item with a drag cursor of its own: SetCursor makes it the palette's
// drag cursor (kx::SetPaletteDragCursor) and answers true; false leaves the
// host's default cursor.
struct IOTAPaletteCursor : IInterface {
    KX_INTERFACE(IOTAPaletteCursor, IInterface, "{E27B0C94-6A18-4D53-B8F2-49C1D0A7E365}");
    virtual bool SetCursor() = 0;
};

// An item whose drag carries data any drop target can take (text, markup):
// the item adds its formats to the palette's drag data.
struct IOTAPaletteOleDragDropOp : IInterface {
    KX_INTERFACE(IOTAPaletteOleDragDropOp, IInterface, "{91F4D6A2-0C3B-4E87-A5D9-7B2E6F1C8A03}");
    virtual void AddDragData(QMimeData& data) = 0;
};

// A module handler that executes palette items on its module's designer.
struct IOTAExecutePaletteItem : IInterface {
    KX_INTERFACE(IOTAExecutePaletteItem, IInterface, "{3D6A9E21-F84B-4C07-B1E5-A20C7D93F6B8}");
    virtual void ExecutePaletteItem(const IPtr<IOTABasePaletteItem>& item) = 0;
};

// A palette item with fixed texts; Execute does nothing.  Items of their
// own derive from it.
class HOSTDESIGN_EXPORT TBasePaletteItem : public TInterfacedObject, public IOTABasePaletteItem {
public:
    KX_INTERFACES(IOTABasePaletteItem)
    TBasePaletteItem(const QString& idString, const QString& name, const QString& hint = QString());
    QString GetIDString() override { return id_; }
    QString GetName() override { return name_; }
    void SetName(const QString& value) override { name_ = value; }
    QString GetHintText() override { return hint_; }
    bool GetVisible() override { return visible_; }
    void SetVisible(bool value) override { visible_ = value; }
    bool GetEnabled() override { return enabled_; }
    void SetEnabled(bool value) override { enabled_ = value; }
    void Execute() override {}
    QString GetHelpName() override { return helpName_; }
    void SetHelpName(const QString& value) { helpName_ = value; }
    bool GetCanDelete() override { return true; }
    void Delete() override {}

private:
    QString id_, name_, hint_, helpName_;
    bool visible_ = true;
    bool enabled_ = true;
};

namespace kx {
// The host's palette services.
HOSTDESIGN_EXPORT IPtr<IOTAPaletteServices> PaletteServices();

// Dragging a palette item: the drag's data carries the item under this type
// (its identifier string as the bytes) and, for an item that answers
// IOTAPaletteOleDragDropOp, the item's own formats; PaletteDragItem gives the item
// back from such data -- the very item while the palette's drag runs in this
// process, else the palette's item of that identifier; null for data of any
// other kind or an identifier the palette no longer has.
inline constexpr char PaletteItemMimeType[] = "application/x-kestrix-palette-item";
HOSTDESIGN_EXPORT QMimeData* NewPaletteDragData(const IPtr<IOTABasePaletteItem>& item);
HOSTDESIGN_EXPORT IPtr<IOTABasePaletteItem> PaletteDragItem(const QMimeData* data);

// The palette's selected tool (a click on an item selects it, for a click on
// a designer to place); null for none.  Removing the item from the palette
// clears it.
HOSTDESIGN_EXPORT IPtr<IOTABasePaletteItem> PaletteSelectedTool();
HOSTDESIGN_EXPORT void SetPaletteSelectedTool(const IPtr<IOTABasePaletteItem>& item);
// The cursor of the palette's drag (an item's IOTAPaletteCursor sets it);
// null: the host's default.  Clear it with a null pointer.
HOSTDESIGN_EXPORT void SetPaletteDragCursor(const QCursor* cursor);
HOSTDESIGN_EXPORT const QCursor* PaletteDragCursor();
} // namespace kx
