/*
 * Lets the user fill in a stored method's parameters, run it and see what comes back. InitMethod
 * loads the parameter descriptions into FParams, keyed by the text shown in the list, and the
 * selected list row decides which parameter the other controls work on. Values are read and
 * written through a TParam property whose name is chosen in ComboBox1, such as AsString.
 * ButtonExecuteClick stores the edited value, runs the method, selects an output parameter and
 * shows the result in the grid. Most user actions run inside guarded, which turns an Exception
 * into a message box.
 */
#include "dbviewquilldriver/MethodsFrameForm.h"

#include "LineEditActions.h"
#include "data/Params.h"
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/TableCreator.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "hostdesign/ComponentRoot.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaProperty>
#include <QMimeData>
#include <QVBoxLayout>

namespace MethodsFrameForm {

namespace {

constexpr int kIndicatorWidth = 11;

// Every parameter of the collection as a text column named after it.
std::unique_ptr<TDataSetProvider> paramsRow(QObject* AParams)
{
    std::vector<TFieldDef> defs;
    std::vector<Variant> row;
    // The collection is reached through its meta-object, by property and method name, so nothing
    // here depends on its class. Without a Count property the loop does not run.
    const int count = AParams->property("Count").toInt();
    for (int i = 0; i < count; ++i) {
        QObject* item = nullptr;
        QMetaObject::invokeMethod(AParams, "Items", Q_RETURN_ARG(QObject*, item), Q_ARG(int, i));
        auto* p = qobject_cast<TParam*>(item);
        // A skipped item adds neither a column nor a value, which keeps defs and row the same
        // length.
        if (!p) continue;
        defs.emplace_back(p->Name(), ftWideString, 0);
        // A null parameter stays null in the grid instead of turning into empty text.
        row.push_back(p->IsNull() ? Variant::null() : Variant(p->AsString()));
    }
    return std::make_unique<TRowsProvider>(std::move(defs), std::vector<std::vector<Variant>>{std::move(row)});
}

bool isBinary(TFieldType t) { return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftStream || t == ftObject; }

// Guards the writes: output and result parameters are never given a value or a size from the
// controls.
bool takesInput(const TParam& p) { return p.ParamType == ptInput || p.ParamType == ptInputOutput; }

// Reads a boolean as a word in any case or as a number: " TRUE " gives true, "0" gives false and
// "2.5" gives true. Anything else, such as "yes" or empty text, throws EConvertError.
bool textToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    double number = 0;
    if (TryStrToFloat(t, number)) return number != 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

} // namespace

TMethodsFrame::TMethodsFrame(QWidget* AOwner) : QWidget(AOwner)
{
    auto* outer = new QVBoxLayout(this);
    auto* panel6 = new QWidget(this);
    auto* top = new QVBoxLayout(panel6);
    auto* panel1 = new QWidget(panel6);
    auto* bar = new QHBoxLayout(panel1);
    ButtonExecute = new QToolButton(panel1);
    ButtonExecute->setToolTip(QStringLiteral("Execute method"));
    ButtonExecute->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    ButtonExecute->setIconSize(QSize(16, 16));
    Label1 = new QLabel(RUDExplorerResStrs::sParameterListCaption, panel1);
    bar->addWidget(ButtonExecute);
    bar->addWidget(Label1);
    bar->addStretch();
    top->addWidget(panel1);

    auto* rows = new QHBoxLayout();
    ListBox1 = new QListWidget(panel6);
    rows->addWidget(ListBox1);
    Panel2 = new QWidget(panel6);
    auto* valueBox = new QVBoxLayout(Panel2);
    Label2 = new QLabel(QStringLiteral("Value:"), Panel2);
    ComboBox1 = new QComboBox(Panel2);
    ValueListEditor1 = new QTableWidget(3, 2, Panel2);
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    ValueListEditor1->verticalHeader()->hide();
    const char* keys[] = {"TypeName", "Precision", "Scale"};
    for (int r = 0; r < 3; ++r) {
        auto* key = new QTableWidgetItem(QString::fromLatin1(keys[r]));
        // The property names are fixed labels; only the value column can be edited.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        ValueListEditor1->setItem(r, 0, key);
        ValueListEditor1->setItem(r, 1, new QTableWidgetItem());
    }
    Edit1 = new QLineEdit(Panel2);
    PopupMenu1 = new QMenu(this);
    ClearMenuItem = PopupMenu1->addAction(RUDExplorerResStrs::sClearValueCaption);
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    valueBox->addWidget(Label2);
    valueBox->addWidget(ComboBox1);
    valueBox->addWidget(ValueListEditor1);
    valueBox->addWidget(Edit1);
    Panel2->hide();
    rows->addWidget(Panel2);
    rows->addStretch();
    top->addLayout(rows);
    outer->addWidget(panel6, 1);

    Panel3 = new QWidget(this);
    auto* bottom = new QVBoxLayout(Panel3);
    DBGrid1 = new TDBGrid(Panel3);
    DBGrid1->verticalHeader()->hide();
    bottom->addWidget(DBGrid1);
    Panel3->hide();
    outer->addWidget(Panel3, 1);
    ClientDataSet1.PacketRecords = -1;

    connect(ButtonExecute, &QToolButton::clicked, this, [this] { guarded([this] { ButtonExecuteClick(); }); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBox1Click(); }); });
    // activated and textEdited (below) fire for the user's own actions only, so the
    // setCurrentIndex and setText calls in ListBox1Click and LoadValue do not come back as edits.
    connect(ComboBox1, &QComboBox::activated, this, [this] { guarded([this] { ComboBox1Change(); }); });
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    connect(Edit1, &QLineEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Edit1->mapToGlobal(at)); });
    connect(ClearMenuItem, &QAction::triggered, this, [this] { guarded([this] { ClearMenuItemClick(); }); });
    connect(ValueListEditor1, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // cellChanged counts rows from 0 and ValueListEditor1SetEditText from 1, so row 0,
        // TypeName, arrives there as row 1.
        if (QTableWidgetItem* item = ValueListEditor1->item(row, col))
            guarded([&] { ValueListEditor1SetEditText(col, row + 1, item->text()); });
    });
    Edit1->installEventFilter(this);
}

