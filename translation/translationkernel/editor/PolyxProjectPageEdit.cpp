// The project page's in-place editors (extension, translation directory and
// kind cells), its file tool bar and status panels, and what happens when
// the workspace's pages change.
#include "translationkernel/PolyxProjectPage.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxUtils.h"

#include "loom/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace polyxprojpageedit {

// Covers both the main Return key and the keypad Enter. The type test comes first because the cast
// is only valid for a key event.
bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The id text ("$" and eight hex digits) and the language name of a
// base-language entry ("name|$0000xxxx").
std::pair<QString, QString> baseLangParts(const QString& entry)
{
    // For example, "German|$00000407" has its bar at 6, giving the id "$00000407" and the name
    // "German". An entry without a bar is all name and its id stays empty.
    const int bar = entry.indexOf(QLatin1Char('|'));
    return bar < 0 ? std::pair{QString(), entry} : std::pair{entry.mid(bar + 1), entry.left(bar)};
}

// Where the name starts: the width of the prefix and " 123456789", plus 2.
int baseLangNameOffset(const QFontMetrics& fm) { return fm.horizontalAdvance(QStringLiteral("$ 123456789")) + 2; }

// Shared by the drop-down rows and the closed box, so both line up the same way. The name starts
// at a fixed offset measured from the font, not after the id, so names form a column even when an
// id is missing.
void drawBaseLang(QPainter* painter, const QRect& rect, const QString& entry, const QFont& font)
{
    const auto [id, name] = baseLangParts(entry);
    const QFontMetrics fm(font);
    painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QLatin1Char(' ') + id);
    painter->drawText(rect.adjusted(baseLangNameOffset(fm), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
}

// The drop-down rows of the base-language box: the id, then the name.
class TPolyxBaseLangDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString entry = opt.text;
        // With the text cleared, the style paints only the row's background, selection and focus.
        // Otherwise the raw "name|$..." entry would show beneath the two parts drawn below.
        opt.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        painter->save();
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        drawBaseLang(painter, opt.rect, entry, opt.font);
        painter->restore();
    }
};

} // namespace polyxprojpageedit

using namespace polyxprojpageedit;

