// The host's collection editor window: a modeless form that lists the items
// of one collection property of a component, with commands to add, delete
// and move them (as the property's options allow) on its tool bar and in
// its pop-up menu.  There is one window per component and property:
// asking again brings the open one forward.  The window closes when its
// component goes.
//
// A package's editor derives from it and adds its own controls and
// commands; it is made through ShowCollectionEditorClass:
//
//     TCollectionEditor* f = ShowCollectionEditorClass(designer, [] { return new TMyEditor; },
//                                                      producer, &producer->Columns(), "Columns", coAdd | coDelete | coMove);
//
// The items selected in the window are the Object Inspector's selection,
// as a designer's selection is; once none is selected, or the window
// goes, the inspector shows the component again (nothing when it is gone).
//
// While the state is locked (LockState/UnlockState) the window does not
// refill itself from the collection.  Each change the window makes tells the
// designer (Modified); the designer's ItemsModified notification then
// refreshes the list (when the designer sends none, the window calls
// ItemsModified itself).
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/ListEditors.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QAction;
class QKeyEvent;
class QListWidget;
class QMenu;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class TCollection;
class TComponent;
struct IOTAPropInspSelection;

class HOSTDESIGN_EXPORT TCollectionEditor : public QDialog {
public:
    TCollectionEditor();
    ~TCollectionEditor() override;

    IPtr<IDesigner> Designer() const { return designer_; }
    TComponent* Component() const { return component_; }
    TCollection* Collection() const { return collection_; }
    QString PropertyName() const { return propertyName_; }
    TColOptions ColOptions() const { return options_; }

    // The controls; object names as the fields.
    QVBoxLayout* MainLayout;
    QToolBar* ToolBar;
    QMenu* PopupMenu;
    QSplitter* Splitter1;
    QListWidget* ListView;
    QAction* AddCmd;
    QAction* DeleteCmd;
    QAction* MoveUpCmd;
    QAction* MoveDownCmd;

    void LockState() { ++locks_; }
    void UnlockState()
    {
        if (locks_ > 0) --locks_;
    }
    bool Locked() const { return locks_ > 0; }

    // The list made anew from the collection, the selection kept where the
    // items still are.
    void UpdateListbox();
    // The selected rows, ascending.  Rows the window selects are shown in
    // the inspector as a person's are.
    QList<int> GetSelection() const;
    void SetSelection(const QList<int>& rows);

    // Enables the commands for the selection and the options.
    virtual void SelectionUpdate();
    // The designer changed items: the list is refilled unless locked.
    virtual void ItemsModified(const IPtr<IDesigner>& designer);
    // The caption of an item: "<index> - <item class>".
    virtual QString ItemCaption(int index);
    // Whether the add command is offered: as the options say.
    virtual bool CanAdd(int index) const;
    // What the add command appends: a new item of the collection.
    virtual void AddItem();

    // Set up by ShowCollectionEditorClass before FormCreate.
    void Setup(const IPtr<IDesigner>& designer, TComponent* component, TCollection* collection,
               const QString& propertyName, TColOptions options);

protected:
    // After the host's own set-up (the fields above are set).
    virtual void FormCreate() {}
    // The window is shown.
    virtual void FormShow() {}
    // The window lost activation.
    virtual void FormDeactivate() {}
    // Keys the window does not take for itself: Insert adds, Delete
    // deletes the selection (as the options allow).
    virtual void CollectionKeyPress(QKeyEvent* key);
    // Tells the designer that the form changed (and refreshes when the
    // designer does not notify).
    void DesignerModified();

    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void addItem();
    void deleteItems();
    void moveItem(int by);
    void inspectSelection();
    void giveBackInspector();

    IPtr<IDesigner> designer_;
    QPointer<TComponent> component_;
    TCollection* collection_ = nullptr;
    QString propertyName_;
    TColOptions options_ = 0;
    int locks_ = 0;
    bool heard_ = false;
    kx::RegistrationHandle listener_;
    // What the window handed the inspector (while it still shows it).
    IPtr<IOTAPropInspSelection> inspected_;
    bool refilling_ = false;
    friend class TCollectionEditorListener;
};

// The open editor of the component's property, brought forward; otherwise
// a new one from `make`, set up, created and shown.  Answers the window.
// What set-up or creation raises passes on, the new window freed.
HOSTDESIGN_EXPORT TCollectionEditor* ShowCollectionEditorClass(const IPtr<IDesigner>& designer,
                                                               const std::function<TCollectionEditor*()>& make,
                                                               TComponent* component, TCollection* collection,
                                                               const QString& propertyName, TColOptions options);
// The open editor of the component's property; null when none.
HOSTDESIGN_EXPORT TCollectionEditor* FindCollectionEditor(TComponent* component, const QString& propertyName);

// A collection row whose ellipsis opens the host's collection editor
// window (above) on the collection, with the options of GetColOptions,
// for the component that has the row.
class HOSTDESIGN_EXPORT TCollectionWindowProperty : public TCollectionProperty {
public:
    using TCollectionProperty::TCollectionProperty;
    static const TPropertyEditorClassInfo Class;
    void Edit() override;
};