// ClientDataSet1 is a member and dies before the child widgets do, so the grid must let go of it
// first.
TMethodsFrame::~TMethodsFrame() { DBGrid1->SetDataSet(nullptr); }

// Catches Exception and its descendants; any other type passes through to the caller.
void TMethodsFrame::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

QString TMethodsFrame::ListName(const TParamInfo& AInfo)
{
    return AInfo.ParamName.isEmpty() ? QStringLiteral("(Unnamed Param %1)").arg(AInfo.ParamIndex) : AInfo.ParamName;
}

// The result is both the list entry and the key in FParams, so selectedInfo can find a parameter
// from the item's text alone. An unnamed input parameter with index 2 reads "(Unnamed Param 2)
// (ptInput)".
QString TMethodsFrame::ListText(const TParamInfo& AInfo)
{
    return QStringLiteral("%1 (%2)").arg(ListName(AInfo), AInfo.Direction);
}

void TMethodsFrame::InitMethod(TableIntf::TConnectionObject*, TableIntf::TMethodObject* AMethodObj,
                               const IPtr<IMethodAdmin>& AMethodAdmin)
{
    ListBox1->clear();
    FParams.clear();
    FOrder.clear();
    ComboBox1->clear();
    FMethodAdmin = AMethodAdmin;
    FMethodName = AMethodObj ? AMethodObj->DbMethodName() : QString();
    FSchemaName = AMethodObj ? AMethodObj->SchemaName() : QString();
    for (const TParamInfo& info : FMethodAdmin->GetParamInfoArray(AMethodObj)) {
        const QString text = ListText(info);
        // Two parameters with the same name and direction would share a key. The first one stays
        // and later ones are left out of the list as well, so FParams, FOrder and ListBox1 hold
        // the same entries.
        if (FParams.contains(text)) continue;
        FParams.emplace(text, info);
        FOrder << text;
        ListBox1->addItem(text);
    }
    ComboBox1->addItems(FMethodAdmin->GetParamGetters(FSchemaName, FMethodName));
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("AsString")));
    // While FLoaded is false, ListBox1Click fills in the type, precision and scale of the first
    // parameter but does not read its value; later clicks do both.
    FLoaded = false;
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        ListBox1Click();
    }
    FLoaded = true;
}

