// The tokenizer of template code (see SyncEdit.h).
#include "hostdesign/SyncEdit.h"

// Splits template code into text and point tokens, and keeps the repeated points of a view in step
// while the user types. The parser is pulled with Next until it returns false. The manager holds
// one Session per view from Start to End; Type and CaretMoved look up the occurrence under the
// caret there, and Type repeats an edit in all occurrences of that point. Notifiers are told when
// a session starts or ends, and when a point is entered, left or changed. The tracker puts point
// offsets back when it is destroyed.
TSyncEditTemplateParser::TSyncEditTemplateParser(QByteArray Code, QByteArray Delimiter,
                                                 std::function<bool(const QString&)> AcceptName)
    : code_(std::move(Code)), delimiter_(std::move(Delimiter)), accept_(std::move(AcceptName))
{}

// Returns the position after the closing delimiter, or -1 if no point starts at i. With "$" as
// delimiter, "$ab$+1" gives 4 at position 0 and the name "ab". The name may be written even when
// accept_ then refuses it, so use it only on success.
qsizetype TSyncEditTemplateParser::pointAt(qsizetype i, QString* name) const
{
    const qsizetype d = delimiter_.size();
    if (d == 0 || code_.mid(i, d) != delimiter_) return -1;
    const qsizetype close = code_.indexOf(delimiter_, i + d);
    // Two delimiters in a row enclose no name and stay text.
    if (close < 0 || close == i + d) return -1;
    const QByteArray between = code_.mid(i + d, close - i - d);
    // The cast matters for UTF-8: bytes from 0x80 up could be negative as char and pass for
    // control characters.
    for (const char c : between)
        if (uchar(c) <= ' ') return -1;
    *name = QString::fromUtf8(between);
    if (accept_ && !accept_(*name)) return -1;
    return close + d;
}

bool TSyncEditTemplateParser::Next()
{
    if (pos_ >= code_.size()) return false;
    start_ = pos_;
    QString name;
    if (const qsizetype end = pointAt(pos_, &name); end > 0) {
        kind_ = Point;
        name_ = name;
        end_ = pos_ = end;
        return true;
    }
    // Text up to the next point token (a delimiter that opens none is text).
    kind_ = Text;
    name_.clear();
    // pointAt has just refused pos_, so the search starts one byte on and each token has at least
    // one byte. "a$b$" gives the text "a", then the point "b".
    qsizetype i = pos_ + 1;
    for (; !delimiter_.isEmpty() && i < code_.size(); ++i) {
        QString ignored;
        if (code_.at(i) == delimiter_.at(0) && pointAt(i, &ignored) > 0) break;
    }
    if (delimiter_.isEmpty()) i = code_.size();
    end_ = pos_ = i;
    return true;
}

// ---- the sync-edit manager ------------------------------------------------------------------------

#include "hostdesign/EditorAPI.h"

#include <algorithm>

struct TSyncEditManager::Session {
    IPtr<TEditView> view;
    IPtr<TEditBuffer> buffer;
    IPtr<IOTASyncEditPoints> points;
    // One occurrence of a point: linear start and length (bytes).
    struct Occurrence {
        // The point's index in the points list, and the occurrence's index within that point.
        int point, index;
        qsizetype start, length;
    };
    QList<Occurrence> occurrences;
    int current = -1; // the editable point the caret is in
    int cookie = 0;   // of the buffer's Changed handler
    // Set while Type writes, so the Changed handler does not take the manager's own edit for a
    // foreign one and end the session.
    bool applying = false;
};

TSyncEditManager& SyncEditManager()
{
    static auto* m = new TSyncEditManager; // lives as long as the process
    return *m;
}

int TSyncEditManager::AddNotifier(const IPtr<IOTASyncEditNotifier>& Notifier)
{
    notifiers_.append(Notifier);
    return int(notifiers_.size()) - 1;
}

void TSyncEditManager::RemoveNotifier(int Index)
{
    // The slot is emptied, not removed, so the indexes given to other notifiers stay valid.
    if (Index >= 0 && Index < notifiers_.size()) notifiers_[Index] = nullptr;
}

int TSyncEditManager::NotifierCount() const
{
    return int(std::count_if(notifiers_.cbegin(), notifiers_.cend(), [](const auto& n) { return bool(n); }));
}

// The shared pointer keeps a session usable for its caller even after a notifier has ended it.
std::shared_ptr<TSyncEditManager::Session> TSyncEditManager::sessionOf(TEditView* View) const
{
    for (const auto& s : sessions_)
        if (s->view.get() == View) return s;
    return {};
}

bool TSyncEditManager::IsActive(TEditView* View) const { return bool(sessionOf(View)); }

IPtr<IOTASyncEditPoints> TSyncEditManager::Points(TEditView* View) const
{
    const auto s = sessionOf(View);
    return s ? s->points : nullptr;
}

