// The Object Inspector: the services packages hand a selection to (they
// record each selection they are given), a headless model of the rows of a
// selection over IProperty (rows, sub-rows, values, value lists, setting
// and editing values), and the inspector's widget over TInspListBox.
//
//     IPtr<IOTAPropInspServices> insp = kx::PropInspServices();  // also Supports<> of KestrixIDEServices()
//     insp->SelectObjects(designer, selections);                  // the designer's components
//     TInspectorRows rows;
//     rows.SetSelection(insp->GetSelection());
//     rows.SetValue(rows.Find("Caption"), "Volume");              // the editor's error reaches the caller
#pragma once

#include "hostdesign/PropertyEditors.h"

#include "hostcore/Events.h"
#include "hostcore/Registrations.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class TInspListBox;

// What the inspector shows: a list of properties.
struct IPropListBoxSelection : IInterface {
    KX_INTERFACE(IPropListBoxSelection, IInterface, "{5E9D1C4B-3A27-4F81-9B6E-2C8D7A1F0E93}");
    virtual int GetCount() = 0;
    virtual IPtr<IProperty> GetItem(int index) = 0;
};

// A selection handed to the inspector services.
struct IOTAPropInspSelection : IPropListBoxSelection {
    KX_INTERFACE(IOTAPropInspSelection, IPropListBoxSelection, "{8F2B6D3E-1C4A-4E57-A9D0-3B7E5F6C2A14}");
};

// The rows of a designer's selection: GetComponentProperties, then the
// property filters of the selection editors.
class HOSTDESIGN_EXPORT TComponentPropInspSelection : public TInterfacedObject, public IOTAPropInspSelection {
public:
    KX_INTERFACES(IOTAPropInspSelection)
    TComponentPropInspSelection(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& objects);
    int GetCount() override { return int(rows_.size()); }
    IPtr<IProperty> GetItem(int index) override;
    const IPtr<IDesigner>& Designer() const { return designer_; }
    const IPtr<IDesignerSelections>& Objects() const { return objects_; }

private:
    IPtr<IDesigner> designer_;
    IPtr<IDesignerSelections> objects_;
    TPropertyList rows_;
};

// One selection as the services were given it.
struct TPropInspRecord {
    IPtr<IOTAPropInspSelection> Selection; // null: the inspector was cleared
    IPtr<IDesigner> Designer;              // set by SelectObjects
    IPtr<IDesignerSelections> Objects;     // set by SelectObjects
};

struct IOTAPropInspServices : IInterface {
    KX_INTERFACE(IOTAPropInspServices, IInterface, "{B6D3E9A1-4C2F-4A85-8E7B-0D1C9F3A5E26}");
    // The inspector's current selection (null clears it).
    virtual void SetSelection(const IPtr<IOTAPropInspSelection>& selection) = 0;
    virtual IPtr<IOTAPropInspSelection> GetSelection() = 0;
    // A designer's objects: their rows become the selection.
    virtual void SelectObjects(const IPtr<IDesigner>& designer, const IPtr<IDesignerSelections>& objects) = 0;
    // Every selection given, oldest first.
    virtual QList<TPropInspRecord> History() = 0;
    virtual void ClearHistory() = 0;
    // Sent after each change of the selection.
    virtual TMulticastEvent<>& SelectionChanged() = 0;
};

// Persistent objects no designer owns (a data explorer's node objects):
// their published properties become the inspector's selection, with no
// designer behind them.  Null entries are skipped; an empty list clears
// nothing.  The host's inspector services answer it.
struct IOTAInspectorSelectionService : IInterface {
    KX_INTERFACE(IOTAInspectorSelectionService, IInterface, "{5891E776-BAFA-4EA5-AEE6-E32F210B5326}");
    virtual void SelectPersistents(const QList<TPersistent*>& objects) = 0;
};