// The pointer leads into FParams and is valid only as long as that entry stays; InitMethod clears
// them all. Null when no row is selected.
const TParamInfo* TMethodsFrame::selectedInfo() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    if (!item) return nullptr;
    const auto it = FParams.find(item->text());
    return it == FParams.end() ? nullptr : &it->second;
}

QString TMethodsFrame::accessorName() const
{
    const QString name = ComboBox1->currentText();
    return name.isEmpty() ? QStringLiteral("AsString") : name;
}

void TMethodsFrame::ListBox1Click()
{
    const TParamInfo* info = selectedInfo();
    Edit1->setVisible(info != nullptr);
    if (!info) return;
    Panel2->show();
    // The accessor chosen earlier for this parameter is restored. The key is the name without the
    // direction, so parameters of the same name share the choice.
    const auto remembered = FComboDict.find(ListName(*info));
    ComboBox1->setCurrentIndex(remembered != FComboDict.end() ? remembered->second
                                                              : ComboBox1->findText(QStringLiteral("AsString")));
    // Without the blocker each setText would fire cellChanged and send the values just shown back
    // through ValueListEditor1SetEditText as if they had been typed.
    const QSignalBlocker quiet(ValueListEditor1);
    ValueListEditor1->item(0, 1)->setText(info->TypeName);
    ValueListEditor1->item(1, 1)->setText(QString::number(info->Precision));
    ValueListEditor1->item(2, 1)->setText(QString::number(info->Scale));
    if (FLoaded) LoadValue(*info);
}

void TMethodsFrame::ComboBox1Change()
{
    const TParamInfo* info = selectedInfo();
    if (ComboBox1->currentIndex() < 0 || !info) return;
    FComboDict[ListName(*info)] = ComboBox1->currentIndex();
    LoadValue(*info);
}

// Shows the parameter's current value in Edit1, read through the chosen accessor. The accessor is
// a property name looked up on the TParam at run time, and the property's declared type decides
// how the value becomes text.
void TMethodsFrame::LoadValue(const TParamInfo& AInfo)
{
    Edit1->setReadOnly(false);
    // The edit is about to show a stored value, so there is nothing of the user's for SetValue to
    // write.
    FHasData = false;
    auto* param = qobject_cast<TParam*>(FMethodAdmin->GetParamObj(FSchemaName, FMethodName, AInfo));
    if (!param) return;
    // The edit shows a binary parameter's type, however the value read ends.
    struct ShowBinary {
        TParam* p;
        QLineEdit* edit;
        ~ShowBinary()
        {
            if (!isBinary(p->DataType)) return;
            // The prefix is dropped for display: a type name such as ftBlob shows as "(Blob)". The
            // edit is then read-only until the next LoadValue lifts it.
            edit->setText(QStringLiteral("(%1)").arg(FieldTypeName(p->DataType).remove(QStringLiteral("ft"))));
            edit->setReadOnly(true);
        }
    } binary{param, Edit1};
    const QMetaObject* mo = param->metaObject();
    const int index = mo->indexOfProperty(accessorName().toLatin1().constData());
    if (index < 0) return;
    const QMetaProperty prop = mo->property(index);
    const QVariant value = prop.read(param);
    switch (prop.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong: Edit1->setText(QString::number(value.toLongLong())); break;
    case QMetaType::QString:
        // A data set or object has no text to show.
        Edit1->setText(param->DataType != ftDataSet && param->DataType != ftObject ? value.toString() : QString());
        break;
    case QMetaType::Bool: Edit1->setText(value.toBool() ? QStringLiteral("True") : QStringLiteral("False")); break;
    case QMetaType::Double: Edit1->setText(FloatToStr(value.toDouble())); break;
    default: break;
    }
}

