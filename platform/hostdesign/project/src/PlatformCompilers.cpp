// The host's compiler stand-in and the compiler adapter base.
#include "hostdesign/PlatformCompilers.h"

#include "hostcore/MessageView.h"
#include "hostdesign/ProjectModel.h"

#include <mutex>

namespace {
// Held around each use of the request list: Compile appends under it, compilerRequests copies and
// clearCompilerRequests empties.
std::mutex gRequestsLock;
QList<kx::CompileRequest>& requests()
{
    static QList<kx::CompileRequest> r;
    return r;
}
} // namespace

TCompiler::TCompiler(const QString& library, const QString& personality, const QString& platform, bool flag)
    : library_(library), personality_(personality), platform_(platform), flag_(flag)
{}

TCompiler::~TCompiler() = default;

bool TCompiler::Compile(const IPtr<IInterface>& project, int compileMode)
{
    // Filled in before the lock is taken, so the call into the project runs outside it. Nothing is
    // built: the request is recorded and the answer is true.
    kx::CompileRequest r{library_, personality_, platform_, flag_, settingsPlatform_, {}, compileMode};
    if (auto p = Supports<ICustomProject>(project)) r.project = p->GetProjectName();
    std::lock_guard g(gRequestsLock);
    requests().append(r);
    return true;
}

TCompilerAdapter::TCompilerAdapter() = default;
TCompilerAdapter::~TCompilerAdapter() = default;

TCompiler& TCompilerAdapter::Compiler()
{
    // Created on first use and then kept, so later calls return the same object. CreateCompiler
    // must not return null, as the result is dereferenced.
    if (!compiler_) compiler_.reset(CreateCompiler());
    return *compiler_;
}

IPtr<ICompiler> Compiler(const QString& personality, const QString& platform, TNoCompilerWarning noWarning)
{
    IPtr<ICompiler> c = PlatformManager().GetCompiler(platform, personality);
    // Only the value 1 silences the message; the caller gets the null pointer either way.
    if (!c && noWarning != 1)
        kx::MessageView().AddTitleMessage(
            QStringLiteral("No compiler for the personality %1 and the platform %2").arg(personality, platform));
    return c;
}

namespace kx {
QList<CompileRequest> compilerRequests()
{
    // The returned copy is made before the guard lets go.
    std::lock_guard g(gRequestsLock);
    return requests();
}

void clearCompilerRequests()
{
    std::lock_guard g(gRequestsLock);
    requests().clear();
}
} // namespace kx