void TSyncEditManager::send(const std::function<void(IOTASyncEditNotifier*)>& Call)
{
    const auto notifiers = notifiers_; // a notifier may add or remove notifiers
    for (const auto& n : notifiers)
        if (n) Call(n.get());
}

void TSyncEditManager::Start(TEditView* View, const IPtr<IOTASyncEditPoints>& Points)
{
    if (!View || !View->Buffer() || !Points) return;
    // A view has one session at most; an earlier one ends first and its notifiers hear of it.
    End(View, 1);
    auto s = std::make_shared<Session>();
    s->view = IPtr<TEditView>(View);
    s->buffer = IPtr<TEditBuffer>(View->Buffer());
    s->points = Points;
    for (int p = 0; p < Points->GetCount(); ++p) {
        const IPtr<IOTASyncEditPoint> point = Points->GetPoints(p);
        if (!point) continue;
        // Counted in UTF-8 bytes to match the linear positions: "é" has length 2.
        const qsizetype length = point->GetText().toUtf8().size();
        for (int i = 0; i < point->GetCount(); ++i)
            s->occurrences.append({p, i, std::max<qsizetype>(0, View->CharPosToPos(point->GetOffset(i))), length});
    }
    sessions_.append(s);
    // The session holds the buffer and the buffer holds this handler, so a strong pointer here
    // would close a cycle.
    std::weak_ptr<Session> weak = s;
    s->cookie = s->buffer->Changed.Add([this, weak](int) {
        const auto live = weak.lock();
        if (live && !live->applying) End(live->view.get(), 2);
    });
    send([&](IOTASyncEditNotifier* n) { n->OnSyncEdit(Points, 0); });
    if (sessionOf(View) != s) return; // a notifier ended it
    // Puts the caret at the first occurrence of the first editable point that has one.
    for (const auto& o : std::as_const(s->occurrences)) {
        const IPtr<IOTASyncEditPoint> point = Points->GetPoints(o.point);
        if (!point || !point->GetEditable()) continue;
        TOTAEditPos pos;
        TOTACharPos c = View->PosToCharPos(o.start);
        View->ConvertPos(false, pos, c);
        View->SetCursorPos(pos);
        break;
    }
}

void TSyncEditManager::End(TEditView* View, int Event)
{
    const auto s = sessionOf(View);
    if (!s) return;
    // Removed before anyone is told, so notifiers find the view inactive and a nested End returns
    // at once.
    sessions_.removeAll(s);
    s->buffer->Changed.Remove(s->cookie);
    if (s->current >= 0)
        if (const IPtr<IOTASyncEditPoint> p = s->points->GetPoints(s->current))
            send([&](IOTASyncEditNotifier* n) { n->OnPoint(p, s->points, 1); });
    send([&](IOTASyncEditNotifier* n) { n->OnSyncEdit(s->points, Event); });
}

