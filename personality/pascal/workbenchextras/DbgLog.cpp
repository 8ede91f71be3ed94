// The Event Log view over the debugger manager's log.
#include "workbenchextras/DbgLog.h"

#include "workbenchextras/DebugLogOptDlg.h"

#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace DbgLog {

namespace {

// Pairs of label and pattern, separated by bars.
const QString kTextFileFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*");
const QString kFileOverwritePrompt = QStringLiteral("File %s already exists.  Overwrite?");

} // namespace

// --- Rows -----------------------------------------------------------------------

int TDebugLogModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : rows_; }

// Checks the row against the live log and not against rows_, because the log can change before the
// next Sync. Three lines of text at a LineHeight of 20 give a height of 60; the width is left open
// as -1. Without log colours the empty result leaves the view its own.
QVariant TDebugLogModel::data(const QModelIndex& Index, int Role) const
{
    const auto& log = DebugMgr().Log();
    const int row = Index.row();
    if (!Index.isValid() || row < 0 || row >= log.size()) return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: ++Fetched; return log[row].Text;
    case Qt::SizeHintRole: return QSize(-1, TDebugLogView::LineCount(log[row].Text) * LineHeight);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!DebugMgr().Options().UseLogColors()) return {};
        QColor fg, bg;
        TDebugLogView::GetColors(row, false, fg, bg);
        return Role == Qt::ForegroundRole ? fg : bg;
    }
    default: return {};
    }
}

// Takes the row count together with the manager's drop counter and generation. Sync measures later
// changes against these three values, so they have to be recorded together.
void TDebugLogModel::Reset()
{
    beginResetModel();
    Fetched = 0;
    rows_ = static_cast<int>(DebugMgr().Log().size());
    dropped_ = DebugMgr().LogDropped();
    generation_ = DebugMgr().LogGeneration();
    endResetModel();
}

// Turns what happened to the log since the last call into row removals at the top and insertions
// at the end, which keeps selection and scroll position. With 100 rows known, 5 entries dropped
// since and 98 in the log now, rows 0 to 4 go, 95 remain and rows 95 to 97 are added.
void TDebugLogModel::Sync()
{
    const TDebuggerMgr& mgr = DebugMgr();
    const int size = static_cast<int>(mgr.Log().size());
    const std::uint64_t drop = mgr.LogDropped() - dropped_;
    // A new generation, or more drops than there are known rows, leaves nothing to carry over. The
    // difference is unsigned, so a counter that went backwards wraps to a huge number and also
    // ends in a reset.
    if (mgr.LogGeneration() != generation_ || drop > static_cast<std::uint64_t>(rows_)) {
        Reset();
        return;
    }
    if (drop > 0) {
        // Qt wants the range announced before the count changes, and the last row is inclusive,
        // hence the -1.
        beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
        rows_ -= static_cast<int>(drop);
        dropped_ = mgr.LogDropped();
        endRemoveRows();
    }
    if (size > rows_) {
        beginInsertRows({}, rows_, size - 1);
        rows_ = size;
        endInsertRows();
    } else if (size < rows_) {
        Reset();
    }
}

// --- The view -------------------------------------------------------------------

TDebugLogView::TDebugLogView(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("DebugLogView"));
    setWindowTitle(QStringLiteral("Events"));
    FModel = new TDebugLogModel(this);
    // At least 20 pixels a line, even with a small font.
    FModel->LineHeight = std::max(QFontMetrics(font()).height(), 20);
    FLogTree = new QListView(this);
    FLogTree->setObjectName(QStringLiteral("LogTree"));
    // Must come before the selection model is connected below, since setting a model gives the
    // view a new selection model.
    FLogTree->setModel(FModel);
    FLogTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Entries with several lines are taller than the others. Word wrap stays off because the
    // height is computed from the line breaks in the text alone.
    FLogTree->setUniformItemSizes(false);
    FLogTree->setWordWrap(false);
    FLogTree->setAutoScroll(false); // the view scrolls to new entries itself
    FLogTree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLogTree);

    FLogPopupMenu = new QMenu(this);
    FLogPopupMenu->setObjectName(QStringLiteral("LogPopupMenu"));
    FClearLogItem = FLogPopupMenu->addAction(QStringLiteral("&Clear Events"), this, [this] { ClearLogItemClick(); });
    FSaveLogItem =
        FLogPopupMenu->addAction(QStringLiteral("&Save Events to File..."), this, [this] { SaveLogItemClick(); });
    FAddCommentItem =
        FLogPopupMenu->addAction(QStringLiteral("&Add Comment..."), this, [this] { AddCommentItemClick(); });
    FLogPopupMenu->addSeparator();
    FOptionsItem = FLogPopupMenu->addAction(QStringLiteral("&Properties"), this, [this] { OptionsItemClick(); });
    connect(FLogPopupMenu, &QMenu::aboutToShow, this, [this] { LogPopupMenuPopup(); });
    connect(FLogTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FLogPopupMenu->popup(FLogTree->viewport()->mapToGlobal(p)); });
    connect(FLogTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { LogTreeFocusChanged(current.row()); });

    // The view lives subscribed to both events.
    FLogCookie = DebugMgr().LogListChanged.Add([this] { LogListChanged(); });
    FOptionsCookie = DebugMgr().DebugOptionsChanged.Add([this] { DebugOptionsChanged(); });
    // Picks up the entries logged before the view existed.
    LogListChanged();
}