// The reverse of LoadValue: turns the text into the accessor's type and stores it in the
// parameter. Nothing is written unless FHasData is set and the parameter takes input.
void TMethodsFrame::SetValue()
{
    const TParamInfo* info = selectedInfo();
    if (!info || !FHasData) return;
    auto* param = qobject_cast<TParam*>(FMethodAdmin->GetParamObj(FSchemaName, FMethodName, *info));
    if (!param || !takesInput(*param)) return;
    const QMetaObject* mo = param->metaObject();
    const int index = mo->indexOfProperty(accessorName().toLatin1().constData());
    if (index < 0) return;
    const QMetaProperty prop = mo->property(index);
    const QString text = Edit1->text();
    QVariant value;
    // The conversions throw on bad text before prop.write is reached, so the parameter keeps its
    // old value: "12x" for an Int property reports an error and changes nothing.
    switch (prop.metaType().id()) {
    case QMetaType::Int: value = StrToInt(text); break;
    case QMetaType::LongLong: value = StrToInt64(text); break;
    case QMetaType::QString: value = text; break;
    case QMetaType::Bool: value = textToBool(text); break;
    case QMetaType::Double: value = StrToFloat(text); break;
    default: return;
    }
    prop.write(param, value);
}

void TMethodsFrame::ClearMenuItemClick()
{
    const TParamInfo* info = selectedInfo();
    if (!info) return;
    // Reload uses the description at the very end, so it works on a copy that does not depend on
    // the entry in FParams.
    const TParamInfo copy = *info;
    struct Reload {
        TMethodsFrame* f;
        const TParamInfo& i;
        // Runs when the function ends, after Clear, so the edit shows the cleared state. FHasData
        // ends up false, which keeps a following SetValue from writing the displayed text over the
        // cleared value.
        ~Reload()
        {
            f->LoadValue(i);
            f->FHasData = false;
        }
    } reload{this, copy};
    if (auto* param = qobject_cast<TParam*>(FMethodAdmin->GetParamObj(FSchemaName, FMethodName, copy))) param->Clear();
}

void TMethodsFrame::ValueListEditor1SetEditText(int ACol, int ARow, const QString& Value)
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // Column 0 holds the labels. An emptied cell is ignored, so the last precision, scale or type
    // name stays in force.
    if (ACol == 0 || Value.isEmpty() || !item) return;
    const auto it = FParams.find(item->text());
    if (it == FParams.end()) return;
    // Changed as a copy and stored back only after StrToInt has succeeded; a bad number leaves the
    // entry as it was.
    TParamInfo info = it->second;
    switch (ARow) {
    case 1: info.TypeName = Value; break;
    case 2: info.Precision = StrToInt(Value); break;
    case 3: info.Scale = StrToInt(Value); break;
    default: return;
    }
    it->second = info;
    auto* param = qobject_cast<TParam*>(FMethodAdmin->GetParamObj(FSchemaName, FMethodName, info));
    if (param && takesInput(*param)) {
        // Precision and scale go to the parameter at once. The type name stays in FParams and
        // reaches the admin with the description.
        param->Precision = info.Precision;
        param->NumericScale = info.Scale;
    }
}

// The steps depend on each other: the value must be stored before the call, and SelectOutput must
// pick the parameter before LoadReader, which decides by the selected one what to show.
void TMethodsFrame::ButtonExecuteClick()
{
    // Clicking a tool button does not take the focus by default, so Edit1 may not have seen a
    // focus loss and its text is stored here.
    SetValue();
    TableIntf::TParamInfoArray infos;
    // Passed in list order and taken from FParams, so type, precision and scale edits are
    // included.
    for (const QString& text : std::as_const(FOrder)) infos << FParams.at(text);
    FMethodAdmin->ExecuteMethod(FSchemaName, FMethodName, infos);
    SelectOutput();
    TParamInfo whole;
    // Index -1 asks for the whole parameter collection instead of a single parameter.
    whole.ParamIndex = -1;
    LoadReader(FMethodAdmin->GetParamObj(FSchemaName, FMethodName, whole));
}

// Selects the first parameter that is not pure input. With directions ptInput, ptOutput, ptResult
// that is row 1; when all are ptInput the selection stays.
void TMethodsFrame::SelectOutput()
{
    for (int row = 0; row < FOrder.size(); ++row) {
        if (FParams.at(FOrder[row]).Direction != QLatin1String("ptInput")) {
            ListBox1->setCurrentRow(row);
            ListBox1Click();
            return;
        }
    }
}

