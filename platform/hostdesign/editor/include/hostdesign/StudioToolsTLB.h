// The interfaces of the host's tools type library (unit
// Kestrix_studio_toolsapi_tlb) that the refactoring front end and the
// outside refactoring engine speak through: the engine's items, nodes and
// refactorings, and the windows' user interfaces.  Dispatch interfaces in
// their slot order; every operation answers a status code and gives its
// values in out parameters.  A failing status becomes an exception at the
// call (ToolsCheck); our own implementations turn exceptions back into a
// failing status.
//
// The engine is an outside add-in ("Kestrix.Studio.Refactoring.dll",
// loaded through the host's managed add-in loader); this header is
// interfaces only, so the engine and the packages include it without
// linking each other.
#pragma once

#include "hostdesign/HelpAPI.h" // IDispatch, E_FAIL
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>

// A refactoring or search the current module offers, one per kind.
struct IRefactoringItem : IDispatch {
    KX_INTERFACE(IRefactoringItem, IDispatch, "{3B0D1C7A-92E4-4F5B-8A61-0C7E5D2F4A19}");
    virtual HResult KindName(QString& Value) = 0;
    virtual HResult Caption(QString& Value) = 0;
    virtual HResult HelpContext(int& Value) = 0;
    // The shortcut as the class library's text ("Ctrl+Shift+E"); may be empty.
    virtual HResult ShortcutText(QString& Value) = 0;
    virtual HResult IsEnabled(bool& Value) = 0;
    virtual HResult Run() = 0;
    // Recomputes the state for the current editor position.
    virtual HResult UpdateState() = 0;
};

// The refactoring face of a module (reached through the current module).
struct IOTAModuleRefactorings : IDispatch {
    KX_INTERFACE(IOTAModuleRefactorings, IDispatch, "{6F5BCCA3-04E2-3B07-AACC-709FC958278A}");
    // Null Item when the module offers no item of that kind.
    virtual HResult ItemByKind(const QString& KindName, IPtr<IRefactoringItem>& Item) = 0;
    virtual HResult ItemAt(int Index, IPtr<IRefactoringItem>& Item) = 0;
    virtual HResult ItemCount(int& Count) = 0;
};

// A module told that a refactoring command follows.
struct IOTARefactoringCommandSink : IDispatch {
    KX_INTERFACE(IOTARefactoringCommandSink, IDispatch, "{ADE967BD-91D6-4550-B4C5-89B0D69B84F0}");
    virtual HResult CommandFollows(bool Value) = 0;
};

// The declare-variable item's face for the code-completion hook.
struct IRefactoringDeclareVariable : IDispatch {
    KX_INTERFACE(IRefactoringDeclareVariable, IDispatch, "{27AE3BC6-E171-33B9-8147-C5F74BA1F818}");
    virtual HResult DeclareVariable(int Value, const QString& Text1, const QString& Text2) = 0;
};

// The import item's face for the code-completion hook.
struct IRefactoringImportScope : IDispatch {
    KX_INTERFACE(IRefactoringImportScope, IDispatch, "{58411D13-D08E-3B57-A2D2-99B1C4974A9C}");
    virtual HResult ImportScope(const QString& Text) = 0;
};

// A node the engine builds and owns; a window shows it in a tree node.
struct IRefactoringNode : IDispatch {
    KX_INTERFACE(IRefactoringNode, IDispatch, "{8E4A2F60-3C1B-4D97-B5E8-7A19C0D6F243}");
    virtual HResult ImageIndex(int& Value) = 0;
    virtual HResult Text(QString& Value) = 0;
    virtual HResult HintText(QString& Value) = 0;
    virtual HResult TreeNode(void*& Value) = 0;
    // The tree node that shows the node; null when it is freed.
    virtual HResult SetTreeNode(void* Value) = 0;
};

// A node that stands for a place in a source file (1-based line and column).
struct IRefactoringFileNode : IRefactoringNode {
    KX_INTERFACE(IRefactoringFileNode, IRefactoringNode, "{AD2C828B-04F2-3F73-AA1E-8423B34B1D5B}");
    virtual HResult FileName(QString& Value) = 0;
    virtual HResult Line(int& Value) = 0;
    virtual HResult Column(int& Value) = 0;
};

// The part of a node's text to show in bold: the characters after Start up
// to End (character positions).
struct IRefactoringHighlight : IDispatch {
    KX_INTERFACE(IRefactoringHighlight, IDispatch, "{F161CCE5-BF7B-3789-956C-24474506EC45}");
    virtual HResult HighlightStart(int& Value) = 0;
    virtual HResult HighlightEnd(int& Value) = 0;
};

// A pending or applied refactoring.
struct IRefactoring : IDispatch {
    KX_INTERFACE(IRefactoring, IDispatch, "{1D7F3E92-6A0C-4B85-9E21-C4B8A5D07F36}");
    virtual HResult Apply() = 0;
    virtual HResult IsPending(bool& Value) = 0;
    // Undoes (or redoes) it.
    virtual HResult Undo() = 0;
    virtual HResult CanUndo(bool& Value) = 0;
    // The window lets go of it.
    virtual HResult Close() = 0;
};

// What both windows offer the engine.  Positions of InsertChild: 0 before
// the reference node, 1 after it, 2 as its first child, 3 as its last.
struct IBaseRefactoringUserInterface : IDispatch {
    KX_INTERFACE(IBaseRefactoringUserInterface, IDispatch, "{5BDA4177-24B2-3439-8566-FD3DA833A7C0}");
    virtual HResult AddChild(const IPtr<IRefactoringNode>& Parent, const IPtr<IRefactoringNode>& Child) = 0;
    virtual HResult InsertChild(const IPtr<IRefactoringNode>& Reference, const IPtr<IRefactoringNode>& Child,
                                int Position) = 0;
    virtual HResult RemoveChild(const IPtr<IRefactoringNode>& Node) = 0;
    virtual HResult ClearChildren(const IPtr<IRefactoringNode>& Node) = 0;
    virtual HResult BeginUpdate() = 0;
    virtual HResult EndUpdate() = 0;
    virtual HResult ExpandNode(const IPtr<IRefactoringNode>& Node) = 0;
    virtual HResult StatusMessage(const QString& Text) = 0;
};

// The Refactorings window.
struct IRefactoringUserInterface : IBaseRefactoringUserInterface {
    KX_INTERFACE(IRefactoringUserInterface, IBaseRefactoringUserInterface, "{CB03956A-3CDF-35F9-9457-D7F456A05BE4}");
    virtual HResult AddRootRefactoringNode(const IPtr<IRefactoringNode>& Node,
                                           const IPtr<IRefactoring>& Refactoring) = 0;
};

// The Find References window.
struct IFindReferenceUserInterface : IBaseRefactoringUserInterface {
    KX_INTERFACE(IFindReferenceUserInterface, IBaseRefactoringUserInterface, "{C06264F1-A014-3EA5-B09E-6C7D032764E2}");
    virtual HResult AddRootReferenceNode(const IPtr<IRefactoringNode>& Node) = 0;
};

class EToolsCallError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EToolsCallError"); }
};

// Raises a failing status of an operation as an exception.
inline void ToolsCheck(HResult Result, const char* Operation)
{
    if (Result < 0)
        throw EToolsCallError(QStringLiteral("The refactoring engine's %1 failed (0x%2)")
                                  .arg(QLatin1String(Operation))
                                  .arg(quint32(Result), 8, 16, QLatin1Char('0')));
}

// Runs the body of one of our own operations: an exception becomes E_FAIL.
template <class F>
HResult ToolsGuard(F&& Body)
{
    try {
        Body();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
