// The items designer (caption "Items Designer"): the items of one ZUV item
// container as a tree, the classes the container accepts, and buttons that
// add items and child items, delete them and move them.  Every change goes
// through the form designer, so the items are ordinary designed
// components.  One window at a time (DesignItemsForm); closing it frees
// it, and it closes when its container goes or any form designer closes.
#pragma once

#include "mdcontroleditors/Export.h"

#include "mdformdesigner/ZuvDesignWindows.h"
#include "zuv/Catalog.h"

#include <QList>
#include <QPointer>

#include <memory>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

struct TItemClassDesc {
    TPersistentClass ItemClass = nullptr;
    bool CanContainSimilarItem = false;
    bool ShowOnlyInMenu = false;
    static TItemClassDesc Create(TPersistentClass itemClass, bool canContainSimilarItem = false,
                                 bool showOnlyInMenu = false)
    {
        return {itemClass, canContainSimilarItem, showOnlyInMenu};
    }
};

class MDCONTROLEDITORS_EXPORT TDesignItemsForm : public TZuvDesignWindow {
public:
    explicit TDesignItemsForm(TComponent* owner = nullptr);
    ~TDesignItemsForm() override;

    void SetItemClasses(TZuvObject* container, const QList<TItemClassDesc>& descriptions);
    bool AcceptsChildItem(TZuvObject* item) const;
    void UpdateTree();
    void UpdateStates();
    void RealignItems();
    // The designed item a tree row stands for.
    static TZuvObject* ItemOf(QTreeWidgetItem* node);
    QTreeWidgetItem* NodeOf(TZuvObject* item) const;
    // The class names the class list offers.
    QStringList OfferedClasses() const;

    void btnAddClick();
    void btnAddChildClick();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();
    // A drag of `source` onto `dest` (null: below the last row); answers
    // whether the drag is allowed.
    bool ItemsTreeDragChange(QTreeWidgetItem* source, QTreeWidgetItem* dest);

    // The container was freed: the window closes.
    void FreeNotification(TZuvObject* object);
    void ItemDeleted(const IPtr<IDesigner>& designer, TPersistent* item) override;
    void ItemsModified(const IPtr<IDesigner>& designer) override;
    void DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant) override;
    // Closes and frees the window (the close handler).
    void CloseForm();

    QTreeWidget* ItemsTree = nullptr;
    QComboBox* ItemsClasses = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddChild = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    void fill(QTreeWidgetItem* parentNode, TZuvObject* parent);
    void addItem(bool asChild);
    void selectInDesigner();
    bool moveOne(QTreeWidgetItem* node, int delta);
    bool shown(TZuvObject* item) const;
    struct Watcher;
    std::unique_ptr<Watcher> watcher_;
    QList<TItemClassDesc> FItemsDescription;
    // Every class the container accepts, those offered only in the context
    // menu too: the tree shows items of all of them.
    QList<TItemClassDesc> FShownClasses;
    QPointer<TZuvObject> FContainer;
    bool updating_ = false;
};

// The one items designer, while it is open.
MDCONTROLEDITORS_EXPORT extern TDesignItemsForm* DesignItemsForm;
// The text a tree row shows for an item: its Text, else its name, else
// "<Unnamed>".
MDCONTROLEDITORS_EXPORT QString ItemCaption(TZuvObject* item);

namespace ZuvDesignItems {
MDCONTROLEDITORS_EXPORT void finalization();
}
