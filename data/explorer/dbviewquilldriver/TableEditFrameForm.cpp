/*
 * Edits the columns of one database table as a stack of row frames, each bound to a column object
 * inside the shared table description FTableInfo. InitTable has to supply the admin first;
 * AddFields, AddSimilarFields or AddNewField then create the rows, and saving hands FTableInfo as
 * a whole to the admin. An empty FTableName marks a table that does not exist yet, and it decides
 * between create and alter both for saving and for the DDL preview. Buttons and menu entries run
 * through guarded, so an Exception thrown on the way ends in a message box.
 */
#include "dbviewquilldriver/TableEditFrameForm.h"

#include "dbviewquilldriver/DataViewFrameForm.h"
#include "dbviewquilldriver/FieldEditFrameForm.h"
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/TableAdmin.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QBitmap>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace TableEditFrameForm {

namespace {

constexpr int kToolbarHeight = 24;
constexpr int kHeaderHeight = 18;

// The toolbar glyphs: add, remove, save, show DDL.  Each is drawn into a
// 16 by 16 picture on white, white taken as transparent; an index outside
// the list gives an empty picture.
QIcon glyph(int index)
{
    static const QStyle::StandardPixmap kImages[] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
                                                     QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogDetailedView};
    QPixmap picture(16, 16);
    picture.fill(Qt::white);
    if (index >= 0 && index < int(std::size(kImages))) {
        QPainter p(&picture);
        p.drawPixmap(0, 0, qApp->style()->standardIcon(kImages[index]).pixmap(16, 16));
    }
    // The mask is made by colour, so pure white pixels inside the icon turn transparent along with
    // the background.
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return QIcon(picture);
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, int image)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(23, 24);
    b->setToolTip(hint);
    b->setIcon(glyph(image));
    b->setAutoRaise(true);
    return b;
}

} // namespace