// Builds the in-place editors once and keeps them hidden until DoColClick places one over a cell.
// They are children of the list viewports, so cell rectangles can be used as their geometry
// without conversion.
void TPolyxProjectPage::createEditors()
{
    // This one box edits both the extension and the directory column of lvEnv. FEditCol tells
    // ComboBoxExit which of the two is being edited.
    cbExt_XlatPath = new QComboBox(lvEnv->viewport());
    cbExt_XlatPath->setObjectName(QStringLiteral("cbExt_XlatPath"));
    cbExt_XlatPath->setEditable(true);
    cbExt_XlatPath->setProperty("Tag", 1);
    cbExt_XlatPath->hide();
    btnXlatPath = new QPushButton(QStringLiteral("..."), lvEnv->viewport());
    btnXlatPath->setObjectName(QStringLiteral("btnXlatPath"));
    btnXlatPath->hide();
    cbKind = new QComboBox(lvFiles->viewport());
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->setProperty("Tag", 2);
    cbKind->hide();
    // Lists and viewports are both watched because mouse events arrive at the viewport, but key
    // and focus events at the list. The box's line edit is watched too, since it receives the
    // typing.
    for (QObject* o :
         {static_cast<QObject*>(lvEnv), static_cast<QObject*>(lvEnv->viewport()), static_cast<QObject*>(lvFiles),
          static_cast<QObject*>(lvFiles->viewport()), static_cast<QObject*>(cbExt_XlatPath),
          static_cast<QObject*>(cbExt_XlatPath->lineEdit()), static_cast<QObject*>(cbKind)})
        o->installEventFilter(this);
    connect(btnXlatPath, &QPushButton::clicked, this, [this] { ChooseXlatPath(); });
    cbBaseLang->setItemDelegate(new TPolyxBaseLangDelegate(cbBaseLang));
    cbBaseLang->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }")); // 20 rows dropped down
    cbBaseLang->installEventFilter(this);
    // Closing the kind list commits it.
    connect(cbKind, &QComboBox::activated, this, [this] {
        // The focus change can already commit through the FocusOut branch of eventFilter. The
        // forced call then finds no editor and returns, and otherwise it does the commit itself.
        if (FEditList) FEditList->setFocus();
        ComboBoxExit(true);
    });
    // Scrolling either list commits the editor.
    for (QTreeWidget* list : {lvEnv, lvFiles}) {
        // The editor's geometry is computed only when it opens, so after scrolling it would lie
        // over a different cell.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ComboBoxExit(true); });
        connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ComboBoxExit(true); });
    }
    connect(pcProject, &QTabWidget::currentChanged, this, [this] {
        ComboBoxExit(true);
        UpdateActions();
    });

    FilesToolBar = new QToolBar(this);
    FilesToolBar->setObjectName(QStringLiteral("FilesToolBar"));
    auto add = [this](const QString& caption, auto slot) {
        QAction* a = FilesToolBar->addAction(caption);
        a->setToolTip(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ProjectAddFile = add(QStringLiteral("Add Files"), [this] { ProjectAddFilesExecute(); });
    ProjectAddFromDirectory =
        add(QStringLiteral("Add from directory"), [this] { ProjectAddFromDirectoryExecute(false); });
    ProjectRemoveFiles = add(QStringLiteral("Remove Files"), [this] { RemoveFilesExecute(); });
    FilesToolBar->addSeparator();
    // The requirements are checked again at the click, and nothing happens without a handler in
    // OnRunUpdaters.
    ProjectRunUpdaters = add(QStringLiteral("Run updaters"), [this] {
        if (AllFieldsEntered(true) && OnRunUpdaters) OnRunUpdaters();
    });
    sbFilesPanel0 = new QLabel(sbFiles);
    sbFilesPanel1 = new QLabel(sbFiles);
    sbFiles->addWidget(sbFilesPanel0);
    sbFiles->addWidget(sbFilesPanel1, 1);
}

void TPolyxProjectPage::SetUpdaterStatus(const QString& text) { sbFilesPanel1->setText(text); }

// Paint and Enter are consumed by returning true. The other branches act and then fall through to
// the base class, so the widget still handles the event itself.
bool TPolyxProjectPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == cbBaseLang && type == QEvent::Paint) {
        // The closed box draws its entry as the list does: id, then name.
        QStylePainter painter(cbBaseLang);
        QStyleOptionComboBox opt;
        opt.initFrom(cbBaseLang);
        opt.editable = false;
        opt.frame = true;
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field =
            cbBaseLang->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cbBaseLang);
        painter.setPen(cbBaseLang->palette().color(QPalette::Text));
        drawBaseLang(&painter, field, cbBaseLang->currentText(), cbBaseLang->font());
        // Consuming the event keeps the combo box from painting itself, which would put the
        // unsplit entry over this drawing.
        return true;
    }
    if (watched == lvEnv->viewport() && type == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The list has taken the press (and the focus) by now.
        if (!DoColClick(at.x(), at.y(), lvEnv, false, cbExt_XlatPath, nullptr, lcExtension))
            DoColClick(at.x(), at.y(), lvEnv, false, cbExt_XlatPath, btnXlatPath, lcXlatPath);
        // Reached whether or not an editor opened. A click in neither column makes both DoColClick
        // calls return false.
        if (!ReadOnly) UpdateXlatPaths();
    } else if (watched == lvFiles->viewport() && type == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Refilled at each click from the registered file types, before DoColClick looks up the
        // cell's text in it. Without a type registry the box stays empty.
        cbKind->clear();
        for (int t = 0; PolyxFileTypes && t < PolyxFileTypes->Count(); ++t)
            cbKind->addItem(PolyxFileTypes->GetPolyxFileType(t)->GetDesc());
        DoColClick(at.x(), at.y(), lvFiles, true, cbKind, nullptr, fcKind);
    } else if (watched == lvEnv && isEnter(event)) {
        // The -1 position means the current row instead of a mouse hit, so Enter opens the
        // extension cell from the keyboard.
        DoColClick(-1, -1, lvEnv, false, cbExt_XlatPath, nullptr, lcExtension);
        return true;
    } else if (watched == lvEnv && type == QEvent::KeyRelease) {
        // Space toggles a check box on the key press, so by the release the check states are up to
        // date.
        UpdateXlatPaths();
    } else if (watched == lvFiles && isEnter(event)) {
        if (QTreeWidgetItem* item = lvFiles->currentItem()) ViewFile(lvFiles->indexOfTopLevelItem(item));
        return true;
    } else if ((watched == lvEnv || watched == lvFiles) && type == QEvent::FocusIn) {
        auto* list = static_cast<QTreeWidget*>(watched);
        // Gives keyboard users a current row to act on. An existing selection is kept, and an
        // empty list is left alone.
        if (list->selectedItems().isEmpty() && list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
    } else if ((watched == cbExt_XlatPath || watched == cbExt_XlatPath->lineEdit() || watched == cbKind)
               && isEnter(event)) {
        // Enter hands the focus back to the list, which commits the editor.
        if (FEditList) FEditList->setFocus();
        ComboBoxExit(true);
        return true;
    } else if ((watched == cbExt_XlatPath || watched == cbKind) && type == QEvent::FocusOut) {
        // Unforced, because the focus may only have moved inside the editor or to its browse
        // button, and then the edit goes on.
        ComboBoxExit(false);
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the editor over one cell and returns true only if it did. It finds the row, commits any
// edit still open, places and fills the box, and records the cell in the FEdit fields for
// ComboBoxExit.
bool TPolyxProjectPage::DoColClick(int x, int y, QTreeWidget* list, bool dropDown, QComboBox* editor,
                                   QPushButton* button, int col)
{
    if (!list || !editor || list->topLevelItemCount() == 0 || ReadOnly) return false;
    QHeaderView* header = list->header();
    QTreeWidgetItem* item = nullptr;
    if (x == -1) {
        item = list->currentItem();
    } else {
        item = list->itemAt(x, y);
        // The section position already allows for horizontal scrolling. With left 100 and width
        // 80, x from 100 to 179 hits the column and 180 misses it.
        const int left = header->sectionViewportPosition(col);
        if (!item || x < left || x >= left + header->sectionSize(col)) return false;
    }
    if (!item) return false;
    // Only languages that are ticked can have their extension or directory edited.
    if (list == lvEnv && item->checkState(lcLanguage) != Qt::Checked) return false;
    // Must come before the box is moved or refilled: the same box may still hold another cell's
    // text, which would be lost.
    ComboBoxExit(true);
    // Scroll before measuring, as the cell's rectangle changes with it. FEditor is null by now, so
    // the scroll bar handlers have nothing to close.
    list->scrollToItem(item);
    const QRect cell = list->visualItemRect(item);
    const int h = std::max(editor->sizeHint().height(), cell.height());
    const int left = header->sectionViewportPosition(col);
    // Leaves room for a square button of side h. With a 200 wide column and h 24 the box gets 174,
    // so the 2 pixel inset, box and button fill the 200 exactly.
    int width = header->sectionSize(col) - (button ? h + 2 : 2);
    // When the column runs past the visible edge, the box is shortened so the button stays in
    // view. With a viewport of 300, left 180 and h 24, the width is 94 and the button ends at 300.
    if (button && left + header->sectionSize(col) > list->viewport()->width())
        width = list->viewport()->width() - left - h - 2;
    editor->setGeometry(left + 2, cell.top(), std::max(width, h), h);
    const QString text = item->text(col);
    if (!dropDown) {
        editor->setEditText(text);
    } else {
        // The first entry containing the cell's text is chosen. An empty text is contained in
        // every entry and so picks the first, while no match gives -1, no selection.
        int found = -1;
        for (int i = 0; i < editor->count() && found < 0; ++i)
            if (editor->itemText(i).contains(text)) found = i;
        editor->setCurrentIndex(found);
    }
    if (button) {
        button->setGeometry(editor->geometry().right() + 1, cell.top(), h, h);
        button->show();
    }
    // Recorded before the editor is shown and focused, because the focus events this causes lead
    // to ComboBoxExit, which reads these fields. A non-null FEditor means an edit is open.
    FEditList = list;
    FEditor = editor;
    FEditButton = button;
    FEditRow = list->indexOfTopLevelItem(item);
    FEditCol = col;
    editor->show();
    editor->setFocus();
    return true;
}

// Hiding a focused widget sends FocusOut while FEditor is still set. ComboBoxExit calls this with
// FCommitting on, so that event cannot start a second commit.
void TPolyxProjectPage::hideEditor()
{
    if (FEditor) FEditor->hide();
    if (FEditButton) FEditButton->hide();
    FEditor = nullptr;
    FEditButton = nullptr;
    FEditList = nullptr;
    FEditRow = FEditCol = -1;
}

// Ends the open edit and writes it to its row. Returns false only when the extension or directory
// was refused; with nothing open, or when called from within a commit, it returns true.
bool TPolyxProjectPage::ComboBoxExit(bool forced)
{
    if (!FEditor || FCommitting) return true;
    if (!forced) {
        // Focus on the box, on a child such as its line edit, or on the browse button means the
        // user is still editing. No focus widget at all counts as having left.
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == FEditor || FEditor->isAncestorOf(focus) || focus == FEditButton)) return true;
    }
    FCommitting = true;
    bool accepted = true;
    const QString text = FEditor->currentText();
    // Null if the row no longer exists. Then nothing is committed and the editor is just closed.
    QTreeWidgetItem* item = FEditList->topLevelItem(FEditRow);
    const QString before = item ? item->text(FEditCol) : QString();
    if (item && FEditor == cbExt_XlatPath) {
        accepted = FEditCol == lcExtension ? CommitExtension(FEditRow, text) : CommitXlatPath(FEditRow, text);
    } else if (item && !text.isEmpty()) {
        CommitKind(FEditRow, text);
    }
    // An accepted edit is a change of the project, so it is not lost unasked.
    if (item && accepted && item->text(FEditCol) != before) FModified = true;
    // Closes the editor even after a refused edit. It has to follow the comparison above, since it
    // resets FEditCol to -1.
    hideEditor();
    FCommitting = false;
    return accepted;
}

