// The search results: the owner-drawn list of hits with the match
// highlighted, and the dockable window that holds it, jumps to a hit and
// saves its rows.
#include "translationkernel/PolyxSearchResults.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxTranslatorForm.h"

#include "loom/Dialogs.h"
#include "loom/Fonts.h"
#include "rtl/StringList.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

// Turns search hits into rows that are painted in pieces and can be double-clicked to reach the
// place they came from. AddSearchResult copies a TSearchLineRec into a TSearchResultAttr and hands
// it to the list box, which keeps it at the same index as its row. The delegate reads that object
// back through GetObjects to choose icon, fonts and colours, and ResultsDblClick reads it to
// select a tree node or load the file. Rows without an object are plain messages: they are drawn
// as bare text and lead nowhere. BeginUpdate and EndUpdate calls must be paired around bulk
// additions.
TfrmPolyxSearchResults* frmPolyxSearchResults = nullptr;

namespace polyxsearchresults {

// AddSearchResult fills %1 to %3 with strings in one call and the line number in a second, giving
// for example "German: main.txt(Comment, 12): ".
const QString sFindInFilesHeader = QStringLiteral("%1: %2(%3, %4): ");
const QString sGridHeader = QStringLiteral("%1(%2, %3): ");

// Callers pass whatever the font tables hold; a null entry falls back to the list's own font.
QFont gridFont(const TFont* f, const QFont& fallback) { return f ? f->ToQFont() : fallback; }

} // namespace polyxsearchresults

using namespace polyxsearchresults;

// ---- the list of hits ------------------------------------------------------------------------

