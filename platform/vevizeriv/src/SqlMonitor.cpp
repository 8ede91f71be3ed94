/*
 * Logs the statements a connection runs by registering a trace handler with it. The handler is
 * registered only while the monitor is active and has a connection, and its id is kept for
 * removal. Each statement goes through OnTrace, the list, the optional file and OnLogTrace, in
 * that order.
 */
#include "vevizeriv/SqlMonitor.h"

#include "rtl/InOutError.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/SqlExpr.h"

#include <QFile>
#include <QSaveFile>

TSQLMonitor::TSQLMonitor(TComponent* owner) : TComponent(owner) {}

TSQLMonitor::~TSQLMonitor() { detach(); }

void TSQLMonitor::SetSQLConnection(TSQLConnection* connection)
{
    if (connection == connection_) return;
    // Must precede the assignment, because the handler id is valid only for the old connection.
    detach();
    connection_ = connection;
    if (active_) attach();
}

void TSQLMonitor::SetActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    if (active_) attach();
    else detach();
}

void TSQLMonitor::attach()
{
    // The id check prevents a second registration, which would log each statement twice.
    if (!connection_ || handlerId_) return;
    handlerId_ = connection_->AddTraceHandler([this](const QString& sql) { trace(sql); });
}

void TSQLMonitor::detach()
{
    if (connection_ && handlerId_) connection_->RemoveTraceHandler(handlerId_);
    handlerId_ = 0;
}

void TSQLMonitor::trace(const QString& sql)
{
    const TSQLTraceInfo info{QStringLiteral("Statement"), sql};
    bool log = true;
    if (OnTrace) OnTrace(this, info, log);
    // A rejected statement takes no sequence number and does not reach OnLogTrace.
    if (!log) return;
    const QString entry = QStringLiteral("%1: %2").arg(++sequence_).arg(sql);
    TraceList.Add(entry);
    // A negative limit keeps everything; otherwise the oldest entries go first.
    if (MaxTraceCount >= 0)
        while (TraceList.Count() > MaxTraceCount) TraceList.Delete(0);
    if (AutoSave && !FileName.isEmpty()) {
        QFile f(FileName);
        // A trace file that cannot be opened does not stop the statement.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) f.write((entry + u'\n').toUtf8());
    }
    if (OnLogTrace) OnLogTrace(this, info);
}

void TSQLMonitor::SaveToFile(const QString& fileName) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // intact.
    QSaveFile f(fileName);
    QByteArray bytes;
    for (int i = 0; i < TraceList.Count(); ++i) bytes += (TraceList[i] + u'\n').toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EInOutError(QStringLiteral("Cannot write the trace file \"%1\"").arg(fileName), int(f.error()));
}

void TSQLMonitor::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    DefineDesignInfo(filer, DesignInfo);
}
