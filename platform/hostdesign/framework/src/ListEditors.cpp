/*
 * Lets the user edit string lists and collections that are properties of a component. Key and
 * value lists are read as lines through the "Strings" property the object defines for streaming,
 * edited in a table, and written back only when the dialog ends with OK. Collections are edited
 * live: the collection dialog works through a set of callbacks, and each change reaches the
 * collection at once and is reported to the designer. Each property editor finds its object
 * through the first selected component and does nothing when there is none.
 */
#include "hostdesign/ListEditors.h"

#include "loom/Classes.h"
#include "loom/Dialogs.h"
#include "rtl/Filer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Catches the reader and writer an object defines for "Strings".
class TStringsFiler : public TFiler {
public:
    // Nothing is read or written at this point. The two procedures are only kept, so that
    // ReadStringsLines and WriteStringsLines can run them later; properties of other names are
    // ignored.
    void DefineProperty(const QByteArray& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override
    {
        if (name != "Strings") return;
        found = true;
        read = readData;
        write = writeData;
        this->hasData = hasData;
    }
    bool found = false;
    bool hasData = false;
    TReaderProc read;
    TWriterProc write;
};

TStringsFiler definedStrings(TPersistent& strings)
{
    TStringsFiler filer;
    strings.DefineProperties(filer);
    // An object that defines no "Strings" property has no lines to offer, and the caller gets an
    // exception instead of an empty list.
    if (!filer.found) throw EPropertyError(QStringLiteral("The list cannot be edited"));
    return filer;
}

bool isPasswordKey(const QString& key) { return key.contains(QLatin1String("password"), Qt::CaseInsensitive); }

QString keyOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    // Only the first equals sign separates: "a=b=c" has the key "a". A line without one is a key
    // as a whole.
    return eq < 0 ? line : line.left(eq);
}

} // namespace

QStringList ReadStringsLines(TPersistent& strings)
{
    TStringsFiler filer = definedStrings(strings);
    // An object that reports no data to store counts as an empty list.
    if (!filer.hasData || !filer.write) return {};
    TWriter writer;
    // The object streams its lines into a memory writer and the reader takes them apart again.
    // That way the lines are reached through streaming alone, without knowing the object's class.
    filer.write(writer);
    TReader reader(writer.Data());
    QStringList lines;
    reader.ReadListBegin();
    while (!reader.EndOfList()) lines << reader.ReadString();
    reader.ReadListEnd();
    return lines;
}

void WriteStringsLines(TPersistent& strings, const QStringList& lines)
{
    TStringsFiler filer = definedStrings(strings);
    if (!filer.read) return;
    // The reverse path: the lines are written in the list form that ReadStringsLines expects, and
    // the object's own reader procedure loads them.
    TWriter writer;
    writer.WriteListBegin();
    for (const QString& line : lines) writer.WriteString(line);
    writer.WriteListEnd();
    TReader reader(writer.Data());
    filer.read(reader);
}

// Stands in the table for a password that is not shown. Lines compares against the same constant
// to recognise a value left untouched.
const QString TValueListEditDlg::Mask = QStringLiteral("*****");

