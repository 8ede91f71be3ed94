// The SQL monitor: a component that records the statements a connection
// sends to its engine while it is active.
//
// Each statement becomes one entry of TraceList ("<n>: <statement>"),
// after OnTrace (when set) agreed to log it; OnLogTrace is told each entry
// logged.  MaxTraceCount (-1: no limit) keeps the newest entries only.
// With AutoSave the entries are also appended to FileName as they come;
// SaveToFile writes the whole list (through a temporary file and a
// rename).  Only statement texts are traced, never bound values, so
// parameters holding passwords stay out of the trace.
#pragma once

#include "loom/Component.h"
#include "rtl/StringList.h"
#include "vevizeriv/Export.h"

#include <QPointer>
#include <QString>

#include <functional>

class TSQLConnection;

struct TSQLTraceInfo {
    // "Statement" for now: the layer traces statement texts only.
    QString Category;
    QString Message;
};

class TSQLMonitor;
using TSQLTraceEvent = std::function<void(TSQLMonitor* sender, const TSQLTraceInfo& info, bool& logTrace)>;
using TSQLLogTraceEvent = std::function<void(TSQLMonitor* sender, const TSQLTraceInfo& info)>;

class VEVIZERIV_EXPORT TSQLMonitor : public TComponent {
public:
    explicit TSQLMonitor(TComponent* owner = nullptr);
    ~TSQLMonitor() override;

    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* connection);
    bool Active() const { return active_; }
    void SetActive(bool active);

    QString FileName;
    bool AutoSave = false;
    int MaxTraceCount = -1;
    TStringList TraceList;
    int TraceCount() const { return TraceList.Count(); }
    // Writes TraceList to the file; raises EInOutError naming it when it
    // cannot be written.
    void SaveToFile(const QString& fileName) const;

    TSQLTraceEvent OnTrace;
    TSQLLogTraceEvent OnLogTrace;
    // The handler names the form gives the two events (design time).
    QString OnTraceHandler;
    QString OnLogTraceHandler;

    qint32 DesignInfo = 0;
    void DefineProperties(TFiler& filer) override;

private:
    void attach();
    void detach();
    void trace(const QString& sql);

    QPointer<TSQLConnection> connection_;
    int handlerId_ = 0;
    bool active_ = false;
    int sequence_ = 0;
};