bool TSyncEditManager::Type(TEditView* View, int Backspaces, const QString& Text)
{
    const auto s = sessionOf(View);
    if (!s) return false;
    TOTAEditPos caret = View->GetCursorPos();
    TOTACharPos c;
    View->ConvertPos(true, caret, c);
    const qsizetype at = View->CharPosToPos(c);
    int edited = -1;
    qsizetype rel = 0, caretOccurrence = -1;
    for (qsizetype i = 0; i < s->occurrences.size(); ++i) {
        const auto& o = s->occurrences[i];
        const IPtr<IOTASyncEditPoint> p = s->points->GetPoints(o.point);
        // Both ends count, so typing right after the last character still extends the point. Where
        // two points touch, the first in the list wins.
        if (p && p->GetEditable() && at >= o.start && at <= o.start + o.length) {
            edited = o.point;
            rel = at - o.start;
            caretOccurrence = i;
            break;
        }
    }
    if (edited < 0) {
        End(View, 1);
        return false;
    }
    const IPtr<IOTASyncEditPoint> point = s->points->GetPoints(edited);
    // Backspaces count characters; the point's text is cut at the caret.
    const QByteArray old = point->GetText().toUtf8();
    const QString before = QString::fromUtf8(old.left(rel));
    // Bytes of the point's text kept before the caret. For "count" with the caret after "cou", one
    // backspace and the text "xy", keep is 2, removed 1 and delta 1, which makes "coxynt". Surplus
    // backspaces stop at the start of the point.
    const qsizetype keep = QStringView(before).left(std::max<qsizetype>(0, before.size() - Backspaces)).toUtf8().size();
    const QByteArray inserted = Text.toUtf8();
    const qsizetype removed = rel - keep;
    const qsizetype delta = inserted.size() - removed;
    QList<qsizetype> edits; // linear positions of the changes, ascending
    for (const auto& o : std::as_const(s->occurrences))
        if (o.point == edited) edits.append(o.start + keep);
    // Occurrences are listed by point, not by place, while the writer below moves forward through
    // the text.
    std::sort(edits.begin(), edits.end());
    // UTF-16 offsets of the changes, taken on the old text.
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const qsizetype e : std::as_const(edits))
        spans.append({View->ByteOffsetToOffset(e), View->ByteOffsetToOffset(e + removed)});
    s->applying = true;
    try {
        IPtr<IOTAEditWriter> w = s->buffer->CreateUndoableWriter();
        for (const auto& [from, to] : std::as_const(spans)) {
            w->CopyTo(from);
            w->DeleteTo(to);
            w->Insert(Text);
        }
        // Released while applying is still set, so a change reported on release is not taken for a
        // foreign one.
        w = nullptr;
    } catch (...) {
        // Without this, later foreign edits would no longer end the session. The stored positions
        // are still the old ones here.
        s->applying = false;
        throw;
    }
    s->applying = false;
    for (auto& o : s->occurrences) {
        const bool own = o.point == edited;
        const qsizetype e = own ? o.start + keep : 0;
        // Counts the edits ahead of this occurrence. With "count" at 10 and 30 and keep 2, the
        // edits are at 12 and 32; for delta 1, 10 stays, 30 becomes 31 and another point at 20
        // becomes 21. An occurrence's own edit changes its length, not its start.
        const qsizetype shift =
            std::count_if(edits.cbegin(), edits.cend(), [&](qsizetype x) { return own ? x < e : x <= o.start; });
        o.start += shift * delta;
        if (own) o.length += delta;
    }
    const qsizetype caretAt = s->occurrences[caretOccurrence].start + keep + inserted.size();
    point->SetText(QString::fromUtf8(old.left(keep) + inserted + old.mid(rel)));
    // Offsets of all points are refreshed, since an edit can move the others too. This needs the
    // new text in the buffer.
    for (const auto& o : std::as_const(s->occurrences))
        if (const IPtr<IOTASyncEditPoint> p = s->points->GetPoints(o.point))
            p->SetOffset(o.index, View->PosToCharPos(o.start));
    TOTACharPos cc = View->PosToCharPos(caretAt);
    TOTAEditPos pos;
    View->ConvertPos(false, pos, cc);
    View->SetCursorPos(pos);
    send([&](IOTASyncEditNotifier* n) { n->OnPoint(point, s->points, 2); });
    return true;
}

void TSyncEditManager::CaretMoved(TEditView* View)
{
    const auto s = sessionOf(View);
    if (!s) return;
    TOTAEditPos caret = View->GetCursorPos();
    TOTACharPos c;
    View->ConvertPos(true, caret, c);
    const qsizetype at = View->CharPosToPos(c);
    int inside = -1;
    for (const auto& o : std::as_const(s->occurrences)) {
        const IPtr<IOTASyncEditPoint> p = s->points->GetPoints(o.point);
        if (p && p->GetEditable() && at >= o.start && at <= o.start + o.length) {
            inside = o.point;
            break;
        }
    }
    // Moving within a point, or between two occurrences of it, is not reported.
    if (inside == s->current) return;
    const int left = s->current;
    // Updated before the notices, so a nested call compares with the new point.
    s->current = inside;
    if (left >= 0)
        if (const IPtr<IOTASyncEditPoint> p = s->points->GetPoints(left))
            send([&](IOTASyncEditNotifier* n) { n->OnPoint(p, s->points, 1); });
    // The notice of leaving may have ended or replaced the session; then no entry is reported.
    if (inside >= 0 && sessionOf(View) == s)
        if (const IPtr<IOTASyncEditPoint> p = s->points->GetPoints(inside))
            send([&](IOTASyncEditNotifier* n) { n->OnPoint(p, s->points, 0); });
}

// ---- the point tracker ---------------------------------------------------------------------------

TPointTracker::TPointTracker(TEditView*, const IPtr<IOTASyncEditPoints>& Points) : points_(Points)
{
    for (int p = 0; points_ && p < points_->GetCount(); ++p) {
        QList<TOTACharPos> offsets;
        if (const IPtr<IOTASyncEditPoint> point = points_->GetPoints(p))
            for (int i = 0; i < point->GetCount(); ++i) offsets.append(point->GetOffset(i));
        // A missing point gets an empty list, which keeps saved_ in step with the point indexes.
        saved_.append(offsets);
    }
}

// Restores the offsets taken at construction. The extra bounds cover points or occurrences whose
// number has changed since.
TPointTracker::~TPointTracker()
{
    for (int p = 0; points_ && p < points_->GetCount() && p < saved_.size(); ++p)
        if (const IPtr<IOTASyncEditPoint> point = points_->GetPoints(p))
            for (int i = 0; i < point->GetCount() && i < saved_[p].size(); ++i) point->SetOffset(i, saved_[p][i]);
}