// The handlers capture this view, so both must be removed before it goes.
TDebugLogView::~TDebugLogView()
{
    DebugMgr().LogListChanged.Remove(FLogCookie);
    DebugMgr().DebugOptionsChanged.Remove(FOptionsCookie);
}

void TDebugLogView::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    LogListChanged();
}

int TDebugLogView::EventCount() const { return static_cast<int>(DebugMgr().Log().size()); }

QString TDebugLogView::GetEvent(int Index) const
{
    const auto& log = DebugMgr().Log();
    return Index >= 0 && Index < log.size() ? log[Index].Text : QString();
}

void TDebugLogView::LogListChanged()
{
    // Rows the model drops or a clear move the focus: no move of the user's.
    FResetting = true;
    FModel->Sync();
    // An empty log turns following back on, so new entries are followed again after a clear even
    // if the user had moved away from the end.
    FResetting = false;
    const int count = FModel->rowCount();
    if (count == 0) FAutoScroll = true;
    // Following the end lays the rows out: once per turn of the event loop,
    // not once per entry.
    if (DebugMgr().Options().LogAutoScroll() && FAutoScroll && count > 0 && !FScrollPending) {
        // While a scroll is pending, further entries do not queue another: 500 entries in one turn
        // cause a single scroll. The timer is tied to the view and does not fire once the view is
        // destroyed.
        FScrollPending = true;
        QTimer::singleShot(0, this, [this] { followEnd(); });
    }
}

// Checks the conditions again, because the user may have moved the focus or the log may have been
// emptied since the timer was set. The pending flag is cleared before the early return; otherwise
// no later scroll would be queued.
void TDebugLogView::followEnd()
{
    FScrollPending = false;
    const int n = FModel->rowCount();
    if (!FAutoScroll || n == 0 || !DebugMgr().Options().LogAutoScroll()) return;
    const QModelIndex last = FModel->index(n - 1);
    FResetting = true;
    FLogTree->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    FResetting = false;
    FLogTree->scrollTo(last);
}

// A repaint is enough for the colours, as the model reads them from the options on request.
void TDebugLogView::DebugOptionsChanged() { FLogTree->viewport()->update(); }

// Following goes on while the last row has the focus: of 10 rows, row 9 turns it on, while row 4
// or -1 turns it off. Changes made by the view itself are filtered out by FResetting.
void TDebugLogView::LogTreeFocusChanged(int Row)
{
    if (FResetting) return;
    const int count = FModel->rowCount();
    FAutoScroll = Row >= 0 && Row < count && Row == count - 1;
}

// Empty text counts as one line, and a trailing break adds one. "a", CR, LF, "b" gives 2, while
// "a", LF, LF, "b" gives 3, because two equal characters are two breaks.
int TDebugLogView::LineCount(const QString& Text)
{
    int lines = 1;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n') continue;
        ++lines;
        // A CR LF or LF CR pair is one break.
        if (i + 1 < Text.size() && (Text[i + 1] == u'\r' || Text[i + 1] == u'\n') && Text[i + 1] != c) ++i;
    }
    return lines;
}

// A row out of range has empty text and so gets the height of one line.
int TDebugLogView::RowHeight(int Row) const { return LineCount(GetEvent(Row)) * FModel->LineHeight; }

