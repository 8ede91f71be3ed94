#include "webpagedesigner/MLDOM.h"

#include "NodeBlocks.h"

#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace {

thread_local QString tLastStructureError;

// Names compared without case; the lengths first, as texts of different
// lengths never compare equal (the case folding keeps the length).  ASCII
// names are compared by their letters, others as Qt compares them.
bool sameName(const QString& A, const QString& B)
{
    if (A.size() != B.size()) return false;
    const char16_t* a = reinterpret_cast<const char16_t*>(A.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(B.constData());
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0, n = A.size(); i < n; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80) return A.compare(B, Qt::CaseInsensitive) == 0;
        if (a[i] != b[i] && lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Runs a Structure-view operation: a raised error becomes E_FAIL, its
// message kept for LastStructureError.
template <typename F>
HResult safeCall(F&& Body)
{
    try {
        Body();
        return S_OK;
    } catch (const Exception& e) {
        tLastStructureError = e.Message();
    } catch (const std::exception& e) {
        tLastStructureError = QString::fromUtf8(e.what());
    }
    return E_FAIL;
}

// A page has a node for every element, close tag, attribute, text and
// formatting marker (some two hundred thousand a megabyte), so a node counts
// its own references (one table of virtual functions, not two) and keeps
// its small fields packed.
class TNode final : public IDOMAttributeHolder, public kx::designer::InNodeBlocks {
public:
    TNode() = default;
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
    ~TNode()
    {
        if (FHasLists) delete static_cast<Lists*>(FMore);
        else if (FMore) static_cast<IDOMNode*>(FMore)->_Release();
    }

    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        return ::kx::detail::queryChains<TNode, IOTAStructureNode, IDOMNode, IDOMAttributeHolder>(this, iid, obj);
    }
    std::int32_t _AddRef() override { return ++FRefCount; }
    std::int32_t _Release() override
    {
        const std::int32_t n = --FRefCount;
        if (n == 0) delete this;
        return n;
    }

    // The landed Structure-view face.
    QString GetCaption() override
    {
        QString c;
        Get_Caption(c);
        return c;
    }
    int GetImageIndex() override { return -1; }
    bool GetExpanded() override { return FExpanded; }
    int GetChildCount() override { return ChildCount(); }
    IPtr<IOTAStructureNode> GetStructureChild(int Index) override
    {
        return children() ? IPtr<IOTAStructureNode>(children()->value(Index)) : nullptr;
    }

    HResult AddChildNode(const IPtr<IDOMNode>& Node, int Index, int& NewIndex) override
    {
        return safeCall([&] {
            if (!children() || Index < 0 || Index > children()->size())
                throw Exception(QStringLiteral("Invalid node index: %1").arg(Index));
            children()->insert(Index, Node);
            if (Node) Node->Set_ChildIndex(Index);
            for (qsizetype i = Index + 1; i < children()->size(); ++i)
                if (const IPtr<IDOMNode>& n = children()->at(i)) n->Set_ChildIndex(n->Get_ChildIndex() + 1);
            NewIndex = Index;
        });
    }
    HResult Get_Caption(QString& Value) override
    {
        return safeCall([&] {
            switch (FTagType) {
            case ttComment: Value = QStringLiteral("<!--%1-->").arg(FName); break;
            case ttOpen:
            case ttSingleLine: {
                IPtr<IDOMNode> id;
                if (FindAttribute(QStringLiteral("id"), id) >= 0)
                    Value = QStringLiteral("<%1 id=\"%2\">")
                                .arg(FName, QString::fromUtf8(StripQuotes(id->Get_NodeValue())));
                else Value = QStringLiteral("<%1>").arg(FName);
                break;
            }
            case ttClose: Value = QStringLiteral("</%1>").arg(FName); break;
            default: Value = FName;
            }
        });
    }
    HResult Get_ChildCount(int& Value) override
    {
        Value = ChildCount();
        return S_OK;
    }
    HResult Get_Child(int Index, IPtr<IDOMNode>& Value) override
    {
        return safeCall([&] {
            if (!children() || Index < 0 || Index >= children()->size())
                throw Exception(QStringLiteral("Invalid node index: %1").arg(Index));
            Value = children()->at(Index);
        });
    }
    HResult Get_Expanded(int& Value) override { return flag(FExpanded, Value); }
    HResult Set_Expanded(int Value) override
    {
        FExpanded = Value != 0;
        return S_OK;
    }
    HResult Get_Focused(int& Value) override { return flag(FFocused, Value); }
    HResult Set_Focused(int Value) override
    {
        FFocused = Value != 0;
        return S_OK;
    }
    HResult Get_Selected(int& Value) override { return flag(FSelected, Value); }
    HResult Set_Selected(int Value) override
    {
        FSelected = Value != 0;
        return S_OK;
    }
    HResult Get_Hint(QString& Value) override
    {
        return safeCall([&] {
            QString attrs;
            if (attributes())
                for (const IPtr<IDOMNode>& a : std::as_const(*attributes()))
                    if (a) attrs += QStringLiteral(" %1=%2").arg(a->Name(), QString::fromUtf8(a->Get_NodeValue()));
            Value = QStringLiteral("<%1%2>").arg(FName, attrs);
        });
    }
    HResult Get_ImageIndex(int& Value) override
    {
        Value = -1;
        return S_OK;
    }
    HResult Get_StateIndex(int& Value) override
    {
        Value = -1;
        return S_OK;
    }
    HResult Get_Name(QString& Value) override
    {
        Value = FName;
        return S_OK;
    }
    HResult Get_Parent(IPtr<IDOMNode>& Value) override
    {
        Value = FParent;
        return S_OK;
    }
    HResult Get_Data(const TOTAEditPos*& Value) override
    {
        Value = &FPosition;
        return S_OK;
    }
    // The value is not kept: nothing reads it back.
    HResult Set_Data(int) override { return S_OK; }
    HResult RemoveChildNode(int) override { return S_OK; }

    int AddAttribute(const IPtr<IDOMNode>& Node) override { return add(true, Node); }
    int AddChild(const IPtr<IDOMNode>& Node) override { return add(false, Node); }
    int AttributeCount() override { return attributes() ? int(attributes()->size()) : 0; }
    int ChildCount() override { return children() ? int(children()->size()) : 0; }
    int FindAttribute(const QString& Name, IPtr<IDOMNode>& Node) override
    {
        Node = nullptr;
        if (!attributes()) return -1;
        // Every node is a TNode: its name is read in place.
        const TDOMNodeList& list = *attributes();
        for (qsizetype i = 0, n = list.size(); i < n; ++i)
            if (IDOMNode* const a = list.at(i).get(); a && sameName(static_cast<TNode*>(a)->FName, Name)) {
                Node = a;
                return int(i);
            }
        return -1;
    }
    // Always read from the list itself, so deletions through Get_Attributes
    // are seen at once.
    int FindAttribute(const QString& Name) override
    {
        IPtr<IDOMNode> unused;
        return FindAttribute(Name, unused);
    }
    QString Name() override { return FName; }
    const QString& NameRef() override { return FName; }
    // The hash stays the one of the name the node was made with.
    void Set_Name(const QString& Value) override
    {
        knowHash();
        FName = Value;
    }
    // A new node's name, its hash taken only when it is asked for (most
    // nodes, text and attributes, are never asked).
    void SetNewName(const QString& Value)
    {
        FName = Value;
        FHashKnown = false;
    }
    IPtr<IDOMNode> ParentNode() override { return FParent; }
    IDOMNode* ParentPtr() override { return FParent.get(); }
    void Set_Parent(const IPtr<IDOMNode>& Value) override { FParent = Value; }
    int Get_Hash() override
    {
        knowHash();
        return FHash;
    }
    void Set_Hash(int Value) override
    {
        FHash = Value;
        FHashKnown = true;
    }
    TDOMNodeList* Get_Attributes() override { return attributes(); }
    TDOMNodeList* Get_Children() override { return children(); }
    int Get_ChildIndex() override { return FChildIndex; }
    void Set_ChildIndex(int Value) override { FChildIndex = Value; }
    bool Get_Empty() override { return FEmpty; }
    void Set_Empty(bool Value) override { FEmpty = Value; }
    int Get_Level() override { return FLevel; }
    void Set_Level(int Value) override { FLevel = Value; }
    IPtr<IDOMNode> Get_OpeningNode() override
    {
        return FHasLists ? static_cast<Lists*>(FMore)->Opening : IPtr<IDOMNode>(static_cast<IDOMNode*>(FMore));
    }
    void Set_OpeningNode(const IPtr<IDOMNode>& Value) override
    {
        if (FHasLists) {
            static_cast<Lists*>(FMore)->Opening = Value;
            return;
        }
        // The new reference is taken before the old one goes: Value may be
        // held by the old node alone.
        IDOMNode* const next = Value.get();
        if (next) next->_AddRef();
        if (auto* old = static_cast<IDOMNode*>(std::exchange(FMore, next))) old->_Release();
    }
    bool Get_Closed() override { return FClosed; }
    void Set_Closed(bool Value) override { FClosed = Value; }
    int Get_OffsetStart() override { return FOffsetStart; }
    void Set_OffsetStart(int Value) override { FOffsetStart = Value; }
    int Get_OffsetEnd() override { return FOffsetEnd; }
    void Set_OffsetEnd(int Value) override { FOffsetEnd = Value; }
    int Get_Row() override { return FPosition.Line; }
    void Set_Row(int Value) override { FPosition.Line = Value; }
    int Get_Col() override { return FPosition.Col; }
    void Set_Col(int Value) override { FPosition.Col = Value; }
    TTagType Get_TagType() override { return TTagType(FTagType); }
    void Set_TagType(TTagType Value) override { FTagType = std::uint8_t(Value); }
    TNodeType Get_NodeType() override { return TNodeType(FNodeType); }
    void Set_NodeType(TNodeType Value) override { FNodeType = std::uint8_t(Value); }
    bool Get_SchemaAttr() override { return FSchemaAttr; }
    void Set_SchemaAttr(bool Value) override { FSchemaAttr = Value; }
    QByteArray Get_NodeValue() override { return FValue; }
    void Set_NodeValue(const QByteArray& Value) override { FValue = Value; }
    bool Get_HasNameSpace() override { return FHasNameSpace; }
    void Set_HasNameSpace(bool Value) override { FHasNameSpace = Value; }
    void Reset() override
    {
        FName.clear();
        FParent = nullptr;
        FValue.clear();
        Set_OpeningNode(nullptr);
        FHash = 0;
        FHashKnown = true;
        FChildIndex = -1;
        FClosed = false;
        FLevel = -1;
        FOffsetStart = FOffsetEnd = -1;
        FPosition = TOTAEditPos{-1, -1};
        FTagType = std::uint8_t(ttComment);
        FNodeType = std::uint8_t(ntNode);
        FSchemaAttr = false;
        FExpanded = true;
        FFocused = FSelected = false;
    }

private:
    void knowHash()
    {
        if (FHashKnown) return;
        FHash = LowerHash(FName);
        FHashKnown = true;
    }
    static HResult flag(bool Field, int& Value)
    {
        Value = Field ? -1 : 0;
        return S_OK;
    }
    // An element's attributes come with the designer's markers (its tag's
    // case, its whitespace, its attributes' formatting): room for them at
    // once, not regrown attribute by attribute.
    static constexpr qsizetype kAttributeRoom = 6;
    // Both lists in one block, made with the first of either; each list is
    // there (not null) from its own first node on.  A close tag has an
    // opening node and no lists, an element lists and no opening node: the
    // node keeps one or the other in one place (FMore), and the lists take
    // the opening node along when a node has both.
    struct Lists : kx::designer::InNodeBlocks {
        TDOMNodeList Children;
        TDOMNodeList Attributes;
        IPtr<IDOMNode> Opening;
    };
    TDOMNodeList* children() const { return FHasChildren ? &static_cast<Lists*>(FMore)->Children : nullptr; }
    TDOMNodeList* attributes() const { return FHasAttributes ? &static_cast<Lists*>(FMore)->Attributes : nullptr; }
    int add(bool Attribute, const IPtr<IDOMNode>& Node)
    {
        if (!FHasLists) {
            auto* lists = new Lists;
            lists->Opening = IPtr<IDOMNode>::adopt(static_cast<IDOMNode*>(FMore));
            FMore = lists;
            FHasLists = true;
        }
        TDOMNodeList& list = Attribute ? static_cast<Lists*>(FMore)->Attributes : static_cast<Lists*>(FMore)->Children;
        if (Attribute && !FHasAttributes) {
            FHasAttributes = true;
            list.reserve(kAttributeRoom);
        } else if (!Attribute) FHasChildren = true;
        list.append(Node);
        return int(list.size()) - 1;
    }

    // The fields are ordered to leave no padding; the flags are bits.
    std::atomic<std::int32_t> FRefCount{0};
    int FHash = 0;
    QString FName;
    IPtr<IDOMNode> FParent;
    QByteArray FValue;
    // The lists (FHasLists) or else the opening node, a reference held.
    void* FMore = nullptr;
    TOTAEditPos FPosition{-1, -1};
    int FChildIndex = 0;
    int FLevel = -1;
    int FOffsetStart = 0;
    int FOffsetEnd = 0;
    std::uint8_t FTagType = std::uint8_t(ttOpen);
    std::uint8_t FNodeType = std::uint8_t(ntNode);
    bool FClosed : 1 = false;
    bool FEmpty : 1 = false;
    bool FSchemaAttr : 1 = false;
    bool FExpanded : 1 = false;
    bool FFocused : 1 = false;
    bool FSelected : 1 = false;
    bool FHasNameSpace : 1 = false;
    bool FHashKnown : 1 = true;
    bool FHasChildren : 1 = false;
    bool FHasAttributes : 1 = false;
    bool FHasLists : 1 = false;
};

static_assert(alignof(TNode) <= kx::designer::kNodeAlign);

template <typename S>
S stripQuotes(const S& Text)
{
    if (Text.size() < 2) return Text;
    qsizetype from = 0, to = Text.size();
    if (Text.front() == '"' || Text.front() == '\'') ++from;
    if (Text.back() == '"' || Text.back() == '\'') --to;
    return Text.mid(from, std::max<qsizetype>(0, to - from));
}

} // namespace

