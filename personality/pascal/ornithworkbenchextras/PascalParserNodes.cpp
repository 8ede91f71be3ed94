// The Pascal nodes of the Code Explorer, the category map and the option
// cache (see PascalParserNodes.h).
#include "ornithworkbenchextras/PascalParserNodes.h"

#include "ornithworkbenchextras/UnitInfoModel.h"

#include "hostdesign/ModExplorerOptions.h"
#include "ornithhostcore/PascalUnitUpdater.h"

#include <memory>
#include <typeinfo>

namespace PascalParserNodes {

using namespace Symbols;

namespace {

// The function-local static is set up on first call, whatever the order of other static objects,
// and holding a pointer lets finalization release the map at a chosen time.
std::unique_ptr<TSymbolTable>& ppnCategoryMap()
{
    static std::unique_ptr<TSymbolTable> map;
    return map;
}

std::unique_ptr<TOptionCache>& ppnOptionCache()
{
    static std::unique_ptr<TOptionCache> cache;
    return cache;
}

// Each category gets the prefix its option names start with and an access code. For the visibility
// groups the codes run from 1 for strict private to 6 for published; the other categories carry 5,
// the code of public. TPascalNewSymbolNode::Visibility hands these codes to the updater, and
// GenSubListTable filters by the same numbers.
void ppnBuildCategoryMap(TSymbolTable& Map)
{
    const struct {
        const QString* name;
        const char* prefix;
        int access;
    } entries[] = {
        {&sInterfaces, "Interfaces", 5}, {&sFields, "Fields", 5},       {&sProperties, "Properties", 5},
        {&sMethods, "Methods", 5},       {&sPrivate, "Private", 2},     {&sStrictPrivate, "Strict Private", 1},
        {&sPublic, "Public", 5},         {&sProtected, "Protected", 4}, {&sStrictProtected, "Strict Protected", 3},
        {&sPublished, "Published", 6},   {&sUses, "Uses", 5},           {&sClasses, "Classes", 5},
        {&sProcedures, "Procedures", 5}, {&sTypes, "Types", 5},         {&sVariables, "Variables", 5},
    };
    for (const auto& e : entries)
        Map.AddSymbol(std::make_unique<TStateMapEntry>(*e.name, QLatin1String(e.prefix), e.access));
}

// Throws instead of returning null, so the rename methods can use the result unchecked.
IPtr<Updaters::IUnitUpdater> ppnUpdater(const IPtr<IInterface>& Updater)
{
    const auto u = Supports<Updaters::IUnitUpdater>(Updater);
    if (!u) throw Exception(QStringLiteral("No unit updater"));
    return u;
}

// Header text as the nodes show it: without "|" and without the final ";".
QString ppnHeader(const TProcSymbol& P)
{
    QString h = MethodHeader(P);
    // The host writes headers through a buffer of 4096 bytes of UTF-8.
    QByteArray utf8 = h.toUtf8();
    // The limit counts bytes, not characters: a header of 5000 bytes keeps its first 4095.
    if (utf8.size() > 4095) utf8.truncate(4095);
    h = QString::fromUtf8(utf8);
    h.remove(u'|');
    // This comes after the cut and after the bars are gone, so it looks at the text as it will be
    // shown. Only one semicolon at the very end goes; those between parameters or directives stay.
    if (h.endsWith(u';')) h.chop(1);
    return h;
}

// Finds the visibility code for the symbol kinds that have one. Any other symbol gives 0, which
// the groups in TClassSymbolNode::GenSubListTable place explicitly.
int ppnVisibility(TBaseSymbol* S)
{
    if (auto* v = dynamic_cast<TVarSymbol*>(S)) return v->Visibility;
    if (auto* p = dynamic_cast<TProcSymbol*>(S)) return p->Visibility;
    if (auto* p = dynamic_cast<TPropertySymbol*>(S)) return p->Visibility;
    if (auto* c = dynamic_cast<TClassSymbol*>(S)) return c->Visibility;
    if (auto* i = dynamic_cast<TInterfaceSymbol*>(S)) return i->Visibility;
    if (auto* t = dynamic_cast<TTypeSymbol*>(S)) return t->Visibility;
    return 0;
}

// Wraps the constructor of N as a function, so that a table can make nodes of the right class for
// its symbols without knowing that class.
template <class N>
TNodeFactory ppnFactory()
{
    return [](TNode* Parent, int Order, TBaseSymbol* Symbol) { return IPtr<TNode>(new N(Parent, Order, Symbol)); };
}

// A new-symbol node under Parent (its order).
IPtr<IGraphLocation> ppnNewUnder(TNode* Parent)
{
    if (!Parent) return {};
    // The null symbol marks the node as a placeholder; ppnHoldsPlaceholder recognises it by that.
    // It takes the order of its parent.
    IPtr<TNode> n(new TPascalNewSymbolNode(Parent, Parent->Order(), nullptr));
    Parent->AppendChild(n);
    return IPtr<IGraphLocation>(n.get());
}

} // namespace

// Built on first use, so callers need not depend on initialization() having run. A call after
// finalization() would build the map again.
TSymbolTable& CategoryMap()
{
    auto& map = ppnCategoryMap();
    if (!map) {
        map = std::make_unique<TSymbolTable>();
        ppnBuildCategoryMap(*map);
    }
    return *map;
}

TOptionCache& OptionCache()
{
    auto& cache = ppnOptionCache();
    if (!cache) {
        // The map is made before the cache because the cache looks up its prefixes there;
        // finalization releases the two in the opposite order.
        CategoryMap();
        cache = std::make_unique<TOptionCache>();
    }
    return *cache;
}

void initialization()
{
    CategoryMap();
    OptionCache();
}

void finalization()
{
    ppnOptionCache().reset();
    ppnCategoryMap().reset();
}

// The registered callback holds a bare pointer to this object, so it has to be removed before the
// object goes.
TOptionCache::~TOptionCache() { DisconnectListener(); }

void TOptionCache::ConnectListener()
{
    if (FIsListening) return;
    // Without an options object the cache stays unconnected and a later call can try again. On
    // success the current values are read at once, since the event only reports later changes.
    TModExplorerOptions* opts = ModExplorerOpts();
    if (!opts) return;
    FCookie = opts->Modified.Add([this] { StateModified(); });
    UpdateProperties();
    FIsListening = true;
}

void TOptionCache::DisconnectListener()
{
    if (!FIsListening) return;
    // If the options object is already gone there is nothing to remove the cookie from; only the
    // flag is cleared.
    if (TModExplorerOptions* opts = ModExplorerOpts()) opts->Modified.Remove(FCookie);
    FIsListening = false;
}

// Copies the options into fields under the lock, then loads the category items. Without an options
// object the fields keep their values.
void TOptionCache::UpdateProperties()
{
    if (TModExplorerOptions* opts = ModExplorerOpts()) {
        std::lock_guard g(FTableLock);
        FDeclarationSyntax = opts->Bool(QStringLiteral("DeclarationSyntax"), true);
        FGrouping = opts->Int(QStringLiteral("Grouping"));
        // The stored option counts from 1 and TNodeOrder from 0: the default 1 becomes 0, a stored
        // 3 becomes 2.
        FSorting = TNodeOrder(opts->Int(QStringLiteral("Sorting"), 1) - 1);
        FSortString = opts->Text(QStringLiteral("CategoryOrder"));
        // True as soon as one of the six options is on. It decides whether a class is divided into
        // visibility groups at all; which group appears is asked per category through IsVisible.
        FVisibility = false;
        for (const char* s : {"ShowPrivate", "ShowStrictPrivate", "ShowProtected", "ShowStrictProtected", "ShowPublic",
                              "ShowPublished"})
            FVisibility = FVisibility || opts->Bool(QLatin1String(s));
        FProjectOnly = opts->Int(QStringLiteral("SymbolScope")) == 1;
    }
    PreLoadCategories();
}

// The order matters. The items go first because they keep values and sort strings of the old
// options; then the new options are read. The generation rises before the event is sent, so nodes
// refreshed by a listener already see that their FOptionsSeen is out of date and don't take the
// shortcut of keeping their children.
void TOptionCache::StateModified()
{
    Clear();
    UpdateProperties();
    ++FGeneration;
    EvModified.Send(this);
}

void TOptionCache::PreLoadCategories()
{
    for (TBaseSymbol* s : CategoryMap().Symbols()) AddCacheItem(s->Name);
}

QString TOptionCache::CategoryOrder() const
{
    std::lock_guard g(FTableLock);
    return FSortString;
}

// The cast relies on the map holding nothing but TStateMapEntry objects, which is what
// ppnBuildCategoryMap adds. A category without an entry serves as its own prefix.
QString TOptionCache::PrefixFor(const QString& Category) const
{
    if (auto* e = static_cast<TStateMapEntry*>(CategoryMap().FindSymbol(Category))) return e->NamePrefix;
    return Category;
}

// Reads the two options of a category and adds the item to the table, which owns it. For the
// strict private category the names are "Strict PrivateVisible" and "Strict PrivateExpand". A
// category counts as visible unless an option says otherwise, and as collapsed unless an option
// says otherwise.
TOptionCacheItem* TOptionCache::AddCacheItem(const QString& Category)
{
    auto item = std::make_unique<TOptionCacheItem>(Category);
    const QString prefix = PrefixFor(Category);
    const TModExplorerOptions* opts = ModExplorerOpts();
    // The option names join prefix and word without a separator.
    item->IsVisible = opts && opts->HasBool(prefix + QStringLiteral("Visible"))
                          ? opts->Bool(prefix + QStringLiteral("Visible"))
                          : true;
    item->IsExpanded = opts ? opts->Bool(prefix + QStringLiteral("Expand"), false) : false;
    std::lock_guard g(FTableLock);
    return static_cast<TOptionCacheItem*>(AddSymbol(std::move(item)));
}

// Does not return null: a category not seen before gets its item here. FTableLock must be
// recursive, because IsVisible, IsExpanded and SortString hold it while calling this, and
// AddCacheItem takes it once more.
TOptionCacheItem* TOptionCache::Find(const QString& Category)
{
    std::lock_guard g(FTableLock);
    if (auto* item = static_cast<TOptionCacheItem*>(FindSymbol(Category))) return item;
    return AddCacheItem(Category);
}

bool TOptionCache::IsVisible(const QString& Category)
{
    std::lock_guard g(FTableLock);
    return Find(Category)->IsVisible;
}

bool TOptionCache::IsExpanded(const QString& Category)
{
    std::lock_guard g(FTableLock);
    return Find(Category)->IsExpanded;
}

QString TOptionCache::SortString(const QString& Category)
{
    std::lock_guard g(FTableLock);
    TOptionCacheItem* item = Find(Category);
    if (!item->SortKnown) {
        // The place of the prefix in the order option becomes a number of at least three
        // characters, padded with blanks so that comparing text agrees with comparing numbers. A
        // prefix found at index 6 gives "  7", one at index 41 gives " 42", and one that isn't
        // found gives "  0" and so comes before both. The category name follows and separates
        // equal numbers. The result is kept until StateModified drops the items.
        const qsizetype at = FSortString.indexOf(PrefixFor(Category));
        item->SortString = QChar(0xFF) + QString::asprintf("%3d", int(at + 1)) + Category;
        item->SortKnown = true;
    }
    return item->SortString;
}

// Walks from the parent up to the root and puts each class name in front, so a member of TInner
// inside TOuter gives "TOuter.TInner". Tables and groups on the way are skipped, and the node
// itself isn't counted even if it is a class.
QString EnclosingClassName(TNode* Node)
{
    QStringList names;
    for (TNode* n = Node ? Node->ParentNode() : nullptr; n; n = n->ParentNode())
        if (auto* c = dynamic_cast<TClassSymbolNode*>(n); c && c->ClassSymbol()) names.prepend(c->ClassSymbol()->Name);
    return names.join(u'.');
}

QString TPascalFieldSymbolNode::GetString()
{
    if (!FSymbol) return {};
    QString s = FSymbol->Name;
    if (auto* v = dynamic_cast<TVarSymbol*>(FSymbol); v && OptionCache().DeclarationSyntax() && !v->TypeName.isEmpty())
        s += QStringLiteral(": ") + v->TypeName;
    return s;
}

// Gives the offset of the class, not of the field, and only when the field's table stands directly
// below a class node; in any other position it gives 0.
int TPascalFieldSymbolNode::GetTop()
{
    TNode* table = ParentNode();
    if (!table || !dynamic_cast<TTableNode*>(table)) return 0;
    auto* cls = dynamic_cast<TClassSymbolNode*>(table->ParentNode());
    return cls && cls->ClassSymbol() ? int(cls->ClassSymbol()->Offset) : 0;
}

void TPascalFieldSymbolNode::DoRename(const QString& NewText, const IPtr<IInterface>& Updater)
{
    if (FSymbol) ppnUpdater(Updater)->RenameMember(GetClassName(), FSymbol->Name, NewText);
}

// The placeholder becomes a sibling of this node, as it is appended to the parent.
IPtr<IGraphLocation> TPascalFieldSymbolNode::NewNode() { return ppnNewUnder(ParentNode()); }

QString TPascalMethodSymbolNode::GetString()
{
    auto* p = dynamic_cast<TProcSymbol*>(FSymbol);
    if (!p) return FSymbol ? FSymbol->Name : QString();
    // An overloaded method shows just its name, because each declaration has a signature node of
    // its own that shows the header.
    if (IsOverloaded() || !OptionCache().DeclarationSyntax()) return p->Name;
    return p->Name + ppnHeader(*p);
}

IPtr<TNode> TPascalMethodSymbolNode::CreateSignatureNode(TBaseSymbol* Symbol)
{
    return IPtr<TNode>(new TPascalMethodSignatureNode(this, FOrder, Symbol));
}

void TPascalMethodSymbolNode::DoRename(const QString& NewText, const IPtr<IInterface>& Updater)
{
    if (FSymbol) ppnUpdater(Updater)->RenameMember(GetClassName(), FSymbol->Name, NewText);
}

IPtr<IGraphLocation> TPascalMethodSymbolNode::NewNode() { return ppnNewUnder(ParentNode()); }

QString TPascalMethodSignatureNode::GetString()
{
    auto* p = dynamic_cast<TProcSymbol*>(FSymbol);
    if (!p) return FSymbol ? FSymbol->Name : QString();
    return OptionCache().DeclarationSyntax() ? p->Name + ppnHeader(*p) : p->Name;
}

// Finds the access code for a member about to be added from where its placeholder stands. Below
// the private group this gives 2, below strict protected 3. Without such a group, or if the
// group's name is not in the map, the member becomes public.
int TPascalNewSymbolNode::Visibility()
{
    // The group the node stands in (through its table), up to the class.
    for (TNode* n = ParentNode(); n && !dynamic_cast<TClassSymbolNode*>(n); n = n->ParentNode())
        if (dynamic_cast<TPascalGroupSymbolNode*>(n) && n->Symbol()) {
            if (auto* e = static_cast<TStateMapEntry*>(CategoryMap().FindSymbol(n->Symbol()->Name))) return e->Access;
            break;
        }
    return int(TPasVisibility::Public);
}

// Giving the placeholder a name is what adds the member: there is no symbol to rename yet, so the
// text goes to the updater as a new declaration.
void TPascalNewSymbolNode::DoRename(const QString& NewText, const IPtr<IInterface>& Updater)
{
    ppnUpdater(Updater)->AddMember(GetClassName(), NewText, Visibility());
}

IPtr<IGraphLocation> TUsesSymbolNode::NewNode()
{
    if (!ParentNode()) return {};
    // The constructor appends the node to the parent by itself, so there is no AppendChild here as
    // there is in ppnNewUnder; adding one would list the node twice.
    IPtr<TNode> n(new TNewUsesSymbolNode(ParentNode(), ParentNode()->Order(), nullptr));
    return IPtr<IGraphLocation>(n.get());
}

TNewUsesSymbolNode::TNewUsesSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol)
    : TSymbolNode(Parent, Order, Symbol)
{
    // A reference to the object is handed out while it is still being constructed, so the parent
    // has to keep it: if the only reference were dropped here, the node would be released before
    // its constructor ended.
    if (Parent) Parent->AppendChild(IPtr<TNode>(this));
}

