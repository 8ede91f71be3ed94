// The small controls of the translation tools: label, collapse button, hint
// controls and the history combo box.
#include "translationkernel/PolyxControls.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "hostcore/Settings.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

// Adds hover, collapse, hint and history behaviour to plain Qt controls. The list view, list box
// and status bar share one hint path: their event handlers turn the mouse position into a HintAt
// result, and showHint displays it or hides the hint now on screen. The history combo box keeps
// its entries in the registry under RootKey and KeyPath, and UpdateHistory moves the current text
// to the top before it saves them. The menu help context is 0 until initialization has run.
int hcPolyxActionPopupMenu = 0;
QString NewString;

const QString sPolyxEditSelection = QStringLiteral("Edit selection");
const QString sPolyxEnterValue = QStringLiteral("Enter a value:");
const QString sPolyxEditTypeUnknown = QStringLiteral("The edit type for the selection could not be determined.");
const QString sPolyxMixedEditTypes =
    QStringLiteral("The selection includes '%s' values of different types. The mass edit cannot be performed.");
const QString sPolyxProcessCanceled = QStringLiteral("Process canceled by user");
const QString sPolyxInteger = QStringLiteral("Integer");
const QString sPolyxFloat = QStringLiteral("Float");
const QString sPolyxDefault = QStringLiteral("Default");
const QString sPolyxComment = QStringLiteral("Comment");

namespace {

// Hint windows cover the area exactly: 2 pixels left and up of its corner.
TPolyxHint makeHint(const QWidget* w, const QString& text, const QRect& area)
{
    return {text, area, w->mapToGlobal(area.topLeft()) - QPoint(2, 2)};
}

// Hints come at once, as the mouse moves, and stay until it leaves their
// area (a day counts as never).
bool showHint(QWidget* w, QEvent* event, const std::optional<TPolyxHint>& hint)
{
    if (event->type() != QEvent::ToolTip && event->type() != QEvent::MouseMove) return false;
    // The time comes to 86,400,000 milliseconds, which still fits an int.
    if (hint) QToolTip::showText(hint->Place, hint->Text, w, hint->Area, 24 * 60 * 60 * 1000);
    else QToolTip::hideText();
    if (event->type() == QEvent::ToolTip) event->accept();
    // A tooltip event counts as handled, so Qt's own tooltip processing does not follow. A mouse
    // move is reported as unhandled, because the control still needs it for its normal mouse work.
    return event->type() == QEvent::ToolTip;
}

// Callers must have checked the event type first: anything that is not a tooltip event is cast to
// a mouse event without a test.
QPoint eventPos(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) return static_cast<QHelpEvent*>(event)->pos();
    return static_cast<QMouseEvent*>(event)->position().toPoint();
}

} // namespace

// ---- label -----------------------------------------------------------------------------

TPolyxLabel::TPolyxLabel(QWidget* parent) : QLabel(parent) {}

void TPolyxLabel::MouseEnter()
{
    if (AutoHiLight) {
        QPalette p = palette();
        const QColor hi = QApplication::palette().color(QPalette::Highlight);
        // The palette is set only when the colour really differs, which spares a needless palette
        // change and repaint.
        if (p.color(QPalette::WindowText) != hi) {
            p.setColor(QPalette::WindowText, hi);
            setPalette(p);
        }
    }
    if (OnMouseEnter) OnMouseEnter(this);
}

void TPolyxLabel::MouseLeave()
{
    QPalette p = palette();
    // The colour returns to the application's text colour, since MouseEnter keeps no copy of the
    // one it replaced.
    p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    setPalette(p);
    if (OnMouseLeave) OnMouseLeave(this);
}

void TPolyxLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    MouseEnter();
}

void TPolyxLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    MouseLeave();
}

// ---- collapse button -------------------------------------------------------------------

QString PolyxSymbolGlyph(QChar glyph)
{
    // A character without an entry here is returned as it is, so MinimizeChar and MaximizeChar may
    // also hold a ready-made symbol.
    switch (glyph.unicode()) {
    case '3': return QStringLiteral("\u25C0"); // left
    case '4': return QStringLiteral("\u25B6"); // right
    case '5': return QStringLiteral("\u25B2"); // up
    case '6': return QStringLiteral("\u25BC"); // down
    case 't': return QStringLiteral("\u25B4"); // small up
    case 'u': return QStringLiteral("\u25BE"); // small down
    case 'v': return QStringLiteral("\u25BC"); // down
    default: return QString(glyph);
    }
}

// The button starts out resizing its own parent. The closing SetOrientation call chooses both
// arrow characters and shows the first glyph, so it must stay in the constructor.
TResizeButton::TResizeButton(QWidget* parent) : QToolButton(parent), TargetControl(parent)
{
    setAutoRaise(true);
    setFixedHeight(17);
    SetOrientation(oVertical);
}

