// The source-formatting service (see CodeFormatServices.h).
#include "modelbridge/CodeFormatServices.h"

#include "modelbridge/Tessaly.h"

#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsIntf.h"

namespace {

// Offers the engine's source formatters to the host as a service. Both entry points first get the
// formatter service, then pick a formatter by language key or by file name, and leave the
// formatting itself to one shared helper. When any step finds nothing, the caller gets
// ENoFormatterAvailable with a text for its case. The service object and its registration live in
// these two globals between IDERegister and finalization.
IPtr<IOTACodeFormatterServices> gService;
kx::ExtensionHandle gFormatterExtension;

IPtr<IFormatterService> formatterService(const QString& noFormatter)
{
    const IPtr<ITessalyInterop2> interop = TslInterop();
    // A missing engine and an engine without the service look the same to the caller; a failing
    // result code goes to TslCheck instead.
    if (!interop) throw ENoFormatterAvailable(noFormatter);
    IPtr<IFormatterService> service;
    TslCheck(interop->FormatterService(service), "FormatterService");
    if (!service) throw ENoFormatterAvailable(noFormatter);
    return service;
}

QString format(const IPtr<IFormatter>& formatter, const QString& code)
{
    QString result;
    const HResult r = formatter->Format(code, result);
    // Only negative results are failures. The formatter's own error text is preferred, and without
    // one the bare code goes to TslCheck.
    if (r < 0) {
        QString why;
        formatter->LastErrorText(why);
        if (!why.isEmpty()) throw ETessalyCallError(why, r);
        TslCheck(r, "Format");
    }
    return result;
}

} // namespace

ENoFormatterAvailable::~ENoFormatterAvailable() = default;
TCodeFormatterServices::~TCodeFormatterServices() = default;

QString TCodeFormatterServices::FormatCode(const QString& Code, int Language)
{
    const IPtr<IFormatterService> service = formatterService(sNoFormatterForLanguage);
    QString key;
    // The engine knows formatters by key; a language other than these two is refused before it is
    // asked.
    if (Language == cflOrnith) key = QStringLiteral("ornith");
    else if (Language == cflCpp) key = QStringLiteral("cpp");
    else throw ENoFormatterAvailable(sNoFormatterForLanguage);
    IPtr<IFormatter> formatter;
    TslCheck(service->FormatterByKey(key, formatter), "FormatterByKey");
    if (!formatter) throw ENoFormatterAvailable(sNoFormatterForLanguage);
    return format(formatter, Code);
}

QString TCodeFormatterServices::FormatCodeFromFile(const QString& Code, const QString& FileName)
{
    const IPtr<IFormatterService> service = formatterService(sNoFormatterForFile);
    IPtr<IFormatter> formatter;
    TslCheck(service->FormatterForFile(FileName, formatter), "FormatterForFile");
    if (!formatter) throw ENoFormatterAvailable(sNoFormatterForFile);
    return format(formatter, Code);
}

namespace CodeFormatServices {

void IDERegister()
{
    // Repeated calls keep the first registration.
    if (gService) return;
    gService = IPtr<IOTACodeFormatterServices>(new TCodeFormatterServices);
    gFormatterExtension = kx::addExtension(gService, QStringLiteral("TCodeFormatterServices"));
}

void finalization()
{
    // The registration is withdrawn before the service's own reference is dropped.
    gFormatterExtension.reset();
    gService = nullptr;
}

} // namespace CodeFormatServices