void TNewUsesSymbolNode::Rename(const QString& NewName, const IPtr<IInterface>& Updater)
{
    ppnUpdater(Updater)->AddUsedUnit(NewName);
}

// Groups switched off in the options are left out, as is a group without a symbol.
bool TPascalSubListNode::IncludeGroup(TBaseSymbol* Symbol) { return Symbol && OptionCache().IsVisible(Symbol->Name); }

TNodeFactory TPascalSubListNode::GroupNodeClass() { return ppnFactory<TPascalGroupSymbolNode>(); }

// The list opens if at least one child wants to be open or has no say in the matter because it
// isn't an IStatefulNode. With no children, or only children that want to stay closed, it remains
// closed.
bool TPascalSubListNode::Expand()
{
    const auto& kids = Children();
    for (const auto& c : kids) {
        const auto s = Supports<IStatefulNode>(static_cast<IGraphLocation*>(c.get()));
        if (!s || s->Expand()) return true;
    }
    return false;
}

bool TPascalGroupSymbolNode::Expand() { return FSymbol && OptionCache().IsExpanded(FSymbol->Name); }

QString TPascalGroupSymbolNode::GetSortString()
{
    return FSymbol ? OptionCache().SortString(FSymbol->Name) : QString();
}

namespace {

// Whether a symbol of a newer parse shows what the older one shows (the
// places aside), so that nodes made for the old one serve the new one as
// they are; each old symbol's counterpart goes into Map.
bool ppnSameProc(const TProcSymbol& Old, const TProcSymbol& New)
{
    // Everything a node shows or passes on is compared, but no offsets. The equal size of the
    // overload lists is a condition for ppnSameProcs, which indexes both with one counter.
    return Old.Name == New.Name && Old.FHandle == New.FHandle && Old.Kind == New.Kind
           && Old.IsClassMember == New.IsClassMember && Old.Visibility == New.Visibility
           && Old.ClassName == New.ClassName && Old.Params == New.Params && Old.ParamTypes == New.ParamTypes
           && Old.ResultType == New.ResultType && Old.Directives == New.Directives
           && Old.OverloadList.size() == New.OverloadList.size();
}

// Symbols are paired by position, so a changed order counts as a difference. When the result is
// false, Map may already hold some pairs; the callers then have to discard it.
bool ppnSameProcs(const QList<TBaseSymbol*>& Old, const QList<TBaseSymbol*>& New, TSymbolMap& Map)
{
    if (Old.size() != New.size()) return false;
    for (qsizetype i = 0; i < Old.size(); ++i) {
        auto* o = dynamic_cast<TProcSymbol*>(Old[i]);
        auto* n = dynamic_cast<TProcSymbol*>(New[i]);
        if (!o || !n || !ppnSameProc(*o, *n)) return false;
        // The other declarations of an overloaded name (the first is this one).
        for (qsizetype k = 0; k < o->OverloadList.size(); ++k) {
            if (k > 0 && !ppnSameProc(*o->OverloadList[k], *n->OverloadList[k])) return false;
            Map.insert(o->OverloadList[k], n->OverloadList[k]);
        }
        // Needed besides the loop above, since a method that isn't overloaded may have an empty
        // list.
        Map.insert(o, n);
    }
    return true;
}

bool ppnSameProperties(const QList<TBaseSymbol*>& Old, const QList<TBaseSymbol*>& New, TSymbolMap& Map)
{
    if (Old.size() != New.size()) return false;
    for (qsizetype i = 0; i < Old.size(); ++i) {
        auto* o = dynamic_cast<TPropertySymbol*>(Old[i]);
        auto* n = dynamic_cast<TPropertySymbol*>(New[i]);
        // HasRead and HasWrite count because GetIncomplete depends on them: a property that gains
        // its first accessor has to be reported as changed.
        if (!o || !n || o->Name != n->Name || o->TypeName != n->TypeName || o->Visibility != n->Visibility
            || o->HasRead != n->HasRead || o->HasWrite != n->HasWrite)
            return false;
        Map.insert(o, n);
    }
    return true;
}

// Fields, variables, types and plain symbols (the implemented interfaces).
bool ppnSameOthers(const QList<TBaseSymbol*>& Old, const QList<TBaseSymbol*>& New, TSymbolMap& Map)
{
    if (Old.size() != New.size()) return false;
    for (qsizetype i = 0; i < Old.size(); ++i) {
        TBaseSymbol* o = Old[i];
        TBaseSymbol* n = New[i];
        // Equal dynamic types are what make the static casts below valid. Both pointers are
        // dereferenced, so the lists must not hold null.
        if (typeid(*o) != typeid(*n) || o->Name != n->Name) return false;
        if (auto* v = dynamic_cast<TVarSymbol*>(o)) {
            auto* w = static_cast<TVarSymbol*>(n);
            if (v->TypeName != w->TypeName || v->Visibility != w->Visibility || v->IsConst != w->IsConst) return false;
        } else if (auto* t = dynamic_cast<TTypeSymbol*>(o)) {
            auto* u = static_cast<TTypeSymbol*>(n);
            if (t->Kind != u->Kind || t->Visibility != u->Visibility) return false;
        }
        Map.insert(o, n);
    }
    return true;
}

// The pair for the interface itself is added only after its members have matched.
bool ppnSameInterface(TInterfaceSymbol& Old, TInterfaceSymbol& New, TSymbolMap& Map)
{
    if (Old.Name != New.Name || Old.FullName != New.FullName || Old.Ancestor != New.Ancestor
        || Old.Visibility != New.Visibility || !ppnSameProcs(Old.Methods, New.Methods, Map)
        || !ppnSameProperties(Old.Properties, New.Properties, Map))
        return false;
    Map.insert(&Old, &New);
    return true;
}

// Compares the class with all its members and goes down into nested classes and interfaces. The
// cheap comparisons come first, and the sizes of the nested lists are checked before the loops
// index both lists with one counter. A difference at any depth makes the whole class differ.
bool ppnSameClass(TClassSymbol& Old, TClassSymbol& New, TSymbolMap& Map)
{
    if (Old.Name != New.Name || Old.FullName != New.FullName || Old.Ancestor != New.Ancestor
        || Old.Visibility != New.Visibility || !ppnSameOthers(Old.Interfaces, New.Interfaces, Map)
        || !ppnSameOthers(Old.Fields, New.Fields, Map) || !ppnSameProcs(Old.Methods, New.Methods, Map)
        || !ppnSameProperties(Old.Properties, New.Properties, Map)
        || !ppnSameOthers(Old.NestedTypes, New.NestedTypes, Map) || Old.NestedClasses.size() != New.NestedClasses.size()
        || Old.NestedInterfaces.size() != New.NestedInterfaces.size())
        return false;
    for (qsizetype i = 0; i < Old.NestedClasses.size(); ++i) {
        auto* o = dynamic_cast<TClassSymbol*>(Old.NestedClasses[i]);
        auto* n = dynamic_cast<TClassSymbol*>(New.NestedClasses[i]);
        if (!o || !n || !ppnSameClass(*o, *n, Map)) return false;
    }
    for (qsizetype i = 0; i < Old.NestedInterfaces.size(); ++i) {
        auto* o = dynamic_cast<TInterfaceSymbol*>(Old.NestedInterfaces[i]);
        auto* n = dynamic_cast<TInterfaceSymbol*>(New.NestedInterfaces[i]);
        if (!o || !n || !ppnSameInterface(*o, *n, Map)) return false;
    }
    Map.insert(&Old, &New);
    return true;
}

// Whether a generated subtree holds a node no generation made (a new-member
// placeholder); a refresh that generates again drops those.
bool ppnHoldsPlaceholder(TNode* Node)
{
    // Generations give every node a symbol: only an appended node can lack one.
    if (TNode::AppendedNodes() == 0 || !Node->Generated()) return false;
    // A child without a symbol is the placeholder; the others are searched in turn, as far as
    // their children have been generated.
    for (const auto& c : Node->Children())
        if (!c->Symbol() || ppnHoldsPlaceholder(c.get())) return true;
    return false;
}

// Hands New to the nodes of Old among the generated members of Node's
// tables (or Node's own members, when it shows no tables).
void ppnHandOn(TNode* Node, const TBaseSymbol* Old, TBaseSymbol* New, const TRecordChange& RecordChange)
{
    // A node whose children haven't been generated has nothing to hand on; it will make them from
    // the symbols it holds by then.
    if (!Node->Generated()) return;
    // Old serves only as an address to compare with and is never dereferenced. The search covers
    // the direct children and, for those that are generated tables, one level more.
    for (const auto& c : Node->Children()) {
        if (c->Symbol() == Old) c->NewSymbol(New, RecordChange);
        else if (dynamic_cast<TTableNode*>(c.get()) && c->Generated())
            for (const auto& m : c->Children())
                if (m->Symbol() == Old) m->NewSymbol(New, RecordChange);
    }
}

} // namespace

