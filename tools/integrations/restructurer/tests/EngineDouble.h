// Scripted doubles of the refactoring engine's objects: nodes (plain, with
// a file place, with a highlight) and refactorings, each counting its calls
// and able to answer a failing status.
#pragma once

#include "hostdesign/StudioToolsTLB.h"

#include <QStringList>

namespace rftest {

// Gives the tests objects that speak the engine's interfaces but answer from plain fields. A test
// sets the fields, hands the object over as an interface, and afterwards reads the counters or the
// Calls lists. Nodes choose at query time which interfaces they admit, and a refactoring turns
// from pending to undoable when applied. A module face holds a list of items and looks them up by
// kind or by index, so what the commands see changes as soon as a test edits the list or an item's
// fields.
class TNode : public TStubIDispatch, public IRefactoringFileNode, public IRefactoringHighlight {
public:
    // The class derives from both interfaces whatever the flags say, so the refusals have to come
    // before the general lookup. The comma expression first clears the out pointer, then returns
    // the failing status.
    HResult QueryInterface(const TGUID& IID, void** Obj) override
    {
        // A node without a file name is a plain node; one without a
        // highlight answers no highlight.
        if (IID == IRefactoringFileNode::IID && !HasFile) return *Obj = nullptr, E_NOINTERFACE;
        if (IID == IRefactoringHighlight::IID && !HasHighlight) return *Obj = nullptr, E_NOINTERFACE;
        return queryChains(IID, Obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    KX_STUB_IDISPATCH

    explicit TNode(QString Text) : FText(std::move(Text)) {}
    TNode(QString Text, QString File, int Line, int Column = 1)
        : FText(std::move(Text)), FFile(std::move(File)), FLine(Line), FColumn(Column), HasFile(true)
    {}
    HResult ImageIndex(int& Value) override { return Value = Image, S_OK; }
    // The text is written even when FailText makes the status a failure, so a caller has to look
    // at the status and not at the value.
    HResult Text(QString& Value) override { return Value = FText, FailText ? E_FAIL : S_OK; }
    HResult HintText(QString& Value) override { return Value = Hint, S_OK; }
    HResult TreeNode(void*& Value) override { return Value = FTreeNode, S_OK; }
    HResult SetTreeNode(void* Value) override
    {
        // Counted before the failure check, so a refused call still shows in the counter while
        // FTreeNode keeps its earlier value.
        ++SetTreeNodeCalls;
        if (FailSetTreeNode) return E_FAIL;
        FTreeNode = Value;
        return S_OK;
    }
    HResult FileName(QString& Value) override { return Value = FFile, S_OK; }
    HResult Line(int& Value) override { return Value = FLine, S_OK; }
    HResult Column(int& Value) override { return Value = FColumn, S_OK; }
    HResult HighlightStart(int& Value) override { return Value = Start, S_OK; }
    HResult HighlightEnd(int& Value) override { return Value = End, S_OK; }

    void* FTreeNode = nullptr;
    int Image = 0, SetTreeNodeCalls = 0, Start = 0, End = 0;
    QString Hint;
    bool FailText = false, FailSetTreeNode = false, HasHighlight = false;

private:
    HResult queryChains(const TGUID& IID, void** Obj)
    {
        // The plain node, IDispatch and IInterface identities share the file-node base, so a node
        // without a file still answers as IRefactoringNode, and by the same pointer.
        if (IID == IRefactoringHighlight::IID) {
            *Obj = static_cast<IRefactoringHighlight*>(this);
        } else if (IID == IRefactoringFileNode::IID || IID == IRefactoringNode::IID || IID == IDispatch::IID
                   || IID == IInterface::IID) {
            *Obj = static_cast<IRefactoringFileNode*>(this);
        } else {
            *Obj = nullptr;
            return E_NOINTERFACE;
        }
        // The reference is taken on success alone; the unsupported case has already returned with
        // a null pointer.
        _AddRef();
        return S_OK;
    }
    QString FText, FFile;
    int FLine = 0, FColumn = 0;

public:
    bool HasFile = false;
};

// IsPending and CanUndo are opposite readings of one flag. It starts true and Apply clears it;
// Undo and Close just record their names, so CanUndo stays true after an Undo.
class TRefactoring : public TStubIDispatch, public IRefactoring {
public:
    KX_INTERFACES(IRefactoring)
    KX_STUB_IDISPATCH
    HResult Apply() override
    {
        Calls << "Apply";
        Pending = false;
        return S_OK;
    }
    HResult IsPending(bool& Value) override { return Value = Pending, S_OK; }
    HResult Undo() override
    {
        Calls << "Undo";
        return S_OK;
    }
    HResult CanUndo(bool& Value) override { return Value = !Pending, S_OK; }
    HResult Close() override
    {
        Calls << "Close";
        return S_OK;
    }
    bool Pending = true;
    QStringList Calls;
};

inline IPtr<IRefactoringNode> node(const IPtr<TNode>& N)
{
    // The cast goes through the file-node base, the same path queryChains takes for
    // IRefactoringNode, so both ways give one pointer.
    return IPtr<IRefactoringNode>(static_cast<IRefactoringFileNode*>(N.get()));
}

} // namespace rftest

namespace rftest {

// An item of a kind, scripted: enabled state, caption, shortcut text; it
// counts runs and updates, and can fail its update.
class TItem : public TStubIDispatch,
              public IRefactoringItem,
              public IRefactoringDeclareVariable,
              public IRefactoringImportScope {
public:
    KX_INTERFACES(IRefactoringItem, IRefactoringDeclareVariable, IRefactoringImportScope)
    KX_STUB_IDISPATCH
    TItem(QString Kind, QString Caption, bool Enabled = true)
        : Kind(std::move(Kind)), Text(std::move(Caption)), Enabled(Enabled)
    {}
    HResult KindName(QString& Value) override { return Value = Kind, S_OK; }
    HResult Caption(QString& Value) override { return Value = Text, S_OK; }
    HResult HelpContext(int& Value) override { return Value = Help, S_OK; }
    HResult ShortcutText(QString& Value) override { return Value = Shortcut, S_OK; }
    HResult IsEnabled(bool& Value) override { return Value = Enabled, S_OK; }
    HResult Run() override
    {
        ++Runs;
        return FailRun ? E_FAIL : S_OK;
    }
    HResult UpdateState() override
    {
        ++Updates;
        // The callback runs inside the call, which lets a test look at the caller's state, such as
        // a held lock, in the middle of an update.
        if (OnUpdate) OnUpdate();
        return S_OK;
    }
    HResult DeclareVariable(int Value, const QString& Text1, const QString& Text2) override
    {
        // The number fills %1, then both texts go in together, so a percent sign in the first text
        // is not taken for a place marker: 3, "Count", "Integer" gives "DeclareVariable 3 Count
        // Integer".
        Calls << QStringLiteral("DeclareVariable %1 %2 %3").arg(Value).arg(Text1, Text2);
        return S_OK;
    }
    HResult ImportScope(const QString& Value) override
    {
        Calls << QStringLiteral("ImportScope ") + Value;
        return S_OK;
    }
    QString Kind, Text, Shortcut;
    bool Enabled;
    int Help = 0, Runs = 0, Updates = 0;
    bool FailRun = false;
    std::function<void()> OnUpdate;
    QStringList Calls;
};

// A module's refactoring face over a list of items.
class TModuleFace : public TStubIDispatch, public IOTAModuleRefactorings {
public:
    KX_INTERFACES(IOTAModuleRefactorings)
    KX_STUB_IDISPATCH
    HResult ItemByKind(const QString& Kind, IPtr<IRefactoringItem>& Item) override
    {
        Item = nullptr;
        // Null entries are skipped and the first item of the kind wins. When there is no match the
        // item stays null and the status is still S_OK.
        for (const auto& i : Items)
            if (i && i->Kind == Kind) {
                Item = IPtr<IRefactoringItem>(static_cast<IRefactoringItem*>(i.get()));
                break;
            }
        return S_OK;
    }
    HResult ItemAt(int Index, IPtr<IRefactoringItem>& Item) override
    {
        // QList::value gives a null pointer for an index outside the list, so a bad index answers
        // a null item with S_OK, just like a null entry.
        const auto& i = Items.value(Index);
        Item = i ? IPtr<IRefactoringItem>(static_cast<IRefactoringItem*>(i.get())) : nullptr;
        return S_OK;
    }
    HResult ItemCount(int& Count) override { return Count = int(Items.size()), S_OK; }
    QList<IPtr<TItem>> Items;
};

} // namespace rftest
