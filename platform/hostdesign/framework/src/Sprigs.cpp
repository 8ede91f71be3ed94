/*
 * Builds and keeps the tree of nodes that mirrors the components under a design root.
 * CreateRootSprig picks a node class for the root and calls FigureChildren, which asks components
 * for their children, adds missing nodes through NodeFor and moves those found under another
 * parent. The root then takes in owned components not reached that way and lets PlaceSprigs move
 * nodes to the parents they choose. A parent owns its children, so a node changes place by Extract
 * followed by Add. Living roots stand in one shared list, and holders of trees register a function
 * for ReleaseSprigTrees to call.
 */
#include "hostdesign/Sprigs.h"

#include "loom/Component.h"

#include <QMap>

#include <algorithm>

namespace {

QList<TRootSprig*>& rootSprigs()
{
    static QList<TRootSprig*> list;
    return list;
}

// Lives as long as the process: a handle may let go of its holder at exit.
QMap<int, std::function<void()>>& treeHolders()
{
    static auto* holders = new QMap<int, std::function<void()>>;
    return *holders;
}

// Appends the nodes below the given one, each ahead of its own descendants; the starting node is
// left out.
void collectSprigs(TSprig& node, std::vector<TSprig*>& out)
{
    for (int i = 0; i < node.Count(); ++i) {
        out.push_back(node.Items(i));
        collectSprigs(*node.Items(i), out);
    }
}

// Deep trees are cut off rather than overflowing the stack.
constexpr int kMaxDepth = 1000;

} // namespace

// The second value is the Parent link that CreateSprig climbs, the third the factory it calls.
const TDesignRecordClassInfo TSprig::Class{QStringLiteral("TSprig"), nullptr,
                                           [](TPersistent* item) { return new TSprig(item); }};
const TDesignRecordClassInfo TComponentSprig::Class{QStringLiteral("TComponentSprig"), &TSprig::Class,
                                                    [](TPersistent* item) { return new TComponentSprig(item); }};
const TDesignRecordClassInfo TRootSprig::Class{QStringLiteral("TRootSprig"), &TSprig::Class,
                                               [](TPersistent* item) { return new TRootSprig(item); }};

TSprig::TSprig(TPersistent* item) : item_(item), component_(dynamic_cast<TComponent*>(item)) {}

TSprig::~TSprig() = default;

TComponent* TSprig::Component() const { return static_cast<TComponent*>(component_.data()); }

TRootSprig* TSprig::Root() const
{
    // The search starts at the node itself, so a root answers with itself. A branch that hangs
    // under no root gives null.
    for (const TSprig* s = this; s; s = s->parent_)
        if (auto* r = dynamic_cast<const TRootSprig*>(s)) return const_cast<TRootSprig*>(r);
    return nullptr;
}

TSprig* TSprig::Add(std::unique_ptr<TSprig> child)
{
    if (!child || child.get() == this) return nullptr;
    TSprig* c = child.get();
    children_.push_back(std::move(child));
    c->parent_ = this;
    // An owner set beforehand, as NodeFor does, is kept. Otherwise the owner becomes the root of
    // the tree joined, or null while this node is under no root.
    if (!c->owner_) c->owner_ = Root();
    return c;
}

