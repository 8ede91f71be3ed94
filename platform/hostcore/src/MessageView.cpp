/*
 * Stores the host's messages in named groups and shows them in a list widget. Callers add title or
 * tool messages from any thread; a mutex guards the groups and messages, and the matching event is
 * sent after the lock is released, so handlers can call back into the view. The widget listens to
 * those events and rebuilds itself from the stored messages on its own thread. Group 0 is the
 * default group and takes messages whose group is not known.
 */
#include "hostcore/MessageView.h"

#include <QListWidget>
#include <QPointer>

#include <atomic>
#include <cstdio>

namespace kx {

// The default group exists from the start, and RemoveMessageGroup refuses to drop it, so number 0
// stays valid.
TMessageView::TMessageView() { groups_.append({0, DefaultGroupName()}); }

TMessageView& MessageView()
{
    static TMessageView* view = new TMessageView; // lives until exit
    return *view;
}

namespace {
std::atomic<bool> gShowToolCommandLines{false};
} // namespace

bool ShowToolCommandLines() { return gShowToolCommandLines.load(); }
void SetShowToolCommandLines(bool On) { gShowToolCommandLines.store(On); }

// Answers the existing number if the name is taken, ignoring case, and sends no event then. Search
// and insertion share one lock, so two threads adding the same name get the same group.
int TMessageView::AddMessageGroup(const QString& name)
{
    int id = -1;
    {
        std::lock_guard g(m_);
        for (const auto& gr : groups_)
            if (gr.name.compare(name, Qt::CaseInsensitive) == 0) return gr.id;
        id = nextGroup_++;
        groups_.append({id, name});
    }
    GroupAdded.Send(name);
    return id;
}

int TMessageView::GetMessageGroup(const QString& name) const
{
    std::lock_guard g(m_);
    for (const auto& gr : groups_)
        if (gr.name.compare(name, Qt::CaseInsensitive) == 0) return gr.id;
    return -1;
}

QString TMessageView::GroupName(int group) const
{
    std::lock_guard g(m_);
    for (const auto& gr : groups_)
        if (gr.id == group) return gr.name;
    return {};
}

QStringList TMessageView::GroupNames() const
{
    std::lock_guard g(m_);
    QStringList r;
    for (const auto& gr : groups_) r.append(gr.name);
    return r;
}

void TMessageView::RemoveMessageGroup(int group)
{
    if (group == 0) return;
    QString name;
    {
        std::lock_guard g(m_);
        for (qsizetype i = 0; i < groups_.size(); ++i) {
            if (groups_[i].id == group) {
                name = groups_[i].name;
                groups_.removeAt(i);
                break;
            }
        }
        // No name means that no group had this number, so nothing was changed and no event is due.
        if (name.isEmpty()) return;
        messages_.removeIf([group](const HostMessage& m) { return m.group == group; });
        // The current group must not point to one that is gone, so it returns to the default.
        if (current_ == group) current_ = 0;
    }
    MessagesCleared.Send(group);
    GroupRemoved.Send(name);
}

void TMessageView::add(const HostMessage& m)
{
    HostMessage msg = m;
    QString groupName;
    {
        std::lock_guard g(m_);
        bool known = false;
        for (const auto& gr : groups_) {
            if (gr.id == msg.group) {
                known = true;
                groupName = gr.name;
            }
        }
        // The group may have been removed since the caller got its number; the message then moves
        // to the default group instead of being lost.
        if (!known) {
            msg.group = 0;
            groupName = DefaultGroupName();
        }
        messages_.append(msg);
    }
    const QByteArray env = qgetenv("KPX_LOG_STDERR");
    // Read for every message, so logging can be switched while the process runs; unset, empty and
    // "0" all mean off.
    if (!env.isEmpty() && env != "0") {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(groupName), qUtf8Printable(Format(msg)));
        std::fflush(stderr);
    }
    MessageAdded.Send(msg);
}

