// The editor's sync edit: points whose occurrences (offsets) the editor
// keeps equal while the user types in one of them, the notifier the editor
// tells when a sync edit starts and ends and when the caret enters or
// leaves a point, and the tokenizer of template code.
//
// TOTACharPos is a position in the buffer text: a 1-based line and a
// 0-based character index that counts the bytes of the line's UTF-8 form.
//
// The sync-edit interfaces carry ids of our own choosing; they are declared
// in hostdesign/EditorIntf.h (hostdesignapi).
#pragma once

#include "hostdesign/EditorIntf.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QString>

#include <QList>

#include <functional>
#include <memory>

// The tokenizer of template code: steps through the code's UTF-8 form
// token by token.  A point token is a name between two delimiters ("$name$"
// with the delimiter "$"); everything else is text.  A name holds no blank,
// control character or line break; an empty name, a delimiter without its
// closing one, and a name the callback refuses are text.
//
//     TSyncEditTemplateParser p(code.toUtf8(), "$");
//     while (p.Next()) if (p.Kind() == TSyncEditTemplateParser::Point) use(p.Name(), p.Start(), p.End());
class HOSTDESIGN_EXPORT TSyncEditTemplateParser {
public:
    enum TokenKind { Text, Point };
    TSyncEditTemplateParser(QByteArray Code, QByteArray Delimiter, std::function<bool(const QString&)> AcceptName = {});
    // Moves to the next token; false at the end.
    bool Next();
    TokenKind Kind() const { return kind_; }
    // The point's name (Point tokens).
    QString Name() const { return name_; }
    // Byte offsets of the token: its first byte, and just past its last.
    qsizetype Start() const { return start_; }
    qsizetype End() const { return end_; }

private:
    // The point token starting at i, if there is one: its end.
    qsizetype pointAt(qsizetype i, QString* name) const;
    QByteArray code_, delimiter_;
    std::function<bool(const QString&)> accept_;
    qsizetype pos_ = 0;
    TokenKind kind_ = Text;
    QString name_;
    qsizetype start_ = 0, end_ = 0;
};

class TEditView;

// The editor's sync edits, one per view at most.  Starting one over a
// points list tells every notifier OnSyncEdit 0 and puts the caret into the
// first editable point.  While it runs:
// - typing inside an occurrence of an editable point (TEditView::TypeText)
//   makes the same change in every occurrence, so all occurrences of a
//   point keep equal text; the points' offsets and texts follow, and the
//   notifiers hear OnPoint 2 for the changed point;
// - the caret entering an editable point's occurrence sends OnPoint 0, and
//   leaving it OnPoint 1.
// It ends with OnSyncEdit 1 (accepted) or 2 (cancelled, also when the
// buffer is changed by another edit, such as an undo).
class HOSTDESIGN_EXPORT TSyncEditManager {
public:
    // Notifiers hear every view's sync edit; the index stays the
    // notifier's until it is removed.
    int AddNotifier(const IPtr<IOTASyncEditNotifier>& Notifier);
    void RemoveNotifier(int Index);
    int NotifierCount() const;
    bool IsActive(TEditView* View) const;
    // Ends a running one of the view first.
    void Start(TEditView* View, const IPtr<IOTASyncEditPoints>& Points);
    void End(TEditView* View, int Event = 1);
    // The view's report of typing; false when the caret is in no editable
    // point (the sync edit has then ended).
    bool Type(TEditView* View, int Backspaces, const QString& Text);
    void CaretMoved(TEditView* View);
    // The points list of the view's sync edit (nil without one).
    IPtr<IOTASyncEditPoints> Points(TEditView* View) const;

    struct Session;

private:
    QList<IPtr<IOTASyncEditNotifier>> notifiers_;
    QList<std::shared_ptr<Session>> sessions_;
    std::shared_ptr<Session> sessionOf(TEditView* View) const;
    void send(const std::function<void(IOTASyncEditNotifier*)>& Call);
};
HOSTDESIGN_EXPORT TSyncEditManager& SyncEditManager();

// Keeps the offsets of a points list while the editor selects the inserted
// text: what they were when it was made is what they are when it goes.
class HOSTDESIGN_EXPORT TPointTracker {
public:
    TPointTracker(TEditView* View, const IPtr<IOTASyncEditPoints>& Points);
    ~TPointTracker();
    TPointTracker(const TPointTracker&) = delete;
    TPointTracker& operator=(const TPointTracker&) = delete;

private:
    IPtr<IOTASyncEditPoints> points_;
    QList<QList<TOTACharPos>> saved_;
};