void TResizeButton::SetOrientation(TOrientation value)
{
    orientation_ = value;
    if (value == oHorizontal) {
        MinimizeChar = QLatin1Char('4'); // shown while expanded
        MaximizeChar = QLatin1Char('3'); // shown while collapsed
    } else {
        MinimizeChar = QLatin1Char('5');
        MaximizeChar = QLatin1Char('v');
    }
    showGlyph();
}

void TResizeButton::showGlyph() { setText(PolyxSymbolGlyph(expanded_ ? MinimizeChar : MaximizeChar)); }

// Collapsing stores the current width or height in SaveSize and expanding goes back to that
// number, so a collapse normally comes before an expand. Only the dimension along the orientation
// changes. Without a target, neither the state nor the glyph changes.
void TResizeButton::SetExpanded(bool value)
{
    if (!TargetControl) return;
    expanded_ = value;
    const bool horizontal = orientation_ == oHorizontal;
    // A button that collapses its own parent must stay visible to open it again, so the parent
    // shrinks to the size of the button: 17 pixels high in the vertical case, from the fixed
    // height. A MinSize set beforehand is kept.
    if (TargetControl == parentWidget() && MinSize == 0) MinSize = horizontal ? width() : height();
    if (value) {
        if (horizontal) TargetControl->resize(SaveSize, TargetControl->height());
        else TargetControl->resize(TargetControl->width(), SaveSize);
    } else {
        SaveSize = horizontal ? TargetControl->width() : TargetControl->height();
        if (horizontal) TargetControl->resize(MinSize, TargetControl->height());
        else TargetControl->resize(TargetControl->width(), MinSize);
    }
    showGlyph();
}

void TResizeButton::Click()
{
    // The state changes before click() emits the clicked signal, so connected handlers already
    // find the target resized.
    SetExpanded(!expanded_);
    click();
}

// ---- hint controls ---------------------------------------------------------------------

TPolyxListView::TPolyxListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    // Without tracking, Qt sends mouse moves only while a button is held, and hints would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnHScroll) OnHScroll(this);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnVScroll) OnVScroll(this);
    });
}

QTreeWidgetItem* TPolyxListView::ColSelected(int x, int y, int column) const
{
    QTreeWidgetItem* item = itemAt(QPoint(x, y));
    if (!item) return nullptr;
    // The header takes scrolling and moved columns into account here, so column is the logical
    // number and not the place on screen.
    return header()->logicalIndexAt(x) == column ? item : nullptr;
}

std::optional<TPolyxHint> TPolyxListView::HintAt(const QPoint& pos) const
{
    // HintCols holds column numbers parted by semicolons. With "0;2" and the pointer over column
    // 2, the first part finds no item and the second one does. Parts that are not numbers are
    // skipped, and a blank HintCols turns hints off.
    if (HintCols.trimmed().isEmpty()) return std::nullopt;
    for (const QString& part : HintCols.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int column = part.trimmed().toInt(&ok);
        if (!ok) continue;
        QTreeWidgetItem* item = ColSelected(pos.x(), pos.y(), column);
        if (!item) continue;
        const QRect row = visualItemRect(item);
        // The section position already includes the scroll offset, so the cell is in viewport
        // coordinates, which makeHint maps to the screen.
        const QRect cell(header()->sectionViewportPosition(column), row.top(), header()->sectionSize(column),
                         row.height());
        QString hint;
        if (OnGetHint) OnGetHint(const_cast<TPolyxListView*>(this), item, column, hint);
        // The text stays empty when no handler is set or the handler leaves it so, and then no
        // hint appears.
        if (hint.isEmpty()) return std::nullopt;
        return makeHint(viewport(), hint, cell);
    }
    return std::nullopt;
}

bool TPolyxListView::viewportEvent(QEvent* event)
{
    if ((event->type() == QEvent::ToolTip || event->type() == QEvent::MouseMove)
        && showHint(viewport(), event, HintAt(eventPos(event))))
        return true;
    return QTreeWidget::viewportEvent(event);
}

THintListBox::THintListBox(QWidget* parent) : QListWidget(parent) { viewport()->setMouseTracking(true); }

std::optional<TPolyxHint> THintListBox::HintAt(const QPoint& pos) const
{
    QListWidgetItem* item = itemAt(pos);
    if (!item) return std::nullopt;
    // An item is as wide as the client area, as in a list box.
    QRect rect = visualItemRect(item);
    rect.setRight(viewport()->width() - 1);
    if (!rect.isValid() || item->text().isEmpty() || pos.y() > rect.bottom()) return std::nullopt;
    const QFontMetrics fm(item->font());
    const QRect needed = fm.boundingRect(item->text());
    // Only text wider than the row or taller than the view needs a hint; an entry that can be read
    // in full gets none.
    if (fm.horizontalAdvance(item->text()) <= rect.width() && needed.height() <= viewport()->height())
        return std::nullopt;
    return makeHint(viewport(), item->text(), rect);
}