void TMethodsFrame::LoadReader(QObject* AParams)
{
    Panel3->show();
    // The grid lets go of the data set before it is closed and given another provider, and is
    // attached again only after it has been opened.
    DBGrid1->SetDataSet(nullptr);
    ClientDataSet1.Close();
    if (!AParams) return;
    // A JSON value selected: its text alone, in a column named after it.
    const TParamInfo* info = selectedInfo();
    auto* selected = info ? qobject_cast<TParam*>(FMethodAdmin->GetParamObj(FSchemaName, FMethodName, *info)) : nullptr;
    if (selected && selected->DataType == ftDataSet) {
        // The parameter's rows; nothing opens when it holds no data set.
        if (!selected->AsDataSet()) {
            // Dropping the provider keeps the previous run's rows from being offered again.
            ClientDataSet1.SetProvider(nullptr);
            return;
        }
        ClientDataSet1.SetProvider(TRowsProvider::FromDataSet(*selected->AsDataSet()));
    } else if (selected && (selected->DataType == ftJson || selected->DataType == ftObject)) {
        const QString text = selected->AsString();
        std::vector<TFieldDef> defs{TFieldDef(ListName(*info), ftWideString, int(text.size()))};
        ClientDataSet1.SetProvider(
            std::make_unique<TRowsProvider>(std::move(defs), std::vector<std::vector<Variant>>{{Variant(text)}}));
    } else {
        // For any other selection the whole collection is shown, as one row with a column per
        // parameter.
        ClientDataSet1.SetProvider(paramsRow(AParams));
    }
    ClientDataSet1.Open();
    DBGrid1->SetDataSet(&ClientDataSet1);
    DBGrid1->Refresh();
    ClientDataSet1AfterOpen();
}

// Starts from the width of each title and shares out the space left over. With titles of 40, 60
// and 50 and grid lines shown, sum is 153; in a viewport of 303 each column gains (303 - 153) / 3
// = 50, giving 90, 110 and 100.
void TMethodsFrame::SizeColumns()
{
    QHeaderView* titles = DBGrid1->horizontalHeader();
    const int count = DBGrid1->model() ? DBGrid1->model()->columnCount() : 0;
    // Also keeps the division by count below from dividing by zero.
    if (count == 0) return;
    int sum = 0;
    std::vector<int> widths;
    for (int c = 0; c < count; ++c) {
        const QString title = DBGrid1->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        widths.push_back(titles->fontMetrics().horizontalAdvance(title));
        sum += widths.back();
    }
    if (DBGrid1->showGrid()) sum += count;
    if (DBGrid1->verticalHeader()->isVisible()) sum += kIndicatorWidth;
    const int client = DBGrid1->viewport()->width();
    // Titles that already fill the viewport keep their own widths. The division rounds down, so a
    // few pixels may stay free at the right.
    if (sum > 0 && sum < client)
        for (int& w : widths) w += (client - sum) / count;
    for (int c = 0; c < count; ++c) DBGrid1->setColumnWidth(c, widths[std::size_t(c)]);
}

void TMethodsFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

bool TMethodsFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the edit counts as finishing it. The event is still passed on, so the edit handles
    // its focus loss as usual.
    if (watched == Edit1 && event->type() == QEvent::FocusOut) guarded([this] { Edit1Exit(); });
    return QWidget::eventFilter(watched, event);
}

int TMethodsFrame::GetEditState()
{
    // A combo box that is not editable has no line edit, so with the focus there the state is 0.
    return LineEditActions::LineEditState(Edit1->hasFocus()       ? Edit1
                                          : ComboBox1->hasFocus() ? ComboBox1->lineEdit()
                                                                  : nullptr);
}

bool TMethodsFrame::EditAction(int Action)
{
    if (!Edit1->hasFocus() && !ComboBox1->hasFocus()) return false;
    return LineEditActions::LineEditAction(Edit1->hasFocus() ? Edit1 : ComboBox1->lineEdit(), Action);
}

} // namespace MethodsFrameForm