// Only fills the box; the directory reaches the row when ComboBoxExit commits the edit.
void TPolyxProjectPage::ChooseXlatPath()
{
    if (!FEditor || FEditor != cbExt_XlatPath) return;
    const QString root = ebRootPath->text();
    // An empty box starts the dialog at the root. A relative entry is resolved below the root, and
    // filePath returns an absolute one unchanged.
    QString dir = cbExt_XlatPath->currentText().isEmpty() ? root : QDir(root).filePath(cbExt_XlatPath->currentText());
    if (!SelectDirectory(QStringLiteral("Select root directory for project:"), QString(), dir)) return;
    // A folder below the root is kept relative to it.
    const QString rel = root.isEmpty() ? dir : QDir(root).relativeFilePath(dir);
    // With root /proj, /proj/de becomes "de", while /other would become "../other" and so is kept
    // as the full path.
    cbExt_XlatPath->setEditText(rel.startsWith(QStringLiteral("..")) ? dir : rel);
}

// The tab widget reports a switch only after it has happened, so refusing one means switching
// back. FPrevPage remembers the page to return to.
void TPolyxProjectPage::AttachPageControl(QTabWidget* pages, std::function<bool()> closeQuery)
{
    FPages = pages;
    FCloseQuery = std::move(closeQuery);
    FPrevPage = pages->currentIndex();
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (FReverting) return;
        const int prev = FPrevPage;
        if (prev >= 0 && prev != index && FPages->widget(prev) == this && !PageChanging()) {
            // Switching back emits currentChanged again. The flag makes that nested call return at
            // once, leaving FPrevPage as it was.
            FReverting = true;
            FPages->setCurrentIndex(prev);
            FReverting = false;
            return;
        }
        // Reached for each switch that was not refused, also for those that come to this page or
        // pass between others.
        FPrevPage = index;
        PageChanged();
    });
}