TClassSymbolNode::TClassSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol)
    : TPascalSubListNode(Parent, Order, Symbol), FClassSymbol(dynamic_cast<TClassSymbol*>(Symbol)),
      FOptionsSeen(OptionCache().Generation())
{
    // The option value 0 switches grouping on; any other value switches it off. The value is read
    // only when the node is made.
    SetGrouping(OptionCache().Grouping() == 0);
}

// Notes the options generation the children are made under, so that NewSymbol can tell whether
// they still fit the options.
void TClassSymbolNode::GenerateChildren()
{
    FOptionsSeen = OptionCache().Generation();
    TPascalSubListNode::GenerateChildren();
}

void TClassSymbolNode::RemapSymbols(const TSymbolMap& Map)
{
    TPascalSubListNode::RemapSymbols(Map);
    // The typed pointer is taken from FSymbol, so the base class has to remap that first; in the
    // opposite order this would keep the old symbol.
    FClassSymbol = dynamic_cast<TClassSymbol*>(FSymbol);
}

// Takes over the symbol of a newer parse in the cheapest way that is correct. If the children were
// made under the current options and the class shows the same, the existing nodes are only
// remapped; otherwise the base class refreshes them. The comparison reads the old symbol, so that
// must still be alive during the call.
void TClassSymbolNode::NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange)
{
    auto* fresh = dynamic_cast<TClassSymbol*>(Symbol);
    // A class that shows the same keeps its nodes: they are pointed at the new symbols.
    if (Generated() && FClassSymbol && fresh && FOptionsSeen == OptionCache().Generation()) {
        // Already pointed at them (the unit's refresh after an edit that others reached).
        if (fresh == FClassSymbol && !ppnHoldsPlaceholder(this)) return;
        TSymbolMap map;
        // A class holding a placeholder takes the full refresh even if nothing differs, since that
        // is what drops the placeholder.
        if (ppnSameClass(*FClassSymbol, *fresh, map) && !ppnHoldsPlaceholder(this)) {
            RemapSymbols(map);
            return;
        }
    }
    FOptionsSeen = OptionCache().Generation();
    // The caption shows the ancestor, so a new one changes this node itself. It has to be compared
    // before FClassSymbol is replaced.
    if (FClassSymbol && fresh && FClassSymbol->Ancestor != fresh->Ancestor && RecordChange)
        RecordChange(this, nckChanged);
    FClassSymbol = fresh;
    TPascalSubListNode::NewSymbol(Symbol, RecordChange);
}

