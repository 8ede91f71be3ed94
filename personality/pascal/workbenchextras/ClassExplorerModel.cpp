// The class graph and the class structure view's nodes of a project-wide
// class model.
#include "workbenchextras/ClassExplorerModel.h"

#include <algorithm>

namespace ClassExplorerModel {

// --- TInfoNode ---------------------------------------------------------------

TInfoNode::TInfoNode() = default;

// Keeps the parent as a bare pointer, not a counted reference, so a child does not keep its parent
// alive. That is why the destructor has to clear the pointers leading back to it.
TInfoNode::TInfoNode(const IPtr<IOTAStructureNode>& Parent, const QString& Name, const QString& HintText,
                     const QString& FileName, int IconIndex, int LineNo, void* UserData)
    : FParent(Parent.get()), FIconIndex(IconIndex), FHintText(HintText), FName(Name), FFilename(FileName),
      FLineNo(LineNo), FUserData(UserData)
{}

// Child and detail nodes are held by counted reference and may outlive this node. Those still
// naming it as parent get a null parent here, so they are not left with a dangling pointer; nodes
// that name another parent stay as they are.
TInfoNode::~TInfoNode()
{
    auto* self = static_cast<IOTAStructureNode*>(this);
    for (const auto* list : {FChildren.get(), FDetailList.get()})
        if (list)
            for (const IPtr<IOTAStructureNode>& n : *list)
                if (auto* child = dynamic_cast<TInfoNode*>(n.get()); child && child->FParent == self)
                    child->FParent = nullptr;
}

// Shared by AddChildNode and AddDetailNode. The list is created on the first insertion, and
// NewIndex receives the position really used: in a list of three, -1 appends at 3, 7 is clamped to
// 3 and -5 to 0. The node's own parent pointer is not touched; it comes from the constructor.
HResult TInfoNode::addTo(std::unique_ptr<TNodeList>& List, const IPtr<IOTAStructureNode>& Node, int Index,
                         int& NewIndex)
{
    if (!List) List = std::make_unique<TNodeList>();
    if (Index == -1) {
        List->append(Node);
        NewIndex = static_cast<int>(List->size() - 1);
    } else {
        // Any other index inserts there (clamped to the list, as an insert
        // past the end would fail).
        const int at = std::clamp(Index, 0, static_cast<int>(List->size()));
        List->insert(at, Node);
        NewIndex = at;
    }
    return S_OK;
}

// A list not yet created and an index out of range both give null, so Get_Child and GetDetailNode
// answer S_OK with a null node. Callers must test the node, not the result code.
IPtr<IOTAStructureNode> TInfoNode::at(const std::unique_ptr<TNodeList>& List, int Index)
{
    if (!List || Index < 0 || Index >= List->size()) return nullptr;
    return List->at(Index);
}

int TInfoNode::GetChildCount() { return FChildren ? static_cast<int>(FChildren->size()) : 0; }
IPtr<IOTAStructureNode> TInfoNode::GetStructureChild(int Index) { return at(FChildren, Index); }

HResult TInfoNode::AddChildNode(const IPtr<IOTAStructureNode>& Node, int Index, int& NewIndex)
{
    return addTo(FChildren, Node, Index, NewIndex);
}

HResult TInfoNode::Get_ChildCount(int& Value)
{
    Value = GetChildCount();
    return S_OK;
}

HResult TInfoNode::Get_Child(int Index, IPtr<IOTAStructureNode>& Value)
{
    Value = at(FChildren, Index);
    return S_OK;
}

// An index out of range is ignored and still reports S_OK.
HResult TInfoNode::RemoveChildNode(int Index)
{
    if (FChildren && Index >= 0 && Index < FChildren->size()) FChildren->removeAt(Index);
    return S_OK;
}

HResult TInfoNode::GetDetailCount(int& Value)
{
    Value = FDetailList ? static_cast<int>(FDetailList->size()) : 0;
    return S_OK;
}

HResult TInfoNode::AddDetailNode(const IPtr<IOTAStructureNode>& Node, int Index, int& NewIndex)
{
    return addTo(FDetailList, Node, Index, NewIndex);
}

HResult TInfoNode::GetDetailNode(int Index, IPtr<IOTAStructureNode>& Value)
{
    Value = at(FDetailList, Index);
    return S_OK;
}

// --- TClassModelNode -----------------------------------------------------------

TClassModelNode::TClassModelNode(const IPtr<IProjectClassModelManager>& Manager, const QString& Name, int ID)
    : FName(Name), FID(ID), FManager(Manager)
{}

TClassModelNode::TClassModelNode(const IPtr<IProjectClassModelManager>& Manager, const QString& Name, int Type, int ID,
                                 int SourceID, int DeclLineNumber)
    : FName(Name), FType(Type), FID(ID), FManager(Manager), FSourceID(SourceID), FDeclLineNumber(DeclLineNumber)
{}

TClassModelNode::TClassModelNode(const IPtr<IProjectClassModelManager>& Manager, const QString& Name,
                                 const QString& MemberSource, int DeclLineNumber, int Flags)
    : FName(Name), FFlags(Flags), FManager(Manager), FDeclLineNumber(DeclLineNumber), FMemberSource(MemberSource)
{}

TClassModelNode::~TClassModelNode() = default;

// Tables are created on first use and keyed by the node's ID as decimal text, so ID 42 is stored
// under "42". RemoveBaseType and RemoveID depend on this same key form.
void TClassModelNode::storeIn(std::unique_ptr<TStringObjHashTable>& Table, TClassModelNode* Node)
{
    if (!Node) return;
    if (!Table) Table = std::make_unique<TStringObjHashTable>();
    Table->insert(QString::number(Node->ID()), Node);
}

// The order is the table's iteration order, not the order of insertion; a missing table gives an
// empty array.
TClassModelNodeArray TClassModelNode::arrayOf(const std::unique_ptr<TStringObjHashTable>& Table)
{
    TClassModelNodeArray out;
    if (!Table) return out;
    out.reserve(static_cast<std::size_t>(Table->size()));
    for (TClassModelNode* n : *Table) out.push_back(n);
    return out;
}

// A non-namespace child of a namespace does not get it as FParent. FlatName takes the namespace
// from FNamespace and the enclosing nodes from FParent, so setting both would put the namespace
// into the name twice.
void TClassModelNode::AddChild(TClassModelNode* Child)
{
    if (!Child) return;
    if (!IsNamespace() || Child->IsNamespace()) Child->FParent = this;
    storeIn(FChildren, Child);
}

// Links both directions: the base also records this node among its derived types.
void TClassModelNode::AddBaseType(TClassModelNode* BaseType)
{
    if (!BaseType) return;
    BaseType->AddDerivedType(this);
    storeIn(FBaseTypes, BaseType);
}

void TClassModelNode::AddDerivedType(TClassModelNode* DerivedType) { storeIn(FDerivedTypes, DerivedType); }

void TClassModelNode::RemoveBaseType(TClassModelNode* BaseType)
{
    if (BaseType && FBaseTypes) FBaseTypes->remove(QString::number(BaseType->ID()));
}

// IDKey must be the decimal text that storeIn writes. The ID is dropped from whichever of the
// three tables exist.
void TClassModelNode::RemoveID(const QString& IDKey)
{
    for (auto* table : {&FChildren, &FBaseTypes, &FDerivedTypes})
        if (*table) (*table)->remove(IDKey);
}

QString TClassModelNode::separator() const { return FManager ? FManager->GetSeparator() : QString(); }

// Walks outwards through FParent and prepends each name, so the outermost comes first. With "." as
// separator, Inner within Outer in namespace Lib gives "Lib.Outer.Inner".
QString TClassModelNode::FlatName() const
{
    QStringList names;
    for (const TClassModelNode* n = this; n; n = n->FParent) names.prepend(n->FName);
    return FlatNamespaceName() + names.join(separator());
}

// The nearest node outwards that has a namespace decides, so a nested type can take it from its
// enclosing type. Empty names are skipped, and a non-empty result ends in the separator, which
// lets FlatName append directly.
QString TClassModelNode::FlatNamespaceName() const
{
    const TClassModelNode* withNamespace = nullptr;
    for (const TClassModelNode* n = this; n && !withNamespace; n = n->FParent)
        if (n->FNamespace) withNamespace = n;
    if (!withNamespace) return {};
    QStringList names;
    for (const TClassModelNode* n = withNamespace->FNamespace; n; n = n->FParent) names.prepend(n->FName);
    QString out;
    const QString sep = separator();
    for (const QString& name : std::as_const(names))
        if (!name.isEmpty()) out += name + sep;
    return out;
}

// Builds a fresh node at each call, with the flat name as its hint. Without a source the result is
// null, except for namespaces, which get a node with an empty file name.
IPtr<TInfoNode> TClassModelNode::InfoNode(bool)
{
    const QString source = IsMember ? FMemberSource : (FManager ? FManager->GetFileName(FSourceID) : QString());
    if (source.isEmpty() && !IsNamespace()) return nullptr;
    return IPtr<TInfoNode>(new TInfoNode(nullptr, FName, FlatName(), source, -1, FDeclLineNumber, nullptr));
}

// Cached once built. While no file name is known nothing is cached, so a later call tries again.
IPtr<TInfoNode> TClassModelNode::FlatInfoNode()
{
    if (!FFlatInfoNode) {
        const QString file = FManager ? FManager->GetFileName(FSourceID) : QString();
        if (!file.isEmpty())
            FFlatInfoNode =
                IPtr<TInfoNode>(new TInfoNode(nullptr, FlatName(), FlatName(), file, -1, FDeclLineNumber, nullptr));
    }
    return FFlatInfoNode;
}

// Members without a source yield no node, so the result can be shorter than GetMembers and its
// indexes need not match.
TInfoNodeArray TClassModelNode::InfoNodeMembers() const
{
    TInfoNodeArray out;
    for (TClassModelNode* m : GetMembers())
        if (m)
            if (IPtr<TInfoNode> node = m->InfoNode(true)) out.push_back(node);
    return out;
}

} // namespace ClassExplorerModel