// Colours supplied by the entry's own item take precedence over those set for its kind. For a row
// out of range the output arguments are left unchanged, so callers must not count on them being
// set.
void TDebugLogView::GetColors(int Row, bool Selected, QColor& Foreground, QColor& Background)
{
    const auto& log = DebugMgr().Log();
    if (Row < 0 || Row >= log.size()) return;
    const TDebugLogEntry& e = log[Row];
    if (IPtr<INTALogItemColors> own = Supports<INTALogItemColors>(e.Item)) {
        Foreground = own->GetForegroundColor();
        Background = own->GetBackgroundColor();
    } else {
        DebugMgr().Options().LogColors().GetColor(e.Kind, Foreground, Background);
    }
    if (Selected) std::swap(Foreground, Background);
}

void TDebugLogView::ClearLogItemClick() { DebugMgr().ClearLog(); }

void TDebugLogView::SaveLogItemClick()
{
    TSaveDialog dlg;
    dlg.Title = QStringLiteral("Save Event Log to File");
    dlg.Filter = kTextFileFilter;
    dlg.OverwritePrompt = true;
    if (!dlg.Execute()) return;
    QString name = dlg.FileName;
    // "run1" becomes "run1.txt", but "run.1" already has a suffix and stays as it is.
    if (QFileInfo(name).suffix().isEmpty()) {
        name += QStringLiteral(".txt");
        // The dialog asked about the name without the extension only.
        if (QFileInfo::exists(name)) {
            const QString prompt = QString(kFileOverwritePrompt).replace(QStringLiteral("%s"), name);
            if (MessageDlg(prompt, mtConfirmation, mbYesNo) != mrYes) return;
        }
    }
    QString error;
    if (!DebugMgr().SaveLogToFile(name, QStringLiteral("UTF-8"), &error))
        MessageDlg(QStringLiteral("Cannot save the event log to %1: %2").arg(name, error), mtError, mbOK);
}

void TDebugLogView::AddCommentItemClick()
{
    QString text;
    if (InputQuery(QStringLiteral("Add Comment"), QStringLiteral("Comment:"), text))
        DebugMgr().AddLogStr(text, litDefault);
}

void TDebugLogView::OptionsItemClick() { DebugLogOptDlg::TDebuggerLogOptDialog::Edit(nullptr); }

void TDebugLogView::LogPopupMenuPopup()
{
    // Evaluated each time the menu opens. Clear and Save need at least one entry; Add Comment is
    // disabled while the configured log length is 0.
    const bool any = EventCount() > 0;
    FClearLogItem->setEnabled(any);
    FSaveLogItem->setEnabled(any);
    FAddCommentItem->setEnabled(DebugMgr().Options().LogLength() != 0);
}

bool TDebugLogView::EditAction(TEditAction Action)
{
    switch (Action) {
    case eaCopy: {
        QStringList parts;
        const QModelIndexList rows = FLogTree->selectionModel()->selectedRows();
        // The selection model does not promise row order, so the rows are sorted to copy the
        // entries in log order.
        QList<int> ordered;
        for (const QModelIndex& i : rows) ordered << i.row();
        std::sort(ordered.begin(), ordered.end());
        for (int r : ordered) parts << GetEvent(r);
        // One row a line; tabs inside the rows go.
        QString text = parts.join(QStringLiteral("\r\n"));
        text.remove(QLatin1Char('\t'));
        QGuiApplication::clipboard()->setText(text.trimmed());
        return true;
    }
    case eaPaste: {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (mime && mime->hasText()) {
            // Splits at each CR or LF and drops the empty pieces, so a CR LF pair or a blank line
            // adds no entry. Each remaining line becomes an entry of its own.
            const QStringList pieces =
                mime->text().split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
            for (const QString& p : pieces) DebugMgr().AddLogStr(p, litDefault);
        }
        return true;
    }
    case eaSelectAll: FLogTree->selectAll(); return true;
    default: return false;
    }
}

// Mirrors what EditAction can do at the moment: select all needs rows, copy a selection and paste
// text on the clipboard.
TEditState TDebugLogView::GetEditState() const
{
    TEditState s = 0;
    if (FModel->rowCount() > 0) s |= esCanSelectAll;
    if (FLogTree->selectionModel()->hasSelection()) s |= esCanCopy;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime && mime->hasText()) s |= esCanPaste;
    return s;
}

namespace {
kx::RegistrationHandle gView;
} // namespace

// The registration lasts as long as gView holds it, and finalization releases it.
void initialization()
{
    gView = kx::addDesktopForm(QStringLiteral("TDebugLogView"), TDebugLogView::DesktopSection,
                               QStringLiteral("DebugLogView"));
}

void finalization() { gView.reset(); }

} // namespace DbgLog