namespace {

using TVisSet = std::initializer_list<int>;

TSymbolFilter ppnAccepts(TVisSet Codes)
{
    // The codes are copied because the returned filter can outlive the array behind the
    // initializer_list.
    const QList<int> codes(Codes);
    return [codes](TBaseSymbol* S) { return codes.contains(ppnVisibility(S)); };
}

// Members and nested types have separate filters because their symbols without a visibility code
// belong in different groups. The order of the calls is the order in which the tables are added.
void ppnAddMemberTables(TTablesSymbol& Tables, const TClassSymbol& C, const TSymbolFilter& Members,
                        const TSymbolFilter& Nested)
{
    Tables.AddTable(sFields, C.Fields, ppnFactory<TPascalFieldSymbolNode>(), Members);
    Tables.AddTable(sProperties, C.Properties, ppnFactory<TPropertySymbolNode>(), Members);
    Tables.AddTable(sMethods, C.Methods, ppnFactory<TPascalMethodSymbolNode>(), Members);
    Tables.AddTable(sClasses, C.NestedClasses, ppnFactory<TClassSymbolNode>(), Nested);
    Tables.AddTable(sInterfaces, C.NestedInterfaces, ppnFactory<TInterfaceSymbolNode>(), Nested);
    Tables.AddTable(sTypes, C.NestedTypes, ppnFactory<TTypeSymbolNode>(), Nested);
}

} // namespace

