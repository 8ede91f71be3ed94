// The ZUV design root as the host asks about it: flipping and tab order,
// the ZUV tree, creation order, alignment and scale.
#include "mdformdesigner/ZuvRootDesigner.h"

#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <algorithm>
#include <cmath>

namespace ZuvRootDesigner {

// ---- flipping, tab order -------------------------------------------------------------

void TZuvRootDesigner::FlipChildren(bool AllLevels)
{
    // AllLevels decides first: when it is true the selection is ignored and the whole container is
    // flipped. The container is also flipped when nothing is selected, and with neither a
    // selection nor a container nothing happens.
    const int count = SelectionCount();
    if (count > 0 && !AllLevels) {
        Modified();
        // The ZUV objects are gathered before the first flip, so the flipping loop does not depend
        // on the selection staying the same. Selected items that are not ZUV objects drop out
        // here.
        QList<TZuvObject*> selected;
        for (int i = 0; i < count; ++i)
            if (auto* object = dynamic_cast<TZuvObject*>(Selected(i))) selected << object;
        for (TZuvObject* object : selected) Zuv::FlipChildren(object, false);
        Modified();
    } else if (container_) {
        Modified();
        Zuv::FlipChildren(container_, true);
        Modified();
    }
}

// Climbs from the current parent to the nearest place that can hold a tab order. The container and
// the root component qualify without being asked whether they accept controls; a control in
// between must accept them.
TZuvObject* TZuvRootDesigner::TabParent()
{
    for (TZuvObject* p = CurrentParent(); p; p = p->Parent()) {
        if (p == container_ || p == GetRootComponent()) return p;
        if (auto* control = dynamic_cast<Zuv::TControl*>(p); control && control->AcceptsControls) return p;
    }
    return nullptr;
}

// Takes a snapshot that GetTabEntry then indexes, so this has to run first and again after the tab
// order changes. Without a tab parent, or one lacking the tab stop interface, the list is empty
// and the count is 0.
int TZuvRootDesigner::BuildTabList()
{
    tabList_.clear();
    IPtr<Zuv::ITabStopController> tabs = Supports<Zuv::ITabStopController>(TabParent());
    for (int i = 0; tabs && i < tabs->GetTabCount(); ++i) tabList_ << tabs->GetTab(i);
    return int(tabList_.size());
}

// An index outside the snapshot, or an entry that no longer yields a control, answers false and
// leaves the three output arguments untouched.
bool TZuvRootDesigner::GetTabEntry(int Index, QString& Name, QString& ClassName, TPersistent*& Object)
{
    Zuv::TControl* control = Index >= 0 && Index < tabList_.size() ? tabList_[Index].data() : nullptr;
    if (!control) return false;
    Name = control->Name();
    ClassName = ClassNameOf(control);
    Object = control;
    return true;
}

void TZuvRootDesigner::SetTabOrder(TPersistent* Control, int Order)
{
    auto* control = dynamic_cast<Zuv::TControl*>(Control);
    if (!control) return;
    control->SetTabOrder(Order);
    Modified();
}

// ---- the ZUV tree as the host asks it ------------------------------------------------

bool TZuvRootDesigner::IsZuvObject(TPersistent* Object) { return dynamic_cast<TZuvObject*>(Object) != nullptr; }

int TZuvRootDesigner::ChildrenCount(TPersistent* Object)
{
    auto* object = dynamic_cast<TZuvObject*>(Object);
    return object ? object->ChildrenCount() : 0;
}

TPersistent* TZuvRootDesigner::Child(TPersistent* Object, int Index)
{
    auto* object = dynamic_cast<TZuvObject*>(Object);
    return object && Index >= 0 && Index < object->ChildrenCount() ? object->Children(Index) : nullptr;
}

// A ZUV object answers its place in the tree, even when that is null; the owner is consulted only
// for components outside the ZUV classes.
TPersistent* TZuvRootDesigner::ParentOf(TPersistent* Object)
{
    if (auto* object = dynamic_cast<TZuvObject*>(Object)) return object->Parent();
    if (auto* component = dynamic_cast<TComponent*>(Object)) return component->Owner();
    return nullptr;
}

// Notes classes of plain QObjects only, since a TPersistent is turned away. The caller's list is
// added to, not cleared, so repeated calls build one list without duplicates.
void TZuvRootDesigner::CollectClasses(QStringList& Classes, QObject* Object)
{
    if (!Object || dynamic_cast<TPersistent*>(Object)) return;
    const QString name = QString::fromLatin1(Object->metaObject()->className());
    if (!Classes.contains(name)) Classes << name;
}

// Follows owners, not visual parents, up to the outermost component; the answer is true only if
// that one is a form with a designer attached.
bool TZuvRootDesigner::IsDesigningHook(TPersistent* Persistent)
{
    auto* component = dynamic_cast<TComponent*>(Persistent);
    while (component && component->Owner()) component = component->Owner();
    auto* form = dynamic_cast<Zuv::TCustomForm*>(component);
    return form && form->Designer();
}

// ---- creation order, alignment, scale ------------------------------------------------

int TZuvRootDesigner::GetCount()
{
    TComponent* root = GetRootComponent();
    return root ? root->ComponentCount() : 0;
}

QString TZuvRootDesigner::GetName(int Index)
{
    TComponent* root = GetRootComponent();
    TComponent* c = root && Index >= 0 ? root->Components(Index) : nullptr;
    return c ? c->Name() : QString();
}

QString TZuvRootDesigner::GetTypeName(int Index)
{
    TComponent* root = GetRootComponent();
    return ClassNameOf(root && Index >= 0 ? root->Components(Index) : nullptr);
}

// Answers just the components that are shown as icons: visual ones and those marked as having no
// icon come back as null, though they still count in GetCount and keep their index.
TComponent* TZuvRootDesigner::GetComponent(int Index)
{
    TComponent* root = GetRootComponent();
    TComponent* c = root && Index >= 0 ? root->Components(Index) : nullptr;
    if (!c || IsVisual(c) || isNoIcon(c)) return nullptr;
    return c;
}

void TZuvRootDesigner::SetComponentIndex(TComponent* Component, int Index)
{
    TComponent* root = GetRootComponent();
    if (!root || !Component || Component->Owner() != root) return;
    QList<TComponent*> order = root->ComponentList();
    order.removeOne(Component);
    // The index is clamped after the removal, so it means the final position. With A, B, C, D and
    // A moved to 9, three remain, 9 becomes 3 and the order is B, C, D, A.
    order.insert(std::clamp<qsizetype>(Index, 0, order.size()), Component);
    // Owned components keep the order they were (re)attached in.
    for (TComponent* c : order) {
        // Detaching first matters: setting the parent a component already has would not move it to
        // the end. Reattaching each one in turn leaves the root's list in the wanted order.
        c->setParent(nullptr);
        c->setParent(root);
    }
    Modified();
}

int TZuvRootDesigner::GetAlignableState(int Command)
{
    const int count = SelectionCount();
    if ((Command >= 1 && Command <= 8) || (Command >= 11 && Command <= 16))
        return count >= 2 && !ControlsLocked ? asEnabled : asDisabled;
    if (Command == 18) return AlignToGridOption ? asChecked : asEnabled;
    if (Command == 0 || Command >= 21) return asEnabled;
    // Reached by the commands not handled above, such as 9, 10 or 17: one selected object is
    // enough, but the root must not be among the selection.
    return count > 0 && !RootSelected() && !ControlsLocked ? asEnabled : asDisabled;
}

bool TZuvRootDesigner::CanAlign(int Command)
{
    if (Command < 1 || Command > 9) return true;
    return SelectionCount() >= 2 && !ControlsLocked;
}

void TZuvRootDesigner::Scale(int)
{
    if (GetRootComponent() && GetRootComponent() == container_) Modified();
}

// ---- the dark tile look, missing links ------------------------------------------------

QStringList TZuvRootDesigner::TileStyleFolders()
{
    return {QStringLiteral("$(KPXCOMMONDIR)/styles/"), QStringLiteral("$(KPX)/runtime/zuv/styles/"),
            QStringLiteral("$(KPX)/Redist/styles/Zuv/")};
}

void TZuvRootDesigner::ConvertToTileStyle()
{
    if (MessageDlg(sConvertToTileStyleConfirmation, mtConfirmation, mbOKCancel, 1678) != mrOk) return;
    auto* form = dynamic_cast<Zuv::TCustomForm*>(container_);
    TComponent* root = GetRootComponent();
    if (!form || !root) return;
    // The first folder that holds the file wins, so the order in TileStyleFolders is a priority.
    // If none has it, the form stays unchanged and no message appears.
    for (const QString& folder : TileStyleFolders()) {
        const QString file = ExpandRootMacro(folder + QStringLiteral("TilescapeUIDark.Style"));
        if (!QFileInfo(file).isFile()) continue;
        // The smart pointer frees the book should loading throw. Once the root is its parent the
        // root owns it, and release gives up the second claim while handing the form its
        // reference.
        std::unique_ptr<Zuv::TStyleBook> book(new Zuv::TStyleBook(nullptr));
        book->LoadFromFile(file);
        book->SetName(UniqueName(QStringLiteral("TStyleBook")));
        book->setParent(root);
        form->StyleBook = book.release();
        form->FullScreen = true;
        form->Left = 0;
        form->Top = 0;
        Modified();
        qCDebug(lcMdFormDesigner) << "tile style from" << file;
        return;
    }
}

int TZuvRootDesigner::LinksToMissingModule(const QString& Module, const QString& LinkedModule)
{
    switch (MessageDlg(Format(sLinksToMissingModule, {Module, LinkedModule}), mtError, mbYesNoCancel, 25030)) {
    case mrYes: return 0;
    case mrNo: return 1;
    // Cancel and any other way of leaving the dialog count as 2.
    default: return 2;
    }
}

} // namespace ZuvRootDesigner
