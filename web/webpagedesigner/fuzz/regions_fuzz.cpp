// libFuzzer harness of the region parser.  The first byte picks ".html" or
// ".aspx" and the cap of errors (MaxFaultwiseErrors, 0 to 63); the rest is
// the file, opened as a module of the host.  Every region must run forward
// (its stop after its start) inside the text, and the errors must stay
// within the cap, or be the one whole-file error.
#include "webpagedesigner/HtmlRegions.h"

#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;
THtmlRegionParser* gParser = nullptr;

bool before(const TOTACharPos& A, const TOTACharPos& B)
{
    return A.Line < B.Line || (A.Line == B.Line && A.CharIndex <= B.CharIndex);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = new QTemporaryDir;
    qputenv("KPX_SETTINGS_FILE", gDir->filePath(QStringLiteral("settings.json")).toUtf8());
    gParser = new THtmlRegionParser;
    gParser->_AddRef();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QString path = gDir->filePath(data[0] & 1 ? QStringLiteral("f.aspx") : QStringLiteral("f.html"));
    const int cap = data[0] >> 2;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(text);
    }
    kx::SettingsStore::instance().setValue(rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General"),
                                           QStringLiteral("MaxFaultwiseErrors"), kx::SettingsValue::integerValue(cap));
    kx::openModule(path);
    const int lines = int(text.count('\n')) + 1;
    for (const TOTARegion& r : gParser->GetRegions(path))
        if (!before(r.Start, r.Stop) || r.Start == r.Stop || r.Start.Line < 1 || r.Stop.Line > lines) std::abort();
    const TOTAErrors errors = gParser->GetErrors(path);
    if (errors.size() > std::max(cap, 1)) std::abort();
    for (const TOTAError& e : errors)
        if (e.Text.isEmpty()) std::abort();
    kx::closeAllModules();
    return 0;
}