std::shared_ptr<TTablesSymbol> TClassSymbolNode::GenSubListTable(TBaseSymbol* Symbol)
{
    auto* c = dynamic_cast<TClassSymbol*>(Symbol);
    if (!c) return nullptr;
    auto t = std::make_shared<TTablesSymbol>(c->Name);
    // The implemented interfaces have no visibility, so their table stands beside the groups and
    // is there in both layouts.
    t->AddTable(sInterfaces, c->Interfaces, ppnFactory<TSymbolNode>());
    if (!OptionCache().Visibility()) {
        ppnAddMemberTables(*t, *c, {}, {});
        return t;
    }
    // Which visibility codes go into which group. Code 0, a symbol without a known visibility, is
    // put under Published for fields, properties and methods but under Public for nested types, so
    // it appears in exactly one group either way. A field with code 5 is accepted by the Public
    // group alone.
    const struct {
        const QString* name;
        TVisSet members;
        TVisSet nested;
    } groups[] = {
        {&sPrivate, {2}, {2}},   {&sStrictPrivate, {1}, {1}},   {&sPublic, {5}, {5, 0}},
        {&sProtected, {4}, {4}}, {&sStrictProtected, {3}, {3}}, {&sPublished, {6, 7, 0}, {6}},
    };
    for (const auto& g : groups)
        ppnAddMemberTables(t->AddGroup(*g.name), *c, ppnAccepts(g.members), ppnAccepts(g.nested));
    return t;
}

