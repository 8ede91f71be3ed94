// The host's message view: named message groups (tabs) holding title
// messages (plain lines) and tool messages (file, line, column, prefix and
// text, as compilers and checkers report them).
//
// With KPX_LOG_STDERR set (not "0"), every message added is also written to
// stderr as one line, so a headless host leaves a log.
#pragma once

#include "hostcore/Events.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kx {

enum class MessageKind { Title, Tool };

struct HostMessage {
    int group = 0;
    MessageKind kind = MessageKind::Title;
    QString text;
    QString fileName; // tool messages
    QString prefix;   // tool messages ("Error", "Warning", a tool's name)
    int line = 0;
    int column = 0;
};

class HOSTCORE_EXPORT TMessageView {
public:
    // Group 0 always exists under this name.
    static QString DefaultGroupName() { return QStringLiteral("Build"); }

    // Adds a group or finds the one of that name (case-insensitive).
    int AddMessageGroup(const QString& name);
    // -1 when there is no group of that name.
    int GetMessageGroup(const QString& name) const;
    QString GroupName(int group) const;
    QStringList GroupNames() const;
    // Closes a group's tab with its messages; the default group stays.
    void RemoveMessageGroup(int group);

    void AddTitleMessage(const QString& text, int group = 0);
    void AddToolMessage(const QString& fileName, const QString& text, const QString& prefix, int line, int column,
                        int group = 0);
    void ClearMessages(int group);
    void ClearToolMessages(int group);
    void ClearAllMessages();
    // Brings the view forward showing that group.
    void ShowMessageView(int group);
    int CurrentGroup() const;

    // In the order added; group -1: of every group.
    QList<HostMessage> Messages(int group = -1) const;
    // "prefix file(line,column): text" for tool messages, the text for titles.
    static QString Format(const HostMessage& m);

    TMulticastEvent<const HostMessage&> MessageAdded;
    TMulticastEvent<int> MessagesCleared; // group, -1 for all
    TMulticastEvent<const QString&> GroupAdded;
    TMulticastEvent<const QString&> GroupRemoved;
    TMulticastEvent<int> ViewShown;

    TMessageView();
    TMessageView(const TMessageView&) = delete;
    TMessageView& operator=(const TMessageView&) = delete;

private:
    struct Group {
        int id;
        QString name;
    };
    void add(const HostMessage& m);
    mutable std::recursive_mutex m_;
    QList<Group> groups_;
    QList<HostMessage> messages_;
    int nextGroup_ = 1;
    int current_ = 0;
};

// The process-wide message view.
HOSTCORE_EXPORT TMessageView& MessageView();

// The environment option that asks tools to show their command lines in
// the message view (off until set).
HOSTCORE_EXPORT bool ShowToolCommandLines();
HOSTCORE_EXPORT void SetShowToolCommandLines(bool On);

// A list widget that shows the messages of the view (all groups, the group
// name before each line) and follows it while it lives.
HOSTCORE_EXPORT QWidget* CreateMessageViewWidget(QWidget* parent = nullptr);

} // namespace kx
