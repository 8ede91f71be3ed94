// Scripted doubles of the refactoring engine's objects: nodes (plain, with
// a file place, with a highlight) and refactorings, each counting its calls
// and able to answer a failing status.
#pragma once

#include "hostdesign/StudioToolsTLB.h"

#include <QStringList>

namespace rftest {

class TNode : public TStubIDispatch, public IRefactoringFileNode, public IRefactoringHighlight {
public:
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
    {
    }
    HResult ImageIndex(int& Value) override { return Value = Image, S_OK; }
    HResult Text(QString& Value) override { return Value = FText, FailText ? E_FAIL : S_OK; }
    HResult HintText(QString& Value) override { return Value = Hint, S_OK; }
    HResult TreeNode(void*& Value) override { return Value = FTreeNode, S_OK; }
    HResult SetTreeNode(void* Value) override
    {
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
        if (IID == IRefactoringHighlight::IID) {
            *Obj = static_cast<IRefactoringHighlight*>(this);
        } else if (IID == IRefactoringFileNode::IID || IID == IRefactoringNode::IID || IID == IDispatch::IID ||
                   IID == IInterface::IID) {
            *Obj = static_cast<IRefactoringFileNode*>(this);
        } else {
            *Obj = nullptr;
            return E_NOINTERFACE;
        }
        _AddRef();
        return S_OK;
    }
    QString FText, FFile;
    int FLine = 0, FColumn = 0;

public:
    bool HasFile = false;
};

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

inline IPtr<IRefactoringNode> node(const IPtr<TNode>& N) { return IPtr<IRefactoringNode>(static_cast<IRefactoringFileNode*>(N.get())); }

} // namespace rftest