// The lines are kept in original_ as well as in the table, because the table holds only the mask
// for passwords.
TValueListEditDlg::TValueListEditDlg(const QStringList& lines) : original_(lines)
{
    setObjectName(QStringLiteral("ValueListEditDlg"));
    setWindowTitle(QStringLiteral("Value List Editor"));
    auto* layout = new QVBoxLayout(this);
    ValueTable = new QTableWidget(int(lines.size()), 2, this);
    ValueTable->setObjectName(QStringLiteral("ValueTable"));
    ValueTable->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    ValueTable->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < lines.size(); ++row) {
        const QString& line = lines[row];
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        // "Path=a=b" is split into "Path" and "a=b"; a line without an equals sign gets an empty
        // value.
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        ValueTable->setItem(row, 0, new QTableWidgetItem(key));
        // An empty password is shown as empty, so the user can see that none is set.
        ValueTable->setItem(row, 1, new QTableWidgetItem(isPasswordKey(key) && !value.isEmpty() ? Mask : value));
    }
    layout->addWidget(ValueTable);
    auto* buttons = new QHBoxLayout;
    auto make = [this, buttons](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default in Qt, and Enter typed while editing could
        // press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    InsertButton = make(QStringLiteral("&Insert"), "InsertButton");
    DeleteButton = make(QStringLiteral("&Delete"), "DeleteButton");
    buttons->addStretch();
    OkButton = make(QStringLiteral("OK"), "OkButton");
    CancelButton = make(QStringLiteral("Cancel"), "CancelButton");
    layout->addLayout(buttons);
    connect(InsertButton, &QPushButton::clicked, this, [this] {
        // The new row goes below the current one, or to the end when no row is current: with row 2
        // current it becomes row 3.
        const int row = ValueTable->currentRow() < 0 ? ValueTable->rowCount() : ValueTable->currentRow() + 1;
        ValueTable->insertRow(row);
        ValueTable->setItem(row, 0, new QTableWidgetItem);
        ValueTable->setItem(row, 1, new QTableWidgetItem);
        ValueTable->setCurrentCell(row, 0);
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        if (ValueTable->currentRow() >= 0) ValueTable->removeRow(ValueTable->currentRow());
    });
    connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TValueListEditDlg::~TValueListEditDlg() = default;

QStringList TValueListEditDlg::Lines() const
{
    QStringList lines;
    for (int row = 0; row < ValueTable->rowCount(); ++row) {
        // A table cell may have no item, which reads as empty text.
        const QString key = ValueTable->item(row, 0) ? ValueTable->item(row, 0)->text() : QString();
        QString value = ValueTable->item(row, 1) ? ValueTable->item(row, 1)->text() : QString();
        // Rows with a blank key are left out, so an inserted row that was not filled in
        // disappears.
        if (key.trimmed().isEmpty()) continue;
        // An unchanged mask stands for the stored password, which is fetched from original_ by
        // key, without regard to case. Any other text is taken as a new password.
        if (isPasswordKey(key) && value == Mask) {
            // The stored value of the same key.
            for (const QString& line : original_)
                if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0 && line.contains(u'='))
                    value = line.mid(line.indexOf(u'=') + 1);
        }
        lines << key + u'=' + value;
    }
    return lines;
}

