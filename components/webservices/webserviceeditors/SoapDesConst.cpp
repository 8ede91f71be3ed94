// The host's template folders (SoapDesConst.h).
#include "webserviceeditors/SoapDesConst.h"

#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <mutex>

namespace {
// Asks the host for its template folder and keeps the answer under gLock. While the services are
// not available gAsked stays false, so GetTemplateDir answers an empty text and asks again next
// time; finalization returns to that state.
std::mutex gLock;
QString gTemplateDir;
bool gAsked = false;
} // namespace

QString GetTemplateDir()
{
    std::lock_guard g(gLock);
    if (!gAsked) {
        const auto services = Supports<IOTAServices>(KestrixIDEServices());
        if (services) {
            gTemplateDir = IncludeTrailingPathDelimiter(services->GetTemplateDirectory());
            gAsked = true;
        }
    }
    return gTemplateDir;
}

QString GetCppTemplateDir() { return GetTemplateDir() + QStringLiteral("cpp") + PathDelim; }

namespace soapdesconst {
void finalization()
{
    std::lock_guard g(gLock);
    gTemplateDir.clear();
    gAsked = false;
}
} // namespace soapdesconst