TTableEditFrame::TTableEditFrame(QWidget* AOwner) : QWidget(AOwner)
{
    resize(588, 279);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PanelTop = new QWidget(this);
    auto* top = new QVBoxLayout(PanelTop);
    top->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(PanelTop);
    // The scroll area does not size FRows itself, so code that adds or removes rows has to resize
    // FRows, or the scroll range no longer fits the rows.
    ScrollBox1->setWidgetResizable(false);
    FRows = new QWidget();
    FRows->setObjectName(QStringLiteral("ScrollBox1Content"));
    ScrollBox1->setWidget(FRows);
    top->addWidget(ScrollBox1);
    outer->addWidget(PanelTop, 1);

    // The toolbar, and the column titles below it over the rows' controls.
    Panel1 = new QWidget(FRows);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QVBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    ButtonAddFld = toolButton(Panel1, "ButtonAddFld", RUDExplorerResStrs::sAddFieldHint, 0);
    ButtonRemoveFld = toolButton(Panel1, "ButtonRemoveFld", RUDExplorerResStrs::sRemoveFieldHint, 1);
    ButtonSave = toolButton(Panel1, "ButtonSave", RUDExplorerResStrs::sSaveFieldsHint, 2);
    ButtonShowDDL = toolButton(Panel1, "ButtonShowDDL", RUDExplorerResStrs::sShowDDLHint, 3);
    for (QToolButton* b : {ButtonAddFld, ButtonRemoveFld, ButtonSave, ButtonShowDDL}) {
        buttons->addWidget(b);
        // The button is captured as the sender, because OnTableCtrlClick tells the four actions
        // apart by comparing pointers.
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([this, b] { OnTableCtrlClick(b); }); });
    }
    buttons->addStretch();
    bar->addLayout(buttons);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(kHeaderHeight);
    auto* titles = new QHBoxLayout(Panel2);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(4);
    // A width of 0 leaves the label at its natural size; the fixed widths are for the titles that
    // must line up with controls in the rows.
    const auto title = [this, titles](const QString& text, int width) {
        auto* l = new QLabel(text, Panel2);
        if (width > 0) l->setFixedWidth(width);
        titles->addWidget(l);
        return l;
    };
    LabelName = title(RUDExplorerResStrs::sFieldNameCaption, 121);
    LabelDataType = title(RUDExplorerResStrs::sFieldDataTypeCaption, 145);
    LabelPrecision = title(RUDExplorerResStrs::sFieldPrecisionCaption, 60);
    LabelScale = title(RUDExplorerResStrs::sFieldScaleCaption, 60);
    LabelNullable = title(RUDExplorerResStrs::sFieldNullableCaption, 0);
    LabelPrimaryKey = title(RUDExplorerResStrs::sFieldPrimaryKeyCaption, 0);
    titles->addStretch();
    bar->addWidget(Panel2);
    // FRows has no layout, so Panel1 is placed by hand. It is 24 + 18 = 42 pixels high, and that
    // height is the offset at which row 0 begins. As a child of FRows it scrolls together with the
    // rows.
    Panel1->setGeometry(0, 0, FieldEditFrameForm::TFieldEditFrame::kWidth, kToolbarHeight + kHeaderHeight);
    FRows->resize(FieldEditFrameForm::TFieldEditFrame::kWidth, Panel1->height());

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(98);
    auto* bottom = new QVBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    FSQLFrame = new DataViewFrameForm::TDataViewFrame(PanelBottom);
    bottom->addWidget(FSQLFrame);
    outer->addWidget(PanelBottom);
    // The SQL pane stays hidden until ShowDDL1Click has a text to put in it.
    PanelBottom->hide();

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("&Save")), &QAction::triggered, this,
            [this] { guarded([this] { OnSaveClick(); }); });
    connect(PopupMenu1->addAction(QStringLiteral("Show &DDL")), &QAction::triggered, this,
            [this] { guarded([this] { ShowDDL1Click(); }); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in this widget's coordinates, while popup expects screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    // Save is off until something changes: AddNewField, FieldChanged and DeleteField turn it on,
    // and AddFields and a successful SaveTable turn it off.
    ButtonSave->setEnabled(false);
}

TTableEditFrame::~TTableEditFrame()
{
    // The rows go before the model they point into.
    FActiveFrame = nullptr;
    // Deleting a child widget also detaches it from its parent, so the later destruction of FRows
    // does not meet these rows again.
    qDeleteAll(FFields);
    FFields.clear();
}

// Only Exception and its descendants become a message box; an exception of another type passes
// through to the caller.
void TTableEditFrame::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

// Gives the admin as a reference and throws when InitTable has not supplied one. Callers fetch it
// before they touch FTableInfo or add rows, so that a missing admin leaves the frame as it was.
ITableAdmin& TTableEditFrame::admin() const
{
    if (!FTableAdmin) throw TableCreator::ERudTableException(RUDExplorerResStrs::sNoTableAdminSet);
    return *FTableAdmin;
}

// Only stores its arguments and loads no columns. The caption is kept because OnSaveClick later
// uses it to tell the host which tab to rename.
void TTableEditFrame::InitTable(const QString& ACaption, const IPtr<ITableAdmin>& ATableAdmin)
{
    FCaption = ACaption;
    FTableAdmin = ATableAdmin;
}

// Uses the frame's own height, so the frame must be sized before it is placed: with the 42 pixel
// panel, row 2 starts at 42 + 2 * height. The object name follows the index too, which is why
// DeleteField calls this again for the rows that remain.
void TTableEditFrame::placeRow(TFieldEditFrame* AFrame, int AIndex)
{
    AFrame->setGeometry(0, AIndex * AFrame->height() + Panel1->height(), FRows->width(), AFrame->height());
    AFrame->setObjectName(QStringLiteral("TFieldEditFrame%1").arg(AIndex));
}

// Appends the frame before placing it, so its index is the new size minus one. The frame is built
// with this object as owner and then moved into FRows; a widget that gets a new parent is hidden
// by Qt, hence the explicit show at the end.
TFieldEditFrame* TTableEditFrame::GetNewFieldFrame()
{
    auto* frame = new TFieldEditFrame(this);
    FFields.append(frame);
    frame->setParent(FRows);
    frame->resize(FRows->width(), TFieldEditFrame::kHeight);
    placeRow(frame, int(FFields.size()) - 1);
    FRows->resize(FRows->width(), Panel1->height() + int(FFields.size()) * TFieldEditFrame::kHeight);
    frame->show();
    return frame;
}

// Adds a column to FTableInfo and a row that edits it, creating an empty table description on
// first use. The column gets its defaults before Init receives it. Init's last argument is false
// here and true for columns taken from an existing table.
void TTableEditFrame::AddNewField()
{
    ITableAdmin& a = admin();
    if (!FTableInfo) FTableInfo = a.GetTableInfo();
    const IPtr<TableIntf::IColumnInfo> column = FTableInfo->AddColumn();
    column->SetColumnName(QString());
    column->SetPrecision(10);
    column->SetScale(0);
    column->SetTypeName(a.GetDefaultTypeName());
    TFieldEditFrame* frame = GetNewFieldFrame();
    // FForcePrimary works once: the next column added becomes a non-null primary key and the flag
    // drops, so later columns start as nullable and outside the key.
    if (FForcePrimary) {
        column->SetNullable(false);
        column->SetIsPrimaryKey(true);
        FForcePrimary = false;
    } else {
        column->SetNullable(true);
        column->SetIsPrimaryKey(false);
    }
    frame->Init(a.GetTypes(), column, false);
    ButtonSave->setEnabled(true);
}

// Uses another table's columns as the pattern for a new table. The table name is blanked in the
// description and in each column, and FTableName is not set, so a frame without a name still goes
// down the create path on saving. Call it while the frame has no rows: FTableInfo is replaced, but
// existing rows stay.
void TTableEditFrame::AddSimilarFields(TTableObject* ATableObj)
{
    ITableAdmin& a = admin();
    FTableInfo = a.GetTableInfo(ATableObj);
    FTableInfo->SetTableName(QString());
    const QStringList types = a.GetTypes();
    for (const IPtr<TableIntf::IColumnInfo>& column : FTableInfo->GetColumns()) {
        column->SetTableName(QString());
        GetNewFieldFrame()->Init(types, column, true);
    }
}

// Loads an existing table for altering; setting FTableName is what later selects alter over
// create. ATableObj must not be null, as its name is read here. Like AddSimilarFields, it expects
// a frame without rows.
void TTableEditFrame::AddFields(TTableObject* ATableObj)
{
    ITableAdmin& a = admin();
    FTableInfo = a.GetTableInfo(ATableObj);
    const QStringList types = a.GetTypes();
    FTableName = ATableObj->TableName();
    for (const IPtr<TableIntf::IColumnInfo>& column : FTableInfo->GetColumns())
        GetNewFieldFrame()->Init(types, column, true);
    // Switched off last, so that nothing the rows report while being filled leaves an untouched
    // table marked as changed.
    ButtonSave->setEnabled(false);
}

// A frame that is not in FFields, null included, is ignored, so FActiveFrame keeps pointing at a
// row of this table or at nothing.
void TTableEditFrame::SetActive(TFieldEditFrame* AFieldFrame)
{
    if (FFields.contains(AFieldFrame)) FActiveFrame = AFieldFrame;
}

void TTableEditFrame::FieldChanged(TFieldEditFrame*) { ButtonSave->setEnabled(true); }

// Takes the row's column out of FTableInfo as well as the row off the screen, so the next create
// or alter no longer contains it. The caller's pointer is nulled. The other rows are not moved
// here; DeleteField does that.
void TTableEditFrame::DeleteFrame(TFieldEditFrame*& AFrame)
{
    // The reference may be FActiveFrame itself.
    TFieldEditFrame* frame = AFrame;
    AFrame = nullptr;
    // Must come before the delete, because the column is reached through the frame.
    if (FTableInfo && frame->ColumnInfo()) FTableInfo->RemoveColumn(frame->ColumnInfo());
    if (FActiveFrame == frame) FActiveFrame = nullptr;
    frame->hide();
    frame->setParent(nullptr);
    FFields.removeOne(frame);
    delete frame;
}

// Removes the active row and closes the gap: of rows 0, 1 and 2, deleting 1 moves the last one to
// index 1 and shortens FRows by one row height. No row is active afterwards, so a second click
// removes nothing until SetActive is called again.
void TTableEditFrame::DeleteField()
{
    if (FActiveFrame && FFields.contains(FActiveFrame)) {
        DeleteFrame(FActiveFrame);
        ButtonSave->setEnabled(true);
    }
    for (int i = 0; i < FFields.size(); ++i) placeRow(FFields[i], i);
    FRows->resize(FRows->width(), Panel1->height() + int(FFields.size()) * TFieldEditFrame::kHeight);
}

// Drops the rows that report no modification, together with their columns, before FTableInfo is
// handed to the admin. It walks from the end, so removing row i does not shift the rows still to
// be visited.
void TTableEditFrame::ValidateFields()
{
    for (qsizetype i = FFields.size() - 1; i >= 0; --i) {
        TFieldEditFrame* frame = FFields[i];
        if (!frame->IsModified()) DeleteFrame(frame);
    }
}

void TTableEditFrame::OnTableCtrlClick(QObject* Sender)
{
    if (Sender == ButtonSave) OnSaveClick();
    else if (Sender == ButtonShowDDL) ShowDDL1Click();
    else if (Sender == ButtonAddFld) AddNewField();
    else if (Sender == ButtonRemoveFld) DeleteField();
}

// A cancelled dialog and a blank entry both come back as an empty string, and the callers take
// either as giving up.
QString TTableEditFrame::askTableName()
{
    QString name;
    if (!InputQuery(RUDExplorerResStrs::sTableName, RUDExplorerResStrs::sTableNamePrompt, name)) return {};
    return name;
}

void TTableEditFrame::OnSaveClick()
{
    bool isNew = false;
    if (FTableName.isEmpty()) {
        const QString name = askTableName();
        if (name.isEmpty()) return;
        // Called only for its throw, so that FTableAdmin can be dereferenced on the next line.
        admin();
        if (!FTableInfo) FTableInfo = FTableAdmin->GetTableInfo();
        FTableName = name;
        FTableInfo->SetTableName(FTableName);
        isNew = true;
    }
    try {
        SaveTable(isNew);
    } catch (...) {
        // Without this, a failed create would leave the name set, and the next save would try to
        // alter a table that was never made.
        if (isNew) FTableName.clear();
        throw;
    }
    if (!isNew) return;
    const auto service = Supports<IOTADataExplorerService>(KestrixIDEServices());
    if (!service) return;
    TConnectionObject* conn = FTableAdmin->GetConnection();
    // Passing the three values in one arg call fills the places in a single pass, so a name that
    // itself contains %2 is kept as it is. For connection C and table T the tab reads "C: ", the
    // alter caption, then " T".
    service->RenameTab(FCaption,
                       QStringLiteral("%1: %2 %3")
                           .arg(conn ? conn->GetName() : QString(), RUDExplorerResStrs::sAlterTable, FTableName));
}

// The callbacks run only once the admin has returned without throwing, and Save is disabled last,
// so after a failure it stays enabled for another try.
void TTableEditFrame::SaveTable(bool New)
{
    ValidateFields();
    ITableAdmin& a = admin();
    if (New) {
        a.CreateTable(FTableInfo);
        if (OnTableCreated) OnTableCreated(a.GetConnection(), FTableName);
    } else {
        a.AlterTable(FTableInfo);
        if (OnTableAltered) OnTableAltered(a.GetConnection(), FTableName);
    }
    ButtonSave->setEnabled(false);
}

// Shows the statement that saving would run, without running it. A name asked for here is lent to
// FTableInfo only; FTableName stays empty, so the create statement is chosen and a later save asks
// again.
void TTableEditFrame::ShowDDL1Click()
{
    ValidateFields();
    ITableAdmin& a = admin();
    if (!FTableInfo) FTableInfo = a.GetTableInfo();
    bool named = false;
    if (FTableName.isEmpty()) {
        const QString name = askTableName();
        if (name.isEmpty()) return;
        FTableInfo->SetTableName(name);
        named = true;
    }
    QString text;
    {
        // A destructor takes the borrowed name back, so this also happens when building the DDL
        // throws. The inner block ends its life before the SQL pane is filled.
        struct Unname {
            ITableInfo* info;
            bool named;
            ~Unname()
            {
                if (named) info->SetTableName(QString());
            }
        } unname{FTableInfo.get(), named};
        text = FTableName.isEmpty() ? a.GetCreateTableDDL(FTableInfo) : a.GetAlterTableDDL(FTableInfo);
    }
    PanelBottom->show();
    FSQLFrame->InitSQLWindow(a.GetConnection(), text);
}

// With no active row there is no edit state to report, so the answer is 0, and EditAction likewise
// answers false.
int TTableEditFrame::GetEditState() { return FActiveFrame ? FActiveFrame->GetEditState() : 0; }

bool TTableEditFrame::EditAction(int Action) { return FActiveFrame && FActiveFrame->EditAction(Action); }

} // namespace TableEditFrameForm