void TMessageView::AddTitleMessage(const QString& text, int group)
{
    HostMessage m;
    m.group = group;
    m.kind = MessageKind::Title;
    m.text = text;
    add(m);
}

void TMessageView::AddToolMessage(const QString& fileName, const QString& text, const QString& prefix, int line,
                                  int column, int group)
{
    HostMessage m;
    m.group = group;
    m.kind = MessageKind::Tool;
    m.text = text;
    m.fileName = fileName;
    m.prefix = prefix;
    m.line = line;
    m.column = column;
    add(m);
}

void TMessageView::ClearMessages(int group)
{
    {
        std::lock_guard g(m_);
        messages_.removeIf([group](const HostMessage& m) { return m.group == group; });
    }
    MessagesCleared.Send(group);
}

void TMessageView::ClearToolMessages(int group)
{
    {
        std::lock_guard g(m_);
        messages_.removeIf([group](const HostMessage& m) { return m.group == group && m.kind == MessageKind::Tool; });
    }
    MessagesCleared.Send(group);
}

void TMessageView::ClearAllMessages()
{
    {
        std::lock_guard g(m_);
        messages_.clear();
    }
    // -1 stands for all groups, as it does for Messages().
    MessagesCleared.Send(-1);
}

void TMessageView::ShowMessageView(int group)
{
    {
        std::lock_guard g(m_);
        current_ = group;
    }
    ViewShown.Send(group);
}

int TMessageView::CurrentGroup() const
{
    std::lock_guard g(m_);
    return current_;
}

QList<HostMessage> TMessageView::Messages(int group) const
{
    std::lock_guard g(m_);
    if (group < 0) return messages_;
    QList<HostMessage> r;
    for (const auto& m : messages_)
        if (m.group == group) r.append(m);
    return r;
}

QString TMessageView::Format(const HostMessage& m)
{
    if (m.kind == MessageKind::Title) return m.text;
    QString s;
    if (!m.prefix.isEmpty()) s = m.prefix + QLatin1Char(' ');
    if (!m.fileName.isEmpty()) {
        s += m.fileName;
        if (m.line > 0) s += QStringLiteral("(%1,%2)").arg(m.line).arg(m.column);
        s += QStringLiteral(": ");
    }
    return s + m.text;
}

namespace {

class MessageListWidget : public QListWidget {
public:
    explicit MessageListWidget(QWidget* parent) : QListWidget(parent)
    {
        setObjectName(QStringLiteral("MessageView"));
        TMessageView& view = MessageView();
        QPointer<MessageListWidget> self(this);
        // Messages may come from other threads: the widget is refilled on its own.
        auto refresh = [self] {
            if (self)
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        // Checked a second time because the widget may be destroyed between
                        // queueing the call and running it.
                        if (self) self->refill();
                    },
                    Qt::QueuedConnection);
        };
        // The returned numbers are kept for the destructor, which takes both handlers out of the
        // view that outlives this widget.
        added_ = view.MessageAdded.Add([refresh](const HostMessage&) { refresh(); });
        cleared_ = view.MessagesCleared.Add([refresh](int) { refresh(); });
        // Shows the messages that arrived before the widget existed.
        refill();
    }
    ~MessageListWidget() override
    {
        MessageView().MessageAdded.Remove(added_);
        MessageView().MessagesCleared.Remove(cleared_);
    }
    // Rebuilds the whole list, so several queued refreshes in a row end with the same contents as
    // one.
    void refill()
    {
        clear();
        TMessageView& view = MessageView();
        // Messages() returns a copy, so the lock is free again when GroupName takes it for each
        // row.
        for (const HostMessage& m : view.Messages())
            addItem(QStringLiteral("[%1] %2").arg(view.GroupName(m.group), TMessageView::Format(m)));
        scrollToBottom();
    }

private:
    int added_ = 0;
    int cleared_ = 0;
};

} // namespace

QWidget* CreateMessageViewWidget(QWidget* parent) { return new MessageListWidget(parent); }

} // namespace kx