const TPropertyEditorClassInfo TValueListProperty::Class{
    QStringLiteral("TValueListProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TValueListProperty(d, n); }};

TPropertyAttributes TValueListProperty::GetAttributes() { return {paDialog, paRevertable}; }

void TValueListProperty::Edit()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    // The list is a sub-object reached through the property's accessor, and only that of the first
    // selected component is edited.
    TPersistent* strings = info && info->Object && instance ? info->Object(*instance) : nullptr;
    if (!strings) return;
    TValueListEditDlg dialog(ReadStringsLines(*strings));
    // Nothing has touched the list so far, so leaving without OK needs no undoing.
    if (ShowModalForm(&dialog) != mrOk) return;
    WriteStringsLines(*strings, dialog.Lines());
    if (Designer()) Designer()->Modified();
}

// The dialog knows the collection only through the callbacks in access, all of which must be set.
// Changes are made as the buttons are pressed, so Close merely ends the dialog and cancels
// nothing.
TCollectionEditorDlg::TCollectionEditorDlg(const QString& caption, TCollectionAccess access, TColOptions options,
                                           std::function<void()> changed)
    : access_(std::move(access)), changed_(std::move(changed))
{
    setObjectName(QStringLiteral("CollectionEditor"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto make = [this, buttons](const QString& text, const char* name, bool shown) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setVisible(shown);
        // A button whose option is missing still exists, so the member pointers stay valid, but it
        // is hidden and takes no place in the layout.
        if (shown) buttons->addWidget(b);
        return b;
    };
    AddButton = make(QStringLiteral("&Add New"), "AddButton", options & coAdd);
    DeleteButton = make(QStringLiteral("&Delete Selected"), "DeleteButton", options & coDelete);
    MoveUpButton = make(QStringLiteral("Move &Up"), "MoveUpButton", options & coMove);
    MoveDownButton = make(QStringLiteral("Move Do&wn"), "MoveDownButton", options & coMove);
    buttons->addStretch();
    layout->addLayout(buttons);
    ItemList = new QListWidget(this);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    layout->addWidget(ItemList);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(CloseButton);
    // A button of an option left out does nothing even when clicked.
    connect(AddButton, &QPushButton::clicked, this, [this, options] {
        if (!(options & coAdd)) return;
        access_.Add();
        changed_();
        // The new item is expected at the end, so the last row is made current.
        fill(access_.Count() - 1);
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this, options] {
        const int i = ItemList->currentRow();
        if (!(options & coDelete) || i < 0) return;
        access_.Delete(i);
        changed_();
        // The row that moved up into the gap is selected. Deleting the last of three (i = 2)
        // leaves two and selects row 1; deleting the only one gives -1 and no selection.
        fill(qMin(i, access_.Count() - 1));
    });
    auto move = [this, options](int by) {
        const int i = ItemList->currentRow();
        // Both ends are checked, so moving row 0 up or the last row down does nothing.
        if (!(options & coMove) || i < 0 || i + by < 0 || i + by >= access_.Count()) return;
        access_.Move(i, i + by);
        changed_();
        fill(i + by);
    };
    connect(MoveUpButton, &QPushButton::clicked, this, [move] { move(-1); });
    connect(MoveDownButton, &QPushButton::clicked, this, [move] { move(1); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    fill(0);
}

TCollectionEditorDlg::~TCollectionEditorDlg() = default;

// The whole list is rebuilt after each change because captions may contain the item's position. A
// current row out of range leaves nothing selected.
void TCollectionEditorDlg::fill(int current)
{
    ItemList->clear();
    for (int i = 0; i < access_.Count(); ++i) ItemList->addItem(access_.Caption(i));
    if (current >= 0 && current < ItemList->count()) ItemList->setCurrentRow(current);
}

const TPropertyEditorClassInfo TCollectionProperty::Class{
    QStringLiteral("TCollectionProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TCollectionProperty(d, n); }};

TPropertyAttributes TCollectionProperty::GetAttributes() { return {paDialog, paReadOnly}; }

QString TCollectionProperty::GetValue()
{
    const TPropInfo* info = GetPropInfo();
    return QStringLiteral("(%1)").arg(info && !info->TypeName.isEmpty() ? QString::fromUtf8(info->TypeName)
                                                                        : QStringLiteral("TCollection"));
}

TPersistent* TCollectionProperty::EditedObject()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    return info && info->Object && instance ? info->Object(*instance) : nullptr;
}

// The callbacks keep a plain pointer to the collection, so they may be used only while it lives.
// Edit uses them within its modal dialog.
TCollectionAccess TCollectionProperty::Access(TPersistent& object)
{
    auto* collection = dynamic_cast<TCollection*>(&object);
    if (!collection) throw EPropertyError(QStringLiteral("The property is no collection"));
    TCollectionAccess a;
    a.Count = [collection] { return collection->Count(); };
    a.Caption = [collection](int i) {
        TPersistentClass cls = nullptr;
        if (TCollectionItem* item = collection->Items(i)) cls = ClassOf(*item);
        // The position is part of the caption, as in "0 - TCollectionItem", which is also the text
        // for an item whose class is unknown.
        return QStringLiteral("%1 - %2").arg(i).arg(cls ? QString::fromUtf8(cls->ClassName)
                                                        : QStringLiteral("TCollectionItem"));
    };
    a.Add = [collection] { collection->Add(); };
    a.Delete = [collection](int i) { collection->Delete(i); };
    a.Move = [collection](int from, int to) { collection->Move(from, to); };
    return a;
}

void TCollectionProperty::Edit()
{
    TPersistent* object = EditedObject();
    if (!object) return;
    TComponent* owner = dynamic_cast<TComponent*>(GetComponent(0));
    // A component Grid1 with the property Columns gives "Editing Grid1.Columns"; an object that is
    // no component gives "Editing Columns".
    const QString caption = QStringLiteral("Editing %1%2").arg(owner ? owner->Name() + u'.' : QString(), GetName());
    TCollectionEditorDlg dialog(caption, Access(*object), GetColOptions(), [this] {
        // Runs after each change in the dialog, not once at the end.
        if (Designer()) Designer()->Modified();
    });
    ShowModalForm(&dialog);
}