QString TClassSymbolNode::GetString()
{
    if (!FClassSymbol) return {};
    if (!OptionCache().DeclarationSyntax()) return FClassSymbol->Name;
    // A class without a written ancestor is shown with the implicit one: TFoo becomes
    // "TFoo(TObject)".
    return QStringLiteral("%1(%2)").arg(FClassSymbol->Name, FClassSymbol->Ancestor.isEmpty() ? QStringLiteral("TObject")
                                                                                             : FClassSymbol->Ancestor);
}

// Start and end are equal, so this marks a point rather than a range; without a symbol it is 0.
void TClassSymbolNode::GetPosition(int& Start, int& End) { Start = End = FClassSymbol ? int(FClassSymbol->Offset) : 0; }

// A class takes the new member as its own child, whereas the member nodes add it to their parent.
IPtr<IGraphLocation> TClassSymbolNode::NewNode() { return ppnNewUnder(this); }

void TClassSymbolNode::Rename(const QString& NewName, const IPtr<IInterface>& Updater)
{
    // The full name is passed so that a nested class can be told from another of the same short
    // name.
    if (FClassSymbol) ppnUpdater(Updater)->RenameClass(FClassSymbol->FullName, NewName);
}

TInterfaceSymbolNode::TInterfaceSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol)
    : TPascalSubListNode(Parent, Order, Symbol), FInterfaceSymbol(dynamic_cast<TInterfaceSymbol*>(Symbol)),
      FOptionsSeen(OptionCache().Generation())
{}