namespace kx {
// The host's inspector services.
HOSTDESIGN_EXPORT IPtr<IOTAPropInspServices> PropInspServices();
// The inspector follows the designers (the host installs it once): the
// selection a designer tells of becomes the inspector's selection (an
// empty one only while the inspector shows that designer's); a component
// deleted from the shown selection leaves it; a designer that closes or
// goes dormant takes its selection out of the inspector.  The handle takes
// the following away.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installInspectorFollowsDesigners();
} // namespace kx

// The rows of a selection, headless: the selection's properties at level
// 0, the sub-rows of an expanded row below it, one level deeper.
class HOSTDESIGN_EXPORT TInspectorRows {
public:
    struct Row {
        IPtr<IProperty> Property;
        int Level = 0;
        bool Expanded = false;
        QString Path; // "Font.Size"
    };

    void SetSelection(const IPtr<IPropListBoxSelection>& selection);
    // Reads the properties again (after the selection's objects changed).
    void Rebuild();
    int Count() const { return int(rows_.size()); }
    const Row& At(int index) const { return rows_.at(index); }
    // The row of a path ("Lines", "Font.Size"); -1 when not shown.
    int Find(const QString& path) const;

    QString Name(int index) const;
    QString Value(int index) const;
    QStringList Values(int index) const;
    TPropertyAttributes Attributes(int index) const;
    bool Expandable(int index) const;
    // Shows or hides the row's sub-rows.
    void Expand(int index);
    void Collapse(int index);
    // Sets the value; the editor's error reaches the caller.  Rows with
    // paAutoUpdate or volatile sub-rows are read again.
    void SetValue(int index, const QString& value);
    // The row's editor's Edit (a dialog, or the next value of a list).
    void Edit(int index);

    // The row's name and value cells drawn into an image of the size, as
    // the inspector paints them: the editor's own drawing when it has
    // ICustomPropertyDrawing, else the text.
    QImage DrawName(int index, const QSize& size, bool selected = false) const;
    QImage DrawValue(int index, const QSize& size, bool selected = false) const;
    // The drop-down of a row with a value list: one entry per value, sized
    // and drawn by the editor's ICustomPropertyListDrawing when it has one
    // (at least `width` wide); empty for other rows.
    struct DropDownEntry {
        QString Value;
        QSize Size;
        QImage Image;
    };
    std::vector<DropDownEntry> DropDown(int index, int width) const;
    // A person picked an entry of the row's drop-down: its value is set.
    void PickDropDown(int index, int entry);

private:
    void insertSubRows(int index);

    IPtr<IPropListBoxSelection> selection_;
    std::vector<Row> rows_;
};

// The inspector's window: the rows of the services' selection in a
// TInspListBox, an edit line for the selected row's value and a line for
// the editors' errors.  Double-click expands a row with sub-rows and edits
// any other; the ellipsis button edits.  Rows are painted through their
// editors' drawing; a row with a value list has a drop-down button that
// opens the list (drawn by the editor's list drawing) below the row, and a
// click on an entry sets the value.
class HOSTDESIGN_EXPORT TObjectInspector : public QWidget {
public:
    explicit TObjectInspector(QWidget* parent = nullptr);
    ~TObjectInspector() override;
    TInspectorRows& Rows() { return rows_; }
    TInspListBox* List() const { return list_; }
    QLineEdit* ValueEdit() const { return edit_; }
    QString ErrorText() const;
    // Shows the services' current selection.
    void Refresh();
    // Sets the selected row's value from the edit line.
    void CommitValue();
    // The row's drop-down (what its button opens); false when it has none.
    bool OpenDropDown(int row);
    // The open drop-down's control; null when none is open.
    QWidget* DropDownControl() const;
    // The inspector as the host of drop-downs.
    IPtr<IPropertyHost> PropertyHost() const { return host_; }

private:
    friend class TInspectorPropertyHost;
    void fill();
    void rowSelected(int row);

    TInspectorRows rows_;
    TInspListBox* list_;
    QLineEdit* edit_;
    QLabel* error_;
    IPtr<IPropertyHost> host_;
    int cookie_ = 0;
};
