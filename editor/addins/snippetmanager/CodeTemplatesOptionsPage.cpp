// The options page of the code templates (see CodeTemplatesOptionsPage.h).
#include "snippetmanager/CodeTemplatesOptionsPage.h"

#include "hostcore/Settings.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ToolsAPI.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace CodeTemplatesOptionsPage {

namespace {
// Builds the options page that lists the code templates in a sortable tree and shows the code of
// the focused one in an editor below. PageShown fills the tree with indexes into the template
// service, and TemplateOf turns a node back into a template whenever a cell, a comparison or the
// editor needs one. Moving the current row loads the code into the editor, and leaving the editor
// writes its text back to the focused node's template and saves it. The tree's focused node and
// the text shown must therefore change together.
IPtr<IOTACodeTemplateServices> services() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }
} // namespace

// ---- the code editor ----

TKeyPressEditControl::TKeyPressEditControl(QWidget* Parent)
    : TKeyPressEditControl(IPtr<TEditBuffer>(new TEditBuffer(QString(), QString())), Parent)
{}

// The base class is initialized before FBuffer, so the view is taken from Buffer while the
// parameter still holds it; the move comes afterwards.
TKeyPressEditControl::TKeyPressEditControl(IPtr<TEditBuffer> Buffer, QWidget* Parent)
    : TEditorWidget(IPtr<TEditView>(Buffer->View(0)), Parent), FBuffer(std::move(Buffer))
{
    View()->SetCursorPos({1, 1});
}

TKeyPressEditControl::~TKeyPressEditControl()
{
    // Both callbacks are dropped before the base widget is torn down, so the owner's code is not
    // called from then on.
    OnExit = nullptr;
    OnKeyDown = nullptr;
}

QString TKeyPressEditControl::Text() const { return FBuffer->Text(); }

void TKeyPressEditControl::SetText(const QString& Text)
{
    FBuffer->SetText(Text);
    // Clearing the undo list after the new text is set keeps an undo from bringing back the code
    // of the template shown before. The modified flag is lowered because a load is not an edit.
    FBuffer->ClearUndo();
    FBuffer->SetModified(false);
    View()->SetCursorPos({1, 1});
    Refresh();
}

void TKeyPressEditControl::keyPressEvent(QKeyEvent* Event)
{
    // The handler sees the key first, and the editor then processes the same event in any case.
    if (OnKeyDown) OnKeyDown(Event);
    TEditorWidget::keyPressEvent(Event);
}

void TKeyPressEditControl::focusOutEvent(QFocusEvent* Event)
{
    TEditorWidget::focusOutEvent(Event);
    // Runs after the base class has finished its own focus handling.
    if (OnExit) OnExit();
}

// ---- the page ----

TCodeTemplatesOptionsPg::TCodeTemplatesOptionsPg(TComponent* Owner) : TPropertySheet(Owner)
{
    SetName(QStringLiteral("CodeTemplatesOptionsPg"));
    // Created without a parent, so the page deletes it in its destructor.
    FWidget = new QWidget;
    FWidget->setWindowTitle(QStringLiteral("Code Templates"));
    FWidget->setMinimumSize(325, 315);
    auto* outer = new QVBoxLayout(FWidget);
    auto* group = new QGroupBox(QStringLiteral(" Code Templates "), FWidget);
    outer->addWidget(group);
    auto* groupLayout = new QVBoxLayout(group);
    auto* splitter = new QSplitter(Qt::Vertical, group);
    groupLayout->addWidget(splitter);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    auto* listLabel = new QLabel(QStringLiteral("&Templates:"), top);
    topLayout->addWidget(listLabel);
    FAdd = new QPushButton(QStringLiteral("&Add..."), top);
    FEdit = new QPushButton(QStringLiteral("&Edit..."), top);
    FDelete = new QPushButton(QStringLiteral("De&lete"), top);
    // Both buttons need a template to act on; PageShown enables them once the tree has a first
    // node.
    FEdit->setEnabled(false);
    FDelete->setEnabled(false);
    for (QPushButton* b : {FAdd, FEdit, FDelete}) topLayout->addWidget(b);

    FTree = new TBaseVirtualTree(this);
    FTree->OnGetCellText = [this](PVirtualNode n, int column) { return CellText(n, column); };
    // Sorting compares the same text that the cells show, so order and display cannot disagree.
    FSortModel = new TemplateViewForm::TTemplateSortModel(
        [this](PVirtualNode a, PVirtualNode b, int column) {
            return QString::compare(CellText(a, column), CellText(b, column));
        },
        this);
    FSortModel->setSourceModel(FTree);
    FView = new QTreeView(top);
    FView->setObjectName(QStringLiteral("CodeList"));
    FView->setAccessibleName(QStringLiteral("Templates Tree"));
    FView->setRootIsDecorated(false);
    FView->setModel(FSortModel);
    FView->header()->setSectionsClickable(true);
    FView->header()->setSortIndicatorShown(true);
    QObject::connect(FView->header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });
    // Must come after setModel, which gives the view a new selection model. The view speaks in
    // sorted rows, so the index is mapped back to the tree before its node is looked up.
    QObject::connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        PVirtualNode n = TBaseVirtualTree::NodeOf(FSortModel->mapToSource(i));
        FTree->SetFocusedNode(n);
        FocusChanged(n);
    });
    listLabel->setBuddy(FView);
    topLayout->addWidget(FView);

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    auto* codeLabel = new QLabel(QStringLiteral("&Template:"), bottom);
    bottomLayout->addWidget(codeLabel);
    FCodeText = new TKeyPressEditControl(bottom);
    FCodeText->setObjectName(QStringLiteral("CodeText"));
    FCodeText->setFocusPolicy(Qt::StrongFocus);
    const int tabWidth = kx::editorEnvironmentOptions().TabWidth;
    // The tab stop is a number of space widths, at least one. With a 7 pixel space, a width of 4
    // gives 28 pixels and a width of 0 gives 7.
    FCodeText->setTabStopDistance(QFontMetrics(FCodeText->font()).horizontalAdvance(QLatin1Char(' '))
                                  * qMax(1, tabWidth));
    FCodeText->OnExit = [this] { CodeTextExit(); };
    codeLabel->setBuddy(FCodeText);
    bottomLayout->addWidget(FCodeText);

    // The stored widths, as the window reads them, plus the language column.
    if (TRegistryIniFile* ini = AppIniFile()) {
        const QString section = QStringLiteral("Repository");
        TemplateColumnWidths[tcName] = ini->ReadInteger(section, QStringLiteral("CodeName"), 60);
        TemplateColumnWidths[tcLanguage] = ini->ReadInteger(section, QStringLiteral("CodeMarker"), 60);
        TemplateColumnWidths[tcDescription] = ini->ReadInteger(section, QStringLiteral("CodeDescription"), 185);
    }
    FTree->Header = {TemplateViewForm::sObjectName, TemplateViewForm::sObjectLanguage,
                     TemplateViewForm::sObjectDescription};
    FView->setColumnWidth(tcName, TemplateColumnWidths[tcName]);
    // A stored width of 4 or less counts as unusable and is replaced by the width of a W for each
    // character of the heading.
    FView->setColumnWidth(tcLanguage, TemplateColumnWidths[tcLanguage] > 4
                                          ? TemplateColumnWidths[tcLanguage]
                                          : QFontMetrics(FView->font()).horizontalAdvance(QLatin1Char('W'))
                                                * int(TemplateViewForm::sObjectLanguage.size()));
    // The description column gets the larger of its stored width and this rest. In a 600 pixel
    // viewport with columns of 60, 60 and 100, the rest is 380, which beats a stored 185.
    const int rest = FView->viewport()->width() - FView->columnWidth(tcName) - FView->columnWidth(tcLanguage)
                     - FView->columnWidth(tcDescription);
    FView->setColumnWidth(tcDescription,
                          TemplateColumnWidths[tcDescription] < rest ? rest : TemplateColumnWidths[tcDescription]);
}