void TInterfaceSymbolNode::GenerateChildren()
{
    FOptionsSeen = OptionCache().Generation();
    TPascalSubListNode::GenerateChildren();
}

void TInterfaceSymbolNode::RemapSymbols(const TSymbolMap& Map)
{
    TPascalSubListNode::RemapSymbols(Map);
    FInterfaceSymbol = dynamic_cast<TInterfaceSymbol*>(FSymbol);
}

// Works like TClassSymbolNode::NewSymbol: remap if the interface shows the same under the same
// options and holds no placeholder, otherwise report a changed ancestor and refresh. The old
// symbol is read here too and must still be alive.
void TInterfaceSymbolNode::NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange)
{
    auto* fresh = dynamic_cast<TInterfaceSymbol*>(Symbol);
    if (Generated() && FInterfaceSymbol && fresh && FOptionsSeen == OptionCache().Generation()) {
        if (fresh == FInterfaceSymbol && !ppnHoldsPlaceholder(this)) return;
        TSymbolMap map;
        if (ppnSameInterface(*FInterfaceSymbol, *fresh, map) && !ppnHoldsPlaceholder(this)) {
            RemapSymbols(map);
            return;
        }
    }
    FOptionsSeen = OptionCache().Generation();
    if (FInterfaceSymbol && fresh && FInterfaceSymbol->Ancestor != fresh->Ancestor && RecordChange)
        RecordChange(this, nckChanged);
    FInterfaceSymbol = fresh;
    TPascalSubListNode::NewSymbol(Symbol, RecordChange);
}

// Interfaces get plain tables without visibility groups or filters, whatever the options say.
std::shared_ptr<TTablesSymbol> TInterfaceSymbolNode::GenSubListTable(TBaseSymbol* Symbol)
{
    auto* i = dynamic_cast<TInterfaceSymbol*>(Symbol);
    if (!i) return nullptr;
    auto t = std::make_shared<TTablesSymbol>(i->Name);
    t->AddTable(sProperties, i->Properties, ppnFactory<TPropertySymbolNode>());
    t->AddTable(sMethods, i->Methods, ppnFactory<TPascalMethodSymbolNode>());
    return t;
}

QString TInterfaceSymbolNode::GetString()
{
    if (!FInterfaceSymbol) return {};
    if (!OptionCache().DeclarationSyntax()) return FInterfaceSymbol->Name;
    return QStringLiteral("%1(%2)").arg(FInterfaceSymbol->Name, FInterfaceSymbol->Ancestor.isEmpty()
                                                                    ? QStringLiteral("IInterface")
                                                                    : FInterfaceSymbol->Ancestor);
}

void TInterfaceSymbolNode::GetPosition(int& Start, int& End)
{
    Start = End = FInterfaceSymbol ? int(FInterfaceSymbol->Offset) : 0;
}

TPropertySymbolNode::TPropertySymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol)
    : Parsernodes::TClassSymbolNode(Parent, Order, Symbol), FPropertySymbol(dynamic_cast<TPropertySymbol*>(Symbol))
{}

// Incomplete means a property with a type but neither a read nor a write part. One without a type,
// which only redeclares an inherited property, doesn't count.
bool TPropertySymbolNode::GetIncomplete(TBaseSymbol* Symbol)
{
    auto* p = dynamic_cast<TPropertySymbol*>(Symbol);
    return p && !p->TypeName.isEmpty() && !p->HasRead && !p->HasWrite;
}

QString TPropertySymbolNode::GetString()
{
    if (!FPropertySymbol) return {};
    QString s = FPropertySymbol->Name;
    if (OptionCache().DeclarationSyntax() && !FPropertySymbol->TypeName.isEmpty())
        s += QStringLiteral(": ") + FPropertySymbol->TypeName;
    return s;
}

void TPropertySymbolNode::NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange)
{
    auto* fresh = dynamic_cast<TPropertySymbol*>(Symbol);
    if (FPropertySymbol && fresh && RecordChange) {
        const QString before = GetString();
        const bool wasIncomplete = GetIncomplete(FPropertySymbol);
        TPropertySymbol* old = FPropertySymbol;
        // GetString reads FPropertySymbol, so the new symbol is put in for a moment to compare the
        // two texts. The old one is put back before the change is reported, so the receiver still
        // finds the node in its earlier state.
        FPropertySymbol = fresh;
        const bool changed = before != GetString() || wasIncomplete != GetIncomplete(fresh);
        FPropertySymbol = old;
        if (changed) RecordChange(this, nckChanged);
    }
    FPropertySymbol = fresh;
    Parsernodes::TClassSymbolNode::NewSymbol(Symbol, RecordChange);
}

void TPropertySymbolNode::RemapSymbols(const TSymbolMap& Map)
{
    // The base class comes first because the next line reads the FSymbol it has remapped.
    Parsernodes::TClassSymbolNode::RemapSymbols(Map);
    FPropertySymbol = dynamic_cast<TPropertySymbol*>(FSymbol);
}

void TPropertySymbolNode::DoRename(const QString& NewText, const IPtr<IInterface>& Updater)
{
    if (FPropertySymbol) ppnUpdater(Updater)->RenameProperty(GetClassName(), FPropertySymbol->Name, NewText);
}

void TPropertySymbolNode::GetPosition(int& Start, int& End)
{
    Start = End = FPropertySymbol ? int(FPropertySymbol->Offset) : 0;
}

