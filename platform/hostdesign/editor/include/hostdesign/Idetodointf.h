// The host's to-do interface unit: the interfaces of to-do items, their
// managers and the updaters that read and edit a file's comments; the base
// of manager creators; the procedure variables the to-do list fills for the
// language packages; and FormatItem, which builds the body of a to-do
// comment from an item's fields.  A file's updater wraps the body into a
// comment of its language (MakeComment); parsed again, the comment gives
// back the same text, owner, category, priority and checked state.
//
//     FormatItem(u" check", u"Ann", u"UI", 2, false)  // "TODO 2 -oAnn -cUI : check"
//
// Positions are 1-based byte positions in the file's UTF-8 text.
#pragma once

#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QByteArrayView>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

// 0 (none) to 5.
using TOTAToDoPriority = int;

// The host's source-section value the to-do list passes to the updaters:
// the whole source.
inline constexpr int ToDoSourceSection = 1;

// Reads and edits the to-do comments of one file.  Each edit commits on its
// own: into the file's open editor, else into the file.
struct IToDoUpdater : IInterface {
    KX_INTERFACE(IToDoUpdater, IInterface, "{6A87329B-4052-4630-BD6F-9FEC44F15CD7}");
    // Deletes the bytes from Start up to, not including, End.
    virtual void DeleteText(int Start, int End, int Section) = 0;
    // Replaces the bytes from Start up to End by Text.
    virtual void UpdateText(int Start, int End, const QString& Text, int Section) = 0;
    // Inserts Text before the byte at Position; a position before the text
    // (0 or less) or past it adds Text at the end.
    virtual void AddText(int Position, const QString& Text, int Section) = 0;
    // Turns a to-do body into a whole comment of the file's language.
    virtual void MakeComment(QString& Text) = 0;
    // Calls Callback once per comment of the file, in file order, with its
    // bytes (delimiters included) and its position.  Reserved is 0.
    using TParseCommentProc = std::function<void(QByteArrayView Comment, int Position)>;
    virtual void ParseItems(const TParseCommentProc& Callback, int Reserved) = 0;
};

// One item of the to-do list.
struct INTAToDoItem : IInterface {
    KX_INTERFACE(INTAToDoItem, IInterface, "{E3F62A0C-6434-42BA-803E-CE9BE50B2882}");
    virtual bool CanDelete() = 0;
    virtual bool CanEdit() = 0;
    virtual bool CanShow() = 0;
    virtual void Delete() = 0;
    virtual void DrawImage(QPainter* Canvas, const QRect& Rect) = 0;
    virtual void DoubleClicked() = 0;
    virtual bool Edit() = 0;
    virtual QString GetText() = 0;
    virtual TOTAToDoPriority GetPriority() = 0;
    virtual QString GetCategory() = 0;
    virtual bool GetChecked() = 0;
    virtual QString GetModuleName() = 0;
    virtual QString GetKind() = 0;
    virtual int GetData() = 0;
    virtual QString GetOwner() = 0;
    virtual bool IsValid() = 0;
    virtual void SetChecked(bool Value) = 0;
    virtual void Show() = 0;
};

// The items of one file (or of the project's to-do file).
struct IToDoManager : IInterface {
    KX_INTERFACE(IToDoManager, IInterface, "{578BEC94-169A-48A0-AFDB-87D2325C0C87}");
    virtual void Parse() = 0;
    virtual bool GetIsParsed() = 0;
    virtual void SetIsParsed(bool Value) = 0;
    virtual bool IsManager(const QString& Name) = 0;
    virtual void Rename(const QString& OldName, const QString& NewName) = 0;
    virtual IPtr<INTAToDoItem> GetItem(int Index) = 0;
    virtual int GetItemCount() = 0;
    virtual void ProjectChanged() = 0;
    virtual bool InProject() = 0;
    virtual void AddManagedItem(const IPtr<IToDoManager>& Manager) = 0;
    virtual int GetManagedItemCount() = 0;
    virtual IPtr<IToDoManager> GetManagedItem(int Index) = 0;
};