IPtr<IDOMNode> NewDOMNode() { return IPtr<IDOMNode>(new TNode); }

QString LastStructureError() { return tLastStructureError; }

QString StripQuotes(const QString& S) { return stripQuotes(S); }
QByteArray StripQuotes(const QByteArray& S) { return stripQuotes(S); }

namespace {

// Frees the trees handed over on a thread of its own, one at a time: a tree
// handed over while the last one is still being freed waits for it, so no
// more than one is ever held.
class TreeReleaser {
public:
    ~TreeReleaser() { Stop(); }
    void Release(IPtr<IDOMNode> Tree)
    {
        if (!Tree) return;
        std::unique_lock lock(FLock);
        FIdle.wait(lock, [this] { return !FTree && !FBusy; });
        if (!FThread.joinable()) {
            FStopping = false;
            FThread = std::thread([this] { run(); });
        }
        FTree = std::move(Tree);
        FWork.notify_one();
    }
    // Waits for the tree in hand; answers how many trees were freed.
    int Wait()
    {
        std::unique_lock lock(FLock);
        FIdle.wait(lock, [this] { return !FTree && !FBusy; });
        return FFreed;
    }
    // Waits for the tree being freed and ends the thread (the package's code
    // must not run there once it is unloaded).
    void Stop()
    {
        {
            std::lock_guard lock(FLock);
            if (!FThread.joinable()) return;
            FStopping = true;
        }
        FWork.notify_one();
        FThread.join();
    }

private:
    void run()
    {
        std::unique_lock lock(FLock);
        for (;;) {
            FWork.wait(lock, [this] { return FTree || FStopping; });
            if (!FTree) return;
            IPtr<IDOMNode> tree = std::move(FTree);
            FBusy = true;
            lock.unlock();
            TMLDOM::FreeNode(tree);
            lock.lock();
            ++FFreed;
            FBusy = false;
            FIdle.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FWork, FIdle;
    IPtr<IDOMNode> FTree;
    int FFreed = 0;
    bool FBusy = false;
    bool FStopping = false;
    std::thread FThread;
};

TreeReleaser& treeReleaser()
{
    static TreeReleaser releaser;
    return releaser;
}

} // namespace

void TMLDOM::FreeTreeApart(IPtr<IDOMNode> Tree) { treeReleaser().Release(std::move(Tree)); }

int TMLDOM::TreesFreedApart() { return treeReleaser().Wait(); }

void TMLDOM::StopFreeingApart() { treeReleaser().Stop(); }

// A short text is looked up in a table of the last texts met, by a hash of
// its characters: a tag name, a marker's value or a blank met again is the
// same text, shared; one met first takes its slot.  Bounded by the slots,
// and one hash and one comparison a node.
struct TMLDOM::TSharedTexts {
    static constexpr qsizetype kLongest = 64;
    static constexpr std::size_t kSlots = 1024;
    std::array<QString, kSlots> Names;
    std::array<QByteArray, kSlots> Values;

