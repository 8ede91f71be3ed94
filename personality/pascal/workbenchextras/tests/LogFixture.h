// Shared set-up of the Event Log tests: a clean log and options, a test
// debugger whose processes the per-process options hang on, and the dialog
// script emptied after each case.
#pragma once

#include "hostdebugkernel/DebugMgr.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

namespace wbxtest {

class TLogTestDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Log Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TNativeProcess(d); };
    }
};

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved.Assign(DebugMgr().Options());
        DebugMgr().ClearLog();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        DebugMgr().Options().Assign(saved);
        DebugMgr().ClearLog();
        DebugMgr().UnregisterDebugger(&debugger);
        kx::DialogScript::clear();
    }
    static void add(const QString& text, std::int32_t kind = 0) { DebugMgr().AddLogStr(text, kind); }

    TDebugMgrOptions saved;
    TLogTestDebugger debugger;
};

} // namespace wbxtest
