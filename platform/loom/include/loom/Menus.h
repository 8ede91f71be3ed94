// Menus: a tree of menu items under a main menu or a popup menu.
//
// A menu item is a component (owned by the form or data module that made
// it) and also a node of a menu tree (its parent item holds it in order).
// Freeing an item takes it out of its menu and frees its sub-items.  An
// item bound to an action shows the action's caption, states and shortcut
// and executes the action when clicked.
#pragma once

#include "loom/Actions.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <map>

class TMenu;

class LOOM_EXPORT TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    ~TMenuItem() override;

    // Caption "-" makes the item a separator line.
    QString Caption() const;
    void SetCaption(const QString& v);
    bool Enabled() const;
    void SetEnabled(bool v);
    bool Visible() const;
    void SetVisible(bool v);
    bool Checked() const;
    void SetChecked(bool v);
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut v);
    int ImageIndex() const;
    void SetImageIndex(int v);
    QString Hint() const;
    void SetHint(const QString& v);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    bool IsLine() const { return Caption() == QStringLiteral("-"); }

    TAction* Action() const { return action_.data(); }
    void SetAction(TAction* action);

    TNotifyEvent OnClick;
    // Runs the bound action (after its update handler) or OnClick.
    void Click();
    // Run with the item just before its sub-items are shown, so that a
    // submenu can fill itself on every opening.
    std::function<void(TMenuItem*)> OnPopup;

    // The menu tree.
    TMenuItem* Parent() const { return parent_.data(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    int IndexOf(const TMenuItem* item) const;
    // Position under the parent; -1 without one.
    int MenuIndex() const;
    // Appends `item` (taken out of its present parent first).
    void Add(TMenuItem* item);
    // Inserts `item` at `index` (clamped to 0..Count).
    void Insert(int index, TMenuItem* item);
    // Takes `item` out of this item's list without freeing it.
    void Remove(TMenuItem* item);
    // Frees every sub-item.
    void Clear();
    // The direct sub-item with that caption ('&' ignored, case-insensitive).
    TMenuItem* Find(const QString& caption) const;
    // This item or an item below it by component name (case-insensitive),
    // depth first in menu order; null when none.
    TMenuItem* FindByName(const QString& name);
    // The menu whose tree holds this item; null for a detached item.
    TMenu* GetParentMenu() const;
    // Read from a stream: the enclosing menu or item takes this item.
    void SetParentComponent(TComponent* parent) override;

private:
    friend class TMenu;
    void changed(bool structural = false);
    void bindAction();
    void unbindAction();
    void detachItem(TMenuItem* item);

    QString caption_;
    QString hint_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    int helpContext_ = 0;
    QPointer<TAction> action_;
    int actionCookie_ = 0;
    QPointer<TMenuItem> parent_;
    QList<TMenuItem*> items_;
    TMenu* menu_ = nullptr; // set on a menu's root item only
};

class LOOM_EXPORT TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner = nullptr);
    ~TMenu() override;
    // The invisible root item whose sub-items are the menu's entries.
    TMenuItem* Items() const { return items_; }
    // A menu item anywhere in the tree by component name; null when none.
    TMenuItem* FindItem(const QString& name) const;

    // Called after an item of the tree was added or removed (structural
    // true) or after an item's caption or states changed (false).
    int AddChangeHandler(std::function<void(bool structural)> handler);
    void RemoveChangeHandler(int cookie);
    void Changed(bool structural);

private:
    TMenuItem* items_;
    std::map<int, std::function<void(bool)>> changeHandlers_;
    int lastCookie_ = 0;
};

class LOOM_EXPORT TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
};

class LOOM_EXPORT TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
};

// A list of images that menu items and actions refer to by index.
class LOOM_EXPORT TImageList : public TComponent {
public:
    using TComponent::TComponent;
    // The size of the list's cells (pictures added keep their own size).
    int Width = 16;
    int Height = 16;
    int Count() const { return static_cast<int>(images_.size()); }
    // Answers the new image's index.
    int Add(const QIcon& icon);
    QIcon Image(int index) const;
    // A bitmap whose pixels equal to `transparent` (alpha included) become
    // transparent; answers the new image's index.
    int AddMasked(const QImage& bitmap, QRgb transparent);
    // Replaces an image (nothing when the index is out of range).
    void Replace(int index, const QIcon& icon);
    void ReplaceMasked(int index, const QImage& bitmap, QRgb transparent);
    // An image as a picture at its own size (null when out of range).
    QImage Picture(int index) const;
    // Appends all images of `other`; answers the index of the first one.
    int AddImages(const TImageList* other);
    void Clear() { images_.clear(); }

private:
    QList<QIcon> images_;
};