bool THintListBox::viewportEvent(QEvent* event)
{
    if ((event->type() == QEvent::ToolTip || event->type() == QEvent::MouseMove)
        && showHint(viewport(), event, HintAt(eventPos(event))))
        return true;
    return QListWidget::viewportEvent(event);
}

THintStatusBar::THintStatusBar(QWidget* parent) : QStatusBar(parent) { setMouseTracking(true); }

std::optional<TPolyxHint> THintStatusBar::HintAt(const QPoint&) const
{
    // The position plays no part, as the whole bar is a single hint area. The hint shows
    // OriginalText, and only when that does not fit.
    if (OriginalText.isEmpty()) return std::nullopt;
    const QRect client = contentsRect();
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(OriginalText) <= client.width() && fm.height() <= client.height()) return std::nullopt;
    return makeHint(this, OriginalText, client);
}

bool THintStatusBar::event(QEvent* event)
{
    if ((event->type() == QEvent::ToolTip || event->type() == QEvent::MouseMove)
        && showHint(this, event, HintAt(eventPos(event))))
        return true;
    return QStatusBar::event(event);
}

// ---- history combo box -----------------------------------------------------------------

TPolyxHistoryComboBox::TPolyxHistoryComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

QString TPolyxHistoryComboBox::key() const
{
    // The result starts with exactly one added backslash at most: RootKey "Software" and KeyPath
    // "Tools" give "\Software\Tools", and so does a RootKey of "\Software".
    const QString root = RootKey.startsWith(QLatin1Char('\\')) ? RootKey : QLatin1Char('\\') + RootKey;
    return root + QLatin1Char('\\') + KeyPath;
}

QStringList PolyxLoadHistoryItems(const QString& key)
{
    QStringList items;
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key)) return items;
    // Checking the type before reading makes a missing Count, or one stored as another type, give
    // an empty list.
    if (reg.GetDataType(QStringLiteral("Count")) != rdInteger) return items;
    const int count = reg.ReadInteger(QStringLiteral("Count"));
    // Every stored entry counts; a count beyond the last stored "Item"
    // value finds nothing more, so the walk ends there.
    int last = -1;
    for (const QString& name : reg.GetValueNames()) {
        if (!name.startsWith(QLatin1String("Item"))) continue;
        bool ok = false;
        const int i = name.mid(4).toInt(&ok);
        if (ok && i > last) last = i;
    }
    // With a Count of 5 and stored values Item0, Item1 and Item3, last is 3, so the loop tries 0
    // to 3, passes over the gap at 2 and returns three entries. A huge Count therefore costs no
    // extra time.
    for (int i = 0; i < count && i <= last; ++i) {
        const QString name = QStringLiteral("Item%1").arg(i);
        const TRegDataType t = reg.GetDataType(name);
        if (t != rdString && t != rdExpandString) continue;
        QString item = reg.ReadString(name);
        // A string may have been stored together with its terminating null, which would otherwise
        // become part of the entry.
        if (item.endsWith(QChar(0))) item.chop(1);
        items << item;
    }
    return items;
}

void TPolyxHistoryComboBox::LoadHistory()
{
    // Clearing and refilling the list can change the edit text, so it is set aside here and put
    // back last.
    const QString text = currentText();
    clear();
    {
        // The inner block ends this registry object's life before PolyxLoadHistoryItems opens the
        // same key with its own.
        TRegistry reg;
        reg.OpenKey(key(), true); // the key is made when missing
    }
    addItems(PolyxLoadHistoryItems(key()));
    setEditText(text);
}

void TPolyxHistoryComboBox::SaveHistory()
{
    // Declared first and so destroyed last, it spans all the registry work below.
    kx::SettingsUpdate bracket;
    TRegistry reg;
    if (!reg.OpenKey(key(), true)) return;
    // Entries of a longer earlier list go.
    for (const QString& name : reg.GetValueNames())
        if (name.startsWith(QStringLiteral("Item"))) reg.DeleteValue(name);
    reg.WriteInteger(QStringLiteral("Count"), count());
    for (int i = 0; i < count(); ++i) reg.WriteString(QStringLiteral("Item%1").arg(i), itemText(i));
}

void TPolyxHistoryComboBox::UpdateHistory()
{
    const QString text = currentText();
    if (text.isEmpty()) return;
    // Taking out an earlier copy first keeps the text from appearing twice: A, B, C with B entered
    // becomes B, A, C. Entries that differ only in case stay separate.
    const int at = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) removeItem(at);
    insertItem(0, text);
    while (count() > MaxHistory) removeItem(count() - 1);
    setCurrentIndex(0);
    SaveHistory();
}

void TPolyxHistoryComboBox::FillTextBox() { setEditText(count() > 0 ? itemText(0) : QString()); }

namespace PolyxControls {

void initialization() { hcPolyxActionPopupMenu = 7106; }

void finalization() { NewString.clear(); }

} // namespace PolyxControls