IPtr<IGraphLocation> TPropertySymbolNode::NewNode() { return ppnNewUnder(ParentNode()); }

TUnitSymbolNode::TUnitSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol)
    : TPascalSubListNode(Parent, Order, Symbol), FUnitSymbol(dynamic_cast<TUnitSymbol*>(Symbol)),
      FOptionsSeen(OptionCache().Generation())
{
    SetGrouping(OptionCache().Grouping() == 0);
}

// The delegated constructor does the whole setup; the model is stored last and is used only by
// GetModel.
TUnitSymbolNode::TUnitSymbolNode(TNode* Parent, int Order, TBaseSymbol* Symbol, TUnitInfoModel* Model)
    : TUnitSymbolNode(Parent, Order, Symbol)
{
    FModel = Model;
}

void TUnitSymbolNode::GenerateChildren()
{
    FOptionsSeen = OptionCache().Generation();
    TPascalSubListNode::GenerateChildren();
}

void TUnitSymbolNode::NewSymbol(TBaseSymbol* Symbol, const TRecordChange& RecordChange)
{
    auto* fresh = dynamic_cast<TUnitSymbol*>(Symbol);
    // The symbols of the unit shown, moved by an edit that left them as
    // they were: the tree is pointed at them as it stands.
    if (fresh && FUnitSymbol && FOptionsSeen == OptionCache().Generation() && !ppnHoldsPlaceholder(this)) {
        // The very same symbol under the same options, with no placeholder in the tree: nothing
        // can have changed.
        if (fresh == FUnitSymbol) return;
        // The origin is matched by serial number, not by address. The map leads from the old
        // symbols to the new ones, so it fits only if this node still shows exactly the parse the
        // new one was moved from.
        if (fresh->MovedFrom == FUnitSymbol->Serial && fresh->MovedMap) {
            RemapSymbols(*fresh->MovedMap);
            // Both pointers are set directly, so they are right whether or not the map has an
            // entry for the unit itself.
            FUnitSymbol = fresh;
            FSymbol = fresh;
            ++FMovedRefreshes;
            return;
        }
        // Only some types were read anew: the tree is pointed at the symbols
        // taken over first, so that the refresh below finds every class and
        // interface the edit did not reach as it stands and compares,
        // generates and reports only what the edit reached.
        if (fresh->PartlyFrom == FUnitSymbol->Serial && fresh->MovedMap) {
            RemapSymbols(*fresh->MovedMap);
            // Types that answer one for one (same names, same places): the
            // unit's own tables show the same members in the same order, so
            // only the nodes of those types are handed their new symbols.
            if (fresh->Replaced) {
                // Each affected node decides in its own NewSymbol how much to refresh. The tables
                // of the unit are not generated again.
                for (const auto& [old, now] : fresh->ReplacedTypes) ppnHandOn(this, old, now, RecordChange);
                FUnitSymbol = fresh;
                FSymbol = fresh;
                return;
            }
        }
    }
    FOptionsSeen = OptionCache().Generation();
    // Reported for the first symbol and for a new unit name, the only part of the unit that this
    // node's text shows. The old name is read, so this has to precede the assignment below.
    if (RecordChange && (!FUnitSymbol || (fresh && FUnitSymbol->Name != fresh->Name))) RecordChange(this, nckChanged);
    FUnitSymbol = fresh;
    TPascalSubListNode::NewSymbol(Symbol, RecordChange);
}

// Lists the contents of the unit by kind. The uses group is added only if at least one of the two
// clauses names a unit, but then both tables are added, even if one of them is empty.
std::shared_ptr<TTablesSymbol> TUnitSymbolNode::GenSubListTable(TBaseSymbol* Symbol)
{
    auto* u = dynamic_cast<TUnitSymbol*>(Symbol);
    if (!u) return nullptr;
    auto t = std::make_shared<TTablesSymbol>(u->Name);
    t->AddTable(sClasses, u->Classes, ppnFactory<TClassSymbolNode>());
    t->AddTable(sInterfaces, u->Interfaces, ppnFactory<TInterfaceSymbolNode>());
    t->AddTable(sProcedures, u->Procedures, ppnFactory<TPascalMethodSymbolNode>());
    t->AddTable(sTypes, u->Types, ppnFactory<TTypeSymbolNode>());
    t->AddTable(sVariables, u->Variables, ppnFactory<TPascalFieldSymbolNode>());
    if (!u->InterfaceUses.isEmpty() || !u->ImplementationUses.isEmpty()) {
        TTablesSymbol& uses = t->AddGroup(sUses);
        uses.AddTable(QStringLiteral("Interface"), u->InterfaceUses, ppnFactory<TUsesSymbolNode>());
        uses.AddTable(QStringLiteral("Implementation"), u->ImplementationUses, ppnFactory<TUsesSymbolNode>());
    }
    return t;
}

QString TUnitSymbolNode::GetString() { return FUnitSymbol ? sUnit + FUnitSymbol->Name : QString(); }

IPtr<IGraphModel> TUnitSymbolNode::GetModel()
{
    // The pointer is loaded once, so the test and the call see the same value even if another
    // thread changes it in between. A node made without a model gives an empty reference.
    TUnitInfoModel* const model = FModel.load();
    return model ? model->Acquire() : IPtr<IGraphModel>();
}

} // namespace PascalParserNodes
