// The package's start-up object and command module: once the host's main
// form exists the command module fills the seven inspection hooks of the
// host's Debug unit (open an inspector window for an expression, at a
// source position, for a kernel inspector or an expression inspector; make
// expression inspectors for an expression, at a source position, or for
// the locals of a frame).
#pragma once

#include "debuggerextras/Export.h"
#include "hostcore/RegistrationList.h"
#include "hostdebugkernel/ToolsAPIDebug.h"

#include <QObject>

class TDebugInspector;

class DEBUGGEREXTRAS_EXPORT TDebugProCommands : public QObject {
public:
    explicit TDebugProCommands(QObject* Owner);

    TDebugInspector* Inspect(TDebugger* Debugger, const QString& Expression);
    TDebugInspector* InspectAtSource(TDebugger* Debugger, const QString& Expression, const QString& FileName,
                                     std::int32_t LineNumber);
    TDebugInspector* CreateInspectorDbkInsp(IDbkInspect* KernelInspector);
    TDebugInspector* CreateInspectorExpressionInspector(TDebugger* Debugger, IOTAExpressionInspector* Inspector);
    TOTAEvaluateResult CreateInspector(const QString& Expression, IPtr<IOTAExpressionInspector>& Inspector);
    TOTAEvaluateResult CreateInspectorAtSource(const QString& Expression, const QString& FileName,
                                               std::int32_t LineNumber, IPtr<IOTAExpressionInspector>& Inspector);
    TOTAEvaluateResult CreateLocalsInspector(IPtr<IOTAExpressionInspector>& Inspector, std::int32_t InitialFrame);
};

class DEBUGGEREXTRAS_EXPORT TProductStartup {
public:
    TProductStartup();
    ~TProductStartup();
    TProductStartup(const TProductStartup&) = delete;
    TProductStartup& operator=(const TProductStartup&) = delete;

    // Creates the command module and fills the hooks (the main form exists).
    void ProductStartup();
    TDebugProCommands* DebugProCommands() const { return FDebugProCommands; }

private:
    TDebugProCommands* FDebugProCommands = nullptr;
    kx::RegistrationHandle FHandler;
    QMetaObject::Connection FFreeNotification;
};

namespace DbkDebugProCmd {
DEBUGGEREXTRAS_EXPORT void IDERegister();
DEBUGGEREXTRAS_EXPORT void finalization();
// The start-up object while the package is loaded.
DEBUGGEREXTRAS_EXPORT TProductStartup* Startup();
} // namespace DbkDebugProCmd