class TPolyxListBoxDelegate : public QStyledItemDelegate {
public:
    explicit TPolyxListBoxDelegate(TPolyxListBox* box) : QStyledItemDelegate(box), box_(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height differs from row to row because it depends on the font of the hit's language,
        // so it is asked of the box by row number.
        return QSize(option.rect.width(), box_->RowHeight(index.row()));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = box_->palette();
        const QColor window = pal.color(QPalette::Base);
        const QColor highlight = pal.color(QPalette::Highlight);
        const QColor normalText = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        // The pen and font changes below must not leak into the next row, so both ways out of this
        // method call restore().
        p->save();
        p->fillRect(option.rect, selected ? highlight : window);
        const TSearchResultAttr* hit = box_->GetObjects(index.row());
        QRect r = option.rect;
        p->setPen(normalText);
        // No object means a plain message added through LBAdd; its caption is drawn whole, without
        // icon or highlight.
        if (!hit) {
            p->setFont(box_->font());
            p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            p->restore();
            return;
        }
        const bool editable =
            hit->AColInfo.Sync == SyncCurrText || hit->AColInfo.Sync == SyncStatus || hit->AColInfo.Sync == SyncComment;
        const QImage& image = editable ? box_->EditBitmap() : box_->NonEditBitmap();
        // The icon is scaled to a square as high as the row. With the row at left 0 and 16 high it
        // covers 2 to 17, so the header starts at x = 19, even when there is no image.
        const QRect square(r.left() + 2, r.top(), r.height(), r.height());
        if (!image.isNull()) p->drawImage(square, image);
        int x = square.right() + 2;
        p->setFont(box_->font());
        p->drawText(QRect(x, r.top(), r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft, hit->AHeader);
        x += QFontMetrics(box_->font()).horizontalAdvance(hit->AHeader);
        const QFont rowFont = box_->RowFont(index.row());
        // ASelStart counts from 1. For "the cat sat" with ASelStart 5 and ASelLen 3, start is 4
        // and the pieces are "the ", "cat" and " sat". Both values are clamped to the text, so a
        // position or length beyond its end gives a shorter or empty match instead of a bad range.
        const int start = std::clamp(hit->ASelStart - 1, 0, int(hit->AText.size()));
        const int len = std::clamp(hit->ASelLen, 0, int(hit->AText.size()) - start);
        const QString before = hit->AText.left(start);
        const QString match = hit->AText.mid(start, len);
        const QString after = hit->AText.mid(start + len);
        const bool whole = start == 0 && len == hit->AText.size();
        // Draws one piece at x and moves x on by its width in the same font, so the calls must
        // come in reading order and measure with the font they draw with.
        auto piece = [&](const QString& text, const QFont& font, const QColor& color) {
            p->setFont(font);
            p->setPen(color);
            p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += QFontMetrics(font).horizontalAdvance(text);
        };
        piece(before, rowFont, normalText);
        QFont matchFont = rowFont;
        // Bold sets a partial match off from its surroundings; a match that fills the whole text
        // has none and is marked by colour alone.
        if (!whole) matchFont.setBold(true);
        piece(match, matchFont, TPolyxListBox::MatchColor(whole, selected, window, highlight));
        piece(after, rowFont, normalText);
        p->restore();
    }

private:
    TPolyxListBox* box_;
};

TPolyxListBox::TPolyxListBox(QWidget* parent) : QListWidget(parent)
{
    // The box is the delegate's parent, so Qt deletes the delegate with it.
    setItemDelegate(new TPolyxListBoxDelegate(this));
    // Uniform sizes would let the view measure one row and reuse its height, which is wrong for
    // rows with different fonts.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

TPolyxListBox::~TPolyxListBox() = default;

int TPolyxListBox::LBAdd(const QString& caption) { return LBAddObject(caption, nullptr); }

// Takes ownership of object, which may be null. A slot is stored even for null, because
// FTheObjects and the rows are matched purely by index. Returns the index of the new row.
int TPolyxListBox::LBAddObject(const QString& caption, TSearchResultAttr* object)
{
    addItem(caption);
    FTheObjects.emplace_back(object);
    return count() - 1;
}

// With clearItems false the rows stay but lose their objects, so they are then painted as plain
// captions and a double-click on them jumps nowhere.
void TPolyxListBox::ClearAll(bool clearItems)
{
    if (clearItems) clear();
    FTheObjects.clear();
}

// Returns null both for an index out of range and for a plain message, so callers need a single
// check. The list keeps ownership; the pointer dies with ClearAll.
TSearchResultAttr* TPolyxListBox::GetObjects(int index) const
{
    return index >= 0 && index < int(FTheObjects.size()) ? FTheObjects[index].get() : nullptr;
}

void TPolyxListBox::LBInvalidate()
{
    // Every row is measured again.
    doItemsLayout();
    viewport()->update();
}

// Treats the bottom-left pixel as the background colour and clears every pixel that matches it
// exactly. The conversion to ARGB32 comes first because the result needs an alpha channel. The key
// is read before the loop, so clearing that corner itself does no harm.
QImage TPolyxListBox::makeTransparent(const QImage& bitmap)
{
    if (bitmap.isNull()) return bitmap;
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == key) out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return out;
}

void TPolyxListBox::SetEditBitmap(const QImage& bitmap)
{
    FEditBitmap = makeTransparent(bitmap);
    viewport()->update();
}

void TPolyxListBox::SetNonEditBitmap(const QImage& bitmap)
{
    FNonEditBitmap = makeTransparent(bitmap);
    viewport()->update();
}

// Text columns use the font of the language they are in: the translation's LCID for current text,
// the original's for original text. Both the current and the previous version of a text share a
// case. Comments and other columns have fonts of their own, and a missing font ends in the list's
// font.
QFont TPolyxListBox::RowFont(int index) const
{
    const TSearchResultAttr* hit = GetObjects(index);
    if (!hit) return font();
    switch (hit->AColInfo.Sync) {
    case SyncCurrText:
    case SyncPrevCurrText: return gridFont(PolyxGridFonts ? PolyxGridFonts->GetFont(hit->AXlatLCID) : nullptr, font());
    case SyncOrigText:
    case SyncPrevOrigText: return gridFont(PolyxGridFonts ? PolyxGridFonts->GetFont(hit->AOrigLCID) : nullptr, font());
    case SyncComment: return gridFont(PolyxGridCommentFont, font());
    default: return gridFont(PolyxGridDefaultFont, font());
    }
}

int TPolyxListBox::RowHeight(int index) const
{
    const int base = QFontMetrics(font()).height() + PPI96(1);
    if (!GetObjects(index)) return base;
    // The header is drawn in the list's font and the text in the row's font, so the taller one
    // decides. With heights 15 and 20 and PPI96(1) equal to 1, the row is 21 high.
    return std::max(base, QFontMetrics(RowFont(index)).height() + PPI96(1));
}

// Picks a colour by case and swaps it when it would vanish into the background it is compared
// with. A partial match in an unselected row is blue, or red on a blue window; in a selected row
// it is yellow, or teal on a yellow highlight.
QColor TPolyxListBox::MatchColor(bool wholeText, bool selected, const QColor& window, const QColor& highlight)
{
    if (wholeText) {
        if (!selected) return window == QColor(Qt::red) ? QColor(Qt::blue) : QColor(Qt::red);
        return window == QColor(0, 255, 0) ? QColor(Qt::red) : QColor(0, 255, 0);
    }
    if (!selected) return window == QColor(Qt::blue) ? QColor(Qt::red) : QColor(Qt::blue);
    return highlight == QColor(Qt::yellow) ? QColor(0, 128, 128) : QColor(Qt::yellow);
}

// ---- the results window -------------------------------------------------------------------------

TfrmPolyxSearchResults::TfrmPolyxSearchResults(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Search results"));
    setObjectName(QStringLiteral("frmPolyxSearchResults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ilboxResults = new TPolyxListBox(this);
    ilboxResults->setObjectName(QStringLiteral("ilboxResults"));
    layout->addWidget(ilboxResults);
    QObject::connect(ilboxResults, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem* item) { ResultsDblClick(ilboxResults->row(item)); });
    FPopup = new QMenu(this);
    QAction* clearAction = FPopup->addAction(QStringLiteral("Clear messages"));
    QAction* saveAction = FPopup->addAction(QStringLiteral("Save messages..."));
    QObject::connect(clearAction, &QAction::triggered, this, [this] { RequestToClear(true); });
    QObject::connect(saveAction, &QAction::triggered, this, [this] { SaveMessages(); });
    // The enabled states are worked out each time the menu opens, so they follow the list's
    // current content.
    QObject::connect(FPopup, &QMenu::aboutToShow, this, [this, clearAction, saveAction] {
        clearAction->setEnabled(ClearEnabled());
        saveAction->setEnabled(SaveEnabled());
    });
    ilboxResults->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ilboxResults, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { FPopup->popup(ilboxResults->mapToGlobal(at)); });
    // Rows are measured with the shared grid fonts, so a font change needs a new layout as well as
    // a repaint. The handler is registered under this window and captures it.
    if (PolyxGridFonts)
        PolyxGridFonts->AddFontChangeEvent(this, [this](TPolyxGridFonts*) { ilboxResults->LBInvalidate(); });
}

TfrmPolyxSearchResults::~TfrmPolyxSearchResults()
{
    // Without this the font table would keep a handler that points to a destroyed window.
    if (PolyxGridFonts) PolyxGridFonts->RemoveFontChangeEvent(this);
}

void TfrmPolyxSearchResults::AddItem(const QString& caption) { ilboxResults->LBAdd(caption); }

void TfrmPolyxSearchResults::AddSearchResult(const TSearchLineRec& rec)
{
    auto hit = std::make_unique<TSearchResultAttr>();
    hit->AOrigLCID = rec.AOrigLCID;
    hit->AXlatLCID = rec.AXlatLCID;
    hit->AFileName = rec.AFileName;
    hit->AFileType = rec.AFileType;
    hit->AColAsEnum = rec.AColAsEnum;
    hit->AColInfo = rec.AColInfo;
    hit->AMgrLine = rec.AMgrLine;
    hit->ADisplayLine = rec.ADisplayLine;
    // Find-in-files hits show the language and the bare file name; other hits show AFileName as it
    // was given.
    hit->AHeader = rec.AIsFindInFiles ? sFindInFilesHeader
                                            .arg(LCIDToLangName(rec.AXlatLCID), QFileInfo(rec.AFileName).fileName(),
                                                 rec.AColInfo.Caption)
                                            .arg(rec.ADisplayLine)
                                      : sGridHeader.arg(rec.AFileName, rec.AColInfo.Caption).arg(rec.ADisplayLine);
    hit->AText = rec.ATemplate;
    hit->ASelStart = rec.AFoundPos;
    // The highlight is as long as the search pattern, counted from AFoundPos.
    hit->ASelLen = int(rec.APattern.size());
    // The caption is what SaveToFile writes, while the delegate paints from AHeader and AText, so
    // a change to the row's wording has to keep both in step.
    const QString caption = hit->AHeader + hit->AText;
    ilboxResults->LBAddObject(caption, hit.release());
}

// A forced request, such as the menu's, also drops the persistent mark, so later unforced requests
// clear the list again. An unforced one leaves persistent results alone.
void TfrmPolyxSearchResults::RequestToClear(bool forceIt)
{
    if (forceIt) {
        FPersistentResults = false;
        Clear();
    } else if (!FPersistentResults) {
        Clear();
    }
}

void TfrmPolyxSearchResults::Clear() { ilboxResults->ClearAll(true); }

void TfrmPolyxSearchResults::BeginUpdate()
{
    // Calls may nest: painting stops at the first BeginUpdate and resumes at the matching last
    // EndUpdate. An EndUpdate too many is ignored and cannot push the counter below zero.
    if (FUpdating++ == 0) ilboxResults->setUpdatesEnabled(false);
}

void TfrmPolyxSearchResults::EndUpdate()
{
    if (FUpdating > 0 && --FUpdating == 0) ilboxResults->setUpdatesEnabled(true);
}

bool TfrmPolyxSearchResults::HasResults() const { return ilboxResults->count() > 0; }

void TfrmPolyxSearchResults::EndDock(bool intoTarget)
{
    FDocked = intoTarget;
    FNeedsToBeDocked = !intoTarget;
}

void TfrmPolyxSearchResults::DockInto(QWidget* panel)
{
    if (!panel) return;
    setParent(panel);
    if (!panel->layout()) {
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(this);
    // Comes last because setParent hides a visible widget, which runs hideEvent and overwrites
    // FNeedsToBeDocked.
    EndDock(true);
}

void TfrmPolyxSearchResults::hideEvent(QHideEvent* event)
{
    // Remembers whether the window was docked at the moment it was hidden.
    FNeedsToBeDocked = FDocked;
    QWidget::hideEvent(event);
}

// Does nothing for a window that is already hidden, so WasVisible keeps its value. When the window
// closes itself, the dock panel is squeezed to at most 3 pixels and its splitter hidden.
void TfrmPolyxSearchResults::CloseQuery(bool closesItself)
{
    if (!isVisible()) return;
    WasVisible = true;
    if (closesItself && GlobalParentDockPanel) {
        GlobalParentDockPanel->setMaximumHeight(3);
        if (GlobalParentDockSplitter) GlobalParentDockSplitter->hide();
    }
}

void TfrmPolyxSearchResults::ResultsDblClick(int index)
{
    // Loading a file and the processEvents call below can run other handlers, so a second jump is
    // refused until this one ends. The Reset object clears the flag on every way out, exceptions
    // included.
    if (FInDblClick) return;
    FInDblClick = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FInDblClick};
    // Runs before the hit is looked up, so it is also called for plain messages, and a list it
    // clears simply yields no hit.
    if (OnJumping) OnJumping();
    const TSearchResultAttr* hit = ilboxResults->GetObjects(index);
    if (!hit) return;
    const TSearchResultAttr jump = *hit; // the list may be cleared while the file opens
    // A hit in another file is reached by selecting its node in the tree; if no node has that path
    // the jump is given up. Without a tree, or when the file is already selected, the file type
    // loads it directly.
    if (GlobalParentTreeView && jump.AFileName != GetSelectedPath()) {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(GlobalParentTreeView); *it && !found; ++it) {
            auto* info = reinterpret_cast<PNodeInfo>((*it)->data(0, Qt::UserRole).value<quintptr>());
            if (info && info->Path == jump.AFileName) found = *it;
        }
        if (!found) return;
        // Set before the selection changes, because currentItemChanged handlers run inside
        // setCurrentItem and can then read the target. It is set again afterwards so that it holds
        // this hit whatever those handlers did to it.
        GlobalPoint = TGlobalPoint{jump.AColAsEnum, jump.AMgrLine};
        QTreeWidgetItem* previous = GlobalParentTreeView->currentItem();
        GlobalParentTreeView->setCurrentItem(found);
        // Qt emits nothing when the item is already current, so the signal is sent by hand to get
        // the same reaction.
        if (previous == found) emit GlobalParentTreeView->currentItemChanged(found, previous);
        GlobalPoint = TGlobalPoint{jump.AColAsEnum, jump.AMgrLine};
    } else if (jump.AFileType) {
        TPolyxGrid* grid = FGrid;
        if (grid) grid->BeginUpdate();
        try {
            jump.AFileType->LoadFile(jump.AFileName, jump.AColAsEnum, jump.AMgrLine);
        } catch (...) {
            // The grid must leave its update state on failure too, before the exception travels on
            // to the caller.
            if (grid) grid->ForceEndUpdate(true);
            throw;
        }
        if (grid) grid->ForceEndUpdate(true);
    }
    if (FGrid && FGrid->window() && FGrid->isVisible()) {
        FGrid->setFocus();
        // Lets pending paints and focus changes happen now, while key presses and mouse clicks
        // stay queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

bool TfrmPolyxSearchResults::SaveToFile(const QString& fileName) const
{
    TStringList lines;
    // Takes the captions of all rows in order, plain messages included.
    for (int i = 0; i < ilboxResults->count(); ++i) lines.Add(ilboxResults->item(i)->text());
    lines.SaveToFile(fileName);
    return true;
}

// Returns false when there is nothing to save or the dialog is cancelled.
bool TfrmPolyxSearchResults::SaveMessages()
{
    if (!HasResults()) return false;
    TSaveDialog dialog;
    dialog.Title = QStringLiteral("Save As");
    dialog.Filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    dialog.DefaultExt = QStringLiteral("txt");
    dialog.InitialDir = RootDir();
    if (!dialog.Execute()) return false;
    QString name = dialog.FileName;
    // A name without an extension gets one: "hits" becomes "hits.txt", while "hits.csv" stays as
    // typed.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    return SaveToFile(name);
}