    // Of the length and at most the first and the last eight characters:
    // the comparison that follows tells texts alike there apart.
    template <typename C>
    static std::size_t slotOf(const C* Text, qsizetype Size)
    {
        std::uint32_t h = 2166136261u ^ std::uint32_t(Size);
        const qsizetype head = std::min<qsizetype>(Size, 8);
        for (qsizetype i = 0; i < head; ++i) h = (h ^ std::uint32_t(Text[i])) * 16777619u;
        for (qsizetype i = std::max<qsizetype>(head, Size - 8); i < Size; ++i)
            h = (h ^ std::uint32_t(Text[i])) * 16777619u;
        return (h ^ (h >> 15)) & (kSlots - 1);
    }
};

QString TMLDOM::sharedName(const QString& Name)
{
    // A literal's text (no header of its own) costs nothing to hold.
    const qsizetype n = Name.size();
    if (n == 0 || n > TSharedTexts::kLongest || !Name.data_ptr().isMutable()) return Name;
    QString& slot = FShared->Names[TSharedTexts::slotOf(reinterpret_cast<const char16_t*>(Name.constData()), n)];
    if (slot.size() == n && std::memcmp(slot.constData(), Name.constData(), std::size_t(n) * sizeof(QChar)) == 0)
        return slot;
    slot = Name;
    return Name;
}

QByteArray TMLDOM::sharedValue(const QByteArray& Value)
{
    const qsizetype n = Value.size();
    if (n == 0 || n > TSharedTexts::kLongest || !const_cast<QByteArray&>(Value).data_ptr().isMutable()) return Value;
    QByteArray& slot = FShared->Values[TSharedTexts::slotOf(reinterpret_cast<const uchar*>(Value.constData()), n)];
    if (slot.size() == n && std::memcmp(slot.constData(), Value.constData(), std::size_t(n)) == 0) return slot;
    slot = Value;
    return Value;
}

TMLDOM::TMLDOM() : FShared(std::make_unique<TSharedTexts>()) { Reset(); }

TMLDOM::~TMLDOM()
{
    FreeNode(FRoot);
    FreeNode(FFreeList);
}

void TMLDOM::Reset()
{
    IPtr<IDOMNode> tree = TakeTree();
    FreeNode(tree);
}

IPtr<IDOMNode> TMLDOM::TakeTree()
{
    IPtr<IDOMNode> tree = std::move(FRoot);
    FRoot = NewNode(QStringLiteral("DOCUMENT"), nullptr);
    FRoot->Set_Level(0);
    return tree;
}

namespace {

// A node as TMLDOM makes them, its fields set on the node itself.
IPtr<TNode> newNode(const QString& Name, const IPtr<IDOMNode>& Parent)
{
    IPtr<TNode> node(new TNode);
    node->Reset();
    node->SetNewName(Name);
    node->Set_Parent(Parent);
    return node;
}

} // namespace

IPtr<IDOMNode> TMLDOM::NewNode(const QString& Name, const IPtr<IDOMNode>& Parent)
{
    return IPtr<IDOMNode>(newNode(Name, Parent));
}

IPtr<IDOMNode> TMLDOM::AppendChild(const IPtr<IDOMNode>& Parent, const QString& Name, TTagType TagType, int OffsetStart,
                                   int OffsetEnd, bool Closed)
{
    const IPtr<TNode> node = newNode(sharedName(Name), Parent);
    node->Set_Closed(Closed);
    node->Set_OffsetStart(OffsetStart);
    node->Set_OffsetEnd(OffsetEnd);
    if (FMLSymbolManager) {
        node->Set_Col(FMLSymbolManager->Parser()->GetCurrentCol());
        node->Set_Row(FMLSymbolManager->Parser()->FLineNumber);
    }
    IDOMNode* const list = Parent ? Parent.get() : FRoot.get();
    node->Set_Level(Parent ? Parent->Get_Level() + 1 : 0);
    node->Set_TagType(TagType);
    if ((TagType == ttOpen || TagType == ttSingleLine) && Name.contains(QLatin1Char(':'))) node->Set_HasNameSpace(true);
    IPtr<IDOMNode> result(node);
    node->Set_ChildIndex(TagType == ttAttribute ? list->AddAttribute(result) : list->AddChild(result));
    return result;
}

IPtr<IDOMNode> TMLDOM::AddAttribute(const IPtr<IDOMNode>& Node, const IPtr<IOTAMLTag>&, const QString& Attribute,
                                    const QString& Value, int OffsetStart, int OffsetEnd)
{
    return AddAttribute(Node, Attribute, Value.toUtf8(), OffsetStart, OffsetEnd);
}

IPtr<IDOMNode> TMLDOM::AddAttribute(const IPtr<IDOMNode>& Node, const QString& Attribute, const QByteArray& Value,
                                    int OffsetStart, int OffsetEnd)
{
    if (!Node) throw Exception(QStringLiteral("Node cannot be nil"));
    IPtr<IDOMNode> attr = AppendChild(Node, Attribute, ttAttribute, OffsetStart, OffsetEnd, false);
    attr->Set_NodeValue(sharedValue(Value));
    attr->Set_NodeType(ntAttribute);
    return attr;
}

int TMLDOM::FindAttrByName(const IPtr<IDOMNode>& Node, const QString& Name, IPtr<IDOMNode>& AttrNode)
{
    AttrNode = nullptr;
    return Node ? Node->FindAttribute(Name, AttrNode) : -1;
}

namespace {

// The sibling Offset places from Node in its parent's children, or null.
IPtr<IDOMNode> siblingOf(const IPtr<IDOMNode>& Node, int Offset)
{
    IDOMNode* const parent = Node ? Node->ParentPtr() : nullptr;
    const TDOMNodeList* const children = parent ? parent->Get_Children() : nullptr;
    if (!children) return nullptr;
    const qsizetype at = qsizetype(Node->Get_ChildIndex()) + Offset;
    return at >= 0 ? children->value(at) : nullptr;
}

} // namespace

IPtr<IDOMNode> TMLDOM::NextSibling(const IPtr<IDOMNode>& Node) { return siblingOf(Node, 1); }

IPtr<IDOMNode> TMLDOM::PreviousSibling(const IPtr<IDOMNode>& Node) { return siblingOf(Node, -1); }

bool TMLDOM::IsASPChild(const IPtr<IDOMNode>& Node) const
{
    for (IDOMNode* n = Node ? Node->ParentPtr() : nullptr; n && n != FRoot.get(); n = n->ParentPtr())
        if (n->NameRef().contains(QLatin1Char(':'))) return true;
    return false;
}

void TMLDOM::FreeNode(IPtr<IDOMNode>& Node, bool)
{
    // Depth first with a stack of our own: each node's children and
    // attributes leave their lists (and their parent) before it is dropped.
    // The references move from the lists to the stack, last first; a node
    // lets go of its parent and opening node as it leaves its list (the
    // first one at once).
    if (!Node) return;
    QList<IPtr<IDOMNode>> pending;
    pending.append(std::move(Node));
    Node = nullptr;
    pending.last()->Set_Parent(nullptr);
    pending.last()->Set_OpeningNode(nullptr);
    while (!pending.isEmpty()) {
        const IPtr<IDOMNode> n = pending.takeLast();
        for (TDOMNodeList* list : {n->Get_Children(), n->Get_Attributes()}) {
            if (!list || list->isEmpty()) continue;
            for (auto at = list->end(); at != list->begin();) {
                IPtr<IDOMNode>& child = *--at;
                if (!child) continue;
                child->Set_Parent(nullptr);
                child->Set_OpeningNode(nullptr);
                pending.append(std::move(child));
            }
            list->clear();
        }
    }
}