// Decides whether this page may be left. On a refusal for missing input it shows the reason and
// puts the focus on the control concerned.
bool TPolyxProjectPage::PageChanging()
{
    if (ebRootPath->text().trimmed().isEmpty()) {
        ShowError(QStringLiteral("No root directory entered."));
        pcProject->setCurrentIndex(0);
        ebRootPath->setFocus();
        return false;
    }
    // An empty language list passes; only a filled one with no target row is refused.
    if (lvEnv->topLevelItemCount() > 0 && !anyTargetRow()) {
        ShowError(QStringLiteral("No languages selected."));
        lvEnv->setFocus();
        return false;
    }
    // Rewritten before the close query runs, so the query meets the converted root. A missing
    // query counts as consent.
    ebRootPath->setText(AbsoluteFileName(QString(), QDir::currentPath(), ebRootPath->text()));
    return FCloseQuery ? FCloseQuery() : true;
}

void TPolyxProjectPage::PageChanged()
{
    // Commits first, so that the text of an open cell is in its row before SaveData runs.
    ComboBoxExit(true);
    SaveData();
    // While the files tab is showing, the folder for adding files goes back to the project root.
    if (pcProject->currentIndex() == pcProject->indexOf(lvFiles->parentWidget())) AddFilesDir = ebRootPath->text();
    UpdateActions();
}

void TPolyxProjectPage::UpdateActions()
{
    const bool filesTab = pcProject->currentIndex() == pcProject->indexOf(lvFiles->parentWidget());
    for (QAction* a : {ProjectAddFile, ProjectAddFromDirectory, ProjectRemoveFiles})
        a->setEnabled(filesTab && !ReadOnly);
    // Asked before ProblemText is read, which then explains in the tool tip why the button is
    // disabled. Unlike the three file actions, running updaters does not depend on ReadOnly.
    const bool ready = AllFieldsEntered(false);
    ProjectRunUpdaters->setEnabled(filesTab && ready);
    ProjectRunUpdaters->setToolTip(ready ? QStringLiteral("Run updaters") : ProblemText);
}