struct ISourceToDoManager : IToDoManager {
    KX_INTERFACE(ISourceToDoManager, IToDoManager, "{AC44FD3A-BD52-483A-8DFB-216D6A1BB6CC}");
    virtual IPtr<IToDoUpdater> GetUpdater() = 0;
    virtual void SetUpdater(const IPtr<IToDoUpdater>& Updater) = 0;
    virtual void AddItem(int Position, const QString& Body) = 0;
};

// The base of the managers' creators the to-do list asks for a file's
// manager: the first whose CanHandleFile accepts the file makes it.
class HOSTDESIGN_EXPORT TToDoManagerCreator {
public:
    virtual ~TToDoManagerCreator();
    virtual IPtr<IToDoManager> CreateManager(const QString& Name, bool IsManaged) = 0;
    virtual bool CanHandleFile(const QString& FileName) = 0;
};

// An outside source of to-do items (another package's), added to the to-do
// list through its services.
struct IOTAToDoManager : IInterface {
    KX_INTERFACE(IOTAToDoManager, IInterface, "{3D4A0B56-71E2-4C0F-A8B9-5E2D6F1C7A34}");
    virtual int GetItemCount() = 0;
    virtual IPtr<INTAToDoItem> GetItem(int Index) = 0;
};

// The to-do list's services (the IDE services object answers them while the
// list exists), in interface order.
struct IOTAToDoServices : IInterface {
    KX_INTERFACE(IOTAToDoServices, IInterface, "{F8FC00EF-B6A6-4B0D-9C43-2A7C9E1B5D61}");
    // Appends an outside source; answers its index.
    virtual int AddManager(const IPtr<IOTAToDoManager>& Manager) = 0;
    virtual int AddNotifier(const IPtr<IInterface>& Notifier) = 0;
    // The listed item; an index outside 0 .. count - 1 raises EListError.
    virtual IPtr<INTAToDoItem> GetItem(int Index) = 0;
    virtual int GetItemCount() = 0;
    // Removes the outside source of that index (later ones move up) and
    // collates the list again.
    virtual void RemoveManager(int Index) = 0;
    virtual void RemoveNotifier(int Index) = 0;
    // Collates the list again.
    virtual void UpdateList() = 0;
};

// The orders of the to-do list: action item, status, type, priority,
// module, owner, category.
enum TToDoSortOrder { tdsActionItem, tdsStatus, tdsType, tdsPriority, tdsModule, tdsOwner, tdsCategory };

// A file-handler class: the updater of the files it accepts, for files that
// have no document module.  The registry keeps the address.
struct TToDoFileHandlerClass {
    std::function<bool(const QString& FileName)> HandlesFile;
    std::function<IPtr<IToDoUpdater>(const QString& FileName)> Create;
};

// Filled by the to-do list while it is loaded, null otherwise.
HOSTDESIGN_EXPORT extern void (*RegisterCFileHandlerProc)(const TToDoFileHandlerClass* Handler);
HOSTDESIGN_EXPORT extern void (*UnregisterCFileHandlerProc)(const TToDoFileHandlerClass* Handler);
HOSTDESIGN_EXPORT extern const TToDoFileHandlerClass* (*GetCFileHandlerProc)(const QString& FileName);
HOSTDESIGN_EXPORT extern IPtr<IToDoManager> (*CreateSourceToDoManagerProc)(const QString& Name,
                                                                           const QString& SourceFileName,
                                                                           bool IsManaged);
// A new manager of the project's to-do file.
HOSTDESIGN_EXPORT extern IPtr<IToDoManager> (*CreateProjectToDoManagerProc)(const QString& Name);
// The to-do list's registry of manager creators (it owns what is
// registered; a creator registered twice stays once).
HOSTDESIGN_EXPORT extern void (*RegisterToDoManagerCreatorProc)(TToDoManagerCreator* Creator);
HOSTDESIGN_EXPORT extern void (*UnRegisterToDoManagerCreatorProc)(TToDoManagerCreator* Creator);

namespace kx {

// "TODO" or "DONE", the priority when not 0, "-o" and the owner, "-c" and
// the category (each when not empty), then " :" and the text as it stands
// (its leading blank and line breaks kept).  A priority outside 0 to 5 is
// written as 0 (left out).
HOSTDESIGN_EXPORT QString FormatItem(const QString& Text, const QString& Owner, const QString& Category,
                                     TOTAToDoPriority Priority, bool Checked);

} // namespace kx