// Hands the child over with its whole branch, or null if it is not a direct child. A caller that
// drops the result destroys the branch.
std::unique_ptr<TSprig> TSprig::Extract(TSprig* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<TSprig> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

TSprig* TSprig::Find(const TPersistent* item) const
{
    if (!item) return nullptr;
    if (item_ == item) return const_cast<TSprig*>(this);
    for (const auto& c : children_)
        if (TSprig* s = c->Find(item)) return s;
    return nullptr;
}

bool TSprig::Contains(const TSprig* node) const
{
    // Climbs from the node to the top, so a node contains itself and a null node is contained
    // nowhere.
    for (const TSprig* s = node; s; s = s->parent_)
        if (s == this) return true;
    return false;
}

QString TSprig::Caption() const
{
    TPersistentClass cls = item_ ? ClassOf(*item_) : nullptr;
    const QString className = cls ? QString::fromUtf8(cls->ClassName) : QString();
    // A component named Button1 of class TButton reads "Button1: TButton". Without a name only the
    // class name is left, and without an item the text is empty.
    if (TComponent* c = Component(); c && !c->Name().isEmpty())
        return className.isEmpty() ? c->Name() : c->Name() + QStringLiteral(": ") + className;
    return className;
}

bool TSprig::DragOver(TSprig*) { return false; }

bool TSprig::DragOverTo(TSprig*) { return false; }

bool TSprig::DragDrop(TSprig*) { return false; }

bool TSprig::PaletteOver(TSprigClass, TPersistentClass) { return false; }

TSprig* TSprig::ChooseParent(TRootSprig&) { return nullptr; }

TSprig* TSprig::NodeFor(TPersistent* item, TSprig* owner)
{
    TRootSprig* root = Root();
    // An item that already has a node anywhere in this tree gets that node back, where it stands
    // and with its old owner.
    if (root)
        if (TSprig* s = root->Find(item)) return s;
    TPersistentClass cls = item ? ClassOf(*item) : nullptr;
    std::unique_ptr<TSprig> node = CreateSprig(FindBestSprigClass(cls), item);
    if (!node) node = std::make_unique<TComponentSprig>(item);
    // Set before Add, which fills in an owner only where there is none.
    node->owner_ = owner;
    return Add(std::move(node));
}

void TSprig::FigureChildren()
{
    TComponent* component = Component();
    TRootSprig* root = Root();
    if (!component || !root || !root->Component()) return;
    int depth = 0;
    // The count includes this node and the root: a node with 1000 nodes on its path is still
    // expanded, one with 1001 is not.
    for (const TSprig* s = this; s; s = s->parent_) ++depth;
    if (depth > kMaxDepth) return;
    QList<TComponent*> children;
    // The children are collected first, so the tree is not changed while GetChildren is still
    // running.
    component->GetChildren([&children](TComponent* child) { children << child; }, root->Component());
    for (TComponent* child : children) {
        if (!child || child == root->Component()) continue;
        TSprig* node = root->Find(child);
        if (node && node->Contains(this)) continue; // a cycle would lose the branch
        if (node && node->parent_ != this) {
            // There is a parent here: the only node Find can return without one is the root, which
            // contains this node and was skipped above.
            TSprig* from = node->parent_;
            node = Add(from->Extract(node));
        } else if (!node) {
            node = NodeFor(child, root);
        }
        // Runs for nodes that were already in place too, so a repeated call picks up components
        // added deeper down.
        node->FigureChildren();
    }
}

TRootSprig::TRootSprig(TPersistent* item) : TSprig(item) { rootSprigs().append(this); }

TRootSprig::~TRootSprig() { rootSprigs().removeOne(this); }

bool TRootSprig::AcceptsClass(TPersistentClass) { return true; }

void TRootSprig::FigureChildren()
{
    TSprig::FigureChildren();
    TComponent* root = Component();
    if (!root) return;
    // Owned components that no GetChildren call reported go directly under the root. The test
    // comes first because an earlier pass of this loop may have brought the component in.
    for (TComponent* owned : root->ComponentList())
        if (!Find(owned)) NodeFor(owned, this)->FigureChildren();
    // Comes last, so that a node can choose a parent from the complete tree.
    PlaceSprigs(*this);
}

// Destroys the branches under the root and builds them again, so pointers to the old child nodes
// must not be kept across this call. The root node itself stays.
void TRootSprig::Refresh()
{
    while (Count() > 0) (void)Extract(Items(Count() - 1));
    FigureChildren();
}

TSprigClass FindBestSprigClass(TPersistentClass cls, TSprigClass defaultClass)
{
    TSprigClass found = cls ? GetSprigType(cls) : nullptr;
    return found ? found : defaultClass;
}

TSprigClass FindBestRootSprigClass(TPersistentClass cls, TSprigClass defaultClass)
{
    TSprigClass found = cls ? GetRootSprigType(cls) : nullptr;
    return found ? found : defaultClass;
}

std::unique_ptr<TSprig> CreateSprig(TSprigClass sprigClass, TPersistent* item)
{
    // The nearest class in the Parent chain that has a factory makes the node; null means that
    // none has one.
    for (TSprigClass r = sprigClass; r; r = r->Parent)
        if (r->CreateSprig) return std::unique_ptr<TSprig>(r->CreateSprig(item));
    return nullptr;
}

std::unique_ptr<TRootSprig> CreateRootSprig(TComponent* root)
{
    if (!root) return nullptr;
    std::unique_ptr<TSprig> made = CreateSprig(FindBestRootSprigClass(ClassOf(*root)), root);
    std::unique_ptr<TRootSprig> out(dynamic_cast<TRootSprig*>(made.get()));
    // Ownership passes to out only if the factory made a root node. Otherwise made keeps and later
    // destroys its node, and a plain TRootSprig stands in.
    if (out) (void)made.release();
    else out = std::make_unique<TRootSprig>(root);
    out->FigureChildren();
    return out;
}

QList<TRootSprig*> RootSprigList() { return rootSprigs(); }

TRootSprig* FindRootSprig(const TPersistent* root)
{
    for (TRootSprig* r : rootSprigs())
        if (r->Item() == root) return r;
    return nullptr;
}

const TDesignRecordClassInfo TPersistentSprig::Class{QStringLiteral("TPersistentSprig"), &TSprig::Class,
                                                     [](TPersistent* i) { return new TPersistentSprig(i); }};

int TPersistentSprig::ItemIndex() const
{
    if (!Parent()) return -1;
    for (int i = 0; i < Parent()->Count(); ++i)
        if (Parent()->Items(i) == this) return i;
    return -1;
}

void TPersistentSprig::ClearUnneededSprigs()
{
    // Runs backwards because taking out a child shifts those behind it. The dropped result of
    // Extract destroys the child with its branch.
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* p = dynamic_cast<TPersistentSprig*>(Items(i)); p && p->Invalid()) (void)Extract(p);
}

