// The host's file and compile notifications to the IDE notifiers.
#include "hostdesign/ToolsAPI.h"

namespace kx {

bool fileNotification(TOTAFileNotification notifyCode, const QString& fileName)
{
    bool cancelled = false;
    IDENotifiers().ForEach([&](const IPtr<IOTAIDENotifier>& n) {
        // Fresh for each notifier, so one that leaves it alone or sets it to false cannot take
        // back an earlier cancel. A cancel does not stop the round: the remaining notifiers are
        // still told.
        bool cancel = false;
        n->FileNotification(notifyCode, fileName, cancel);
        cancelled = cancelled || cancel;
    });
    return cancelled;
}

bool beforeCompile(const IPtr<IInterface>& project, bool isCodeInsight)
{
    bool cancelled = false;
    IDENotifiers().ForEach([&](const IPtr<IOTAIDENotifier>& n) {
        bool cancel = false;
        // The newer interface gets the isCodeInsight flag. A notifier without it cannot tell the
        // two kinds apart, so it hears of real compiles only.
        if (const auto n50 = Supports<IOTAIDENotifier50>(n)) n50->BeforeCompile(project, isCodeInsight, cancel);
        else if (!isCodeInsight) n->BeforeCompile(project, cancel);
        cancelled = cancelled || cancel;
    });
    return cancelled;
}

void afterCompile(bool succeeded, bool isCodeInsight)
{
    IDENotifiers().ForEach([&](const IPtr<IOTAIDENotifier>& n) {
        // Same choice as in beforeCompile, so a notifier gets both calls of a compile through the
        // same interface.
        if (const auto n50 = Supports<IOTAIDENotifier50>(n)) n50->AfterCompile(succeeded, isCodeInsight);
        else if (!isCodeInsight) n->AfterCompile(succeeded);
    });
}

} // namespace kx