TCodeTemplatesOptionsPg::~TCodeTemplatesOptionsPg()
{
    // Deleting a focused editor can make it lose the focus, which would otherwise save through a
    // page already being destroyed.
    FCodeText->OnExit = nullptr;
    // The models belong to the page and not to FWidget, so the view lets go of them before it is
    // deleted.
    FView->setModel(nullptr);
    delete FWidget;
}

qintptr TCodeTemplatesOptionsPg::PropertySheetBroadcast(int Msg, qintptr Param)
{
    Q_UNUSED(Msg);
    Q_UNUSED(Param);
    return 0;
}

// The node holds a position in the service's list, not the template itself, so it is checked
// against the present count on each call. A missing node, service or payload gives an empty
// pointer.
IPtr<IOTACodeTemplate> TCodeTemplatesOptionsPg::TemplateOf(PVirtualNode Node) const
{
    const auto s = services();
    if (!Node || !s || !Node->Data.has_value()) return {};
    const int* index = std::any_cast<int>(&Node->Data);
    if (!index || *index < 0 || *index >= s->GetCodeObjectCount()) return {};
    return s->GetCodeObjects(*index);
}

void TCodeTemplatesOptionsPg::PageShown()
{
    FTree->Clear();
    const auto s = services();
    if (!s) return;
    s->ValidateTemplates();
    for (int i = 0; i < s->GetCodeObjectCount(); ++i) {
        // Empty slots get no row, so a row number is not a service index: with slot 1 empty, the
        // rows hold 0 and 2.
        if (!s->GetCodeObjects(i)) continue;
        *FTree->GetNodeData<int>(FTree->AddChild(nullptr)) = i;
    }
    FSort.Apply(FSortModel, FView);
    if (PVirtualNode first = FTree->GetFirst()) {
        FEdit->setEnabled(true);
        FDelete->setEnabled(true);
        // The first node in tree order need not be the top row once a sort is applied, hence the
        // mapping to the sorted model.
        FView->setCurrentIndex(FSortModel->mapFromSource(FTree->IndexOf(first)));
        FTree->SetFocusedNode(first);
        // Called directly as well, because currentChanged is not emitted when the current index
        // stays the same.
        FocusChanged(first);
    }
}

QString TCodeTemplatesOptionsPg::CellText(PVirtualNode Node, int Column) const
{
    const auto t = TemplateOf(Node);
    if (!t) return {};
    switch (Column) {
    case tcName: return t->GetShortcut();
    case tcLanguage: return t->GetLanguage();
    case tcDescription: return t->GetDescription();
    default: return {};
    }
}

void TCodeTemplatesOptionsPg::HeaderClick(int Column)
{
    FSort.Click(Column, FTree->columnCount());
    FSort.Apply(FSortModel, FView);
}

// Replaces the editor's text without saving what was there; saving is left to CodeTextExit. No
// template means an empty editor.
void TCodeTemplatesOptionsPg::FocusChanged(PVirtualNode Node)
{
    const auto t = TemplateOf(Node);
    FCodeText->SetText(t ? t->GetCode() : QString());
}

void TCodeTemplatesOptionsPg::CodeTextExit()
{
    const auto t = TemplateOf(FTree->FocusedNode());
    const auto s = services();
    if (!t || !s) return;
    // The code must be in the template before SaveTemplate is called. This happens on each exit,
    // also when the text was not edited.
    t->SetCode(FCodeText->Text());
    s->SaveTemplate(t);
}

} // namespace CodeTemplatesOptionsPage