TPersistentSprig* FindSprigByUniqueName(const TSprig* under, const QString& uniqueName)
{
    if (!under) return nullptr;
    for (int i = 0; i < under->Count(); ++i) {
        TSprig* child = under->Items(i);
        // An invalid node is passed over as a match, but its children are still searched below.
        if (auto* p = dynamic_cast<TPersistentSprig*>(child); p && !p->Invalid() && p->UniqueName() == uniqueName)
            return p;
        if (TPersistentSprig* deeper = FindSprigByUniqueName(child, uniqueName)) return deeper;
    }
    return nullptr;
}

int PlaceSprigs(TRootSprig& root)
{
    // The list is taken before anything moves. The pointers stay good because a move hands over
    // the node's ownership without destroying it.
    std::vector<TSprig*> nodes;
    collectSprigs(root, nodes);
    int moved = 0;
    for (TSprig* node : nodes) {
        TSprig* parent = node->ChooseParent(root);
        TSprig* from = node->Parent();
        // A node stays put if it names no parent, is already there, would land inside its own
        // branch or would leave this tree.
        if (!parent || !from || parent == from || node->Contains(parent) || !root.Contains(parent)) continue;
        parent->Add(from->Extract(node));
        ++moved;
    }
    return moved;
}

void ReleaseSprigTrees()
{
    // Works on a copy, because a release function may let go of its own handle and so remove its
    // entry from the map. Entries that stay are called again next time.
    const auto holders = treeHolders().values();
    for (const auto& release : holders)
        if (release) release();
}

namespace kx {
RegistrationHandle addSprigTreeHolder(std::function<void()> release)
{
    static int last = 0;
    const int id = ++last;
    treeHolders().insert(id, std::move(release));
    return RegistrationHandle([id] { treeHolders().remove(id); });
}
} // namespace kx
