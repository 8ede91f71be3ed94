// The client-module templates' filling (DSClientSource.h).
#include "tierclienteditors/DSClientSource.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsAPI.h"

#include <QFileInfo>

namespace DSClientSource {

// Fills the client module template for one kind of output: module source, interface or form.
// GetSourceFromTemplate picks the template by personality, loads an expert filter with variables
// and returns the filtered text. The variables come from the caller's code blocks, the connection
// properties in the description and the active project's framework. The two property classes just
// carry the connection settings, and SourceVariableName ties the index values to the names the
// template tests and inserts.
QString SourceVariableName(TSourceIndex index)
{
    // The position in this array is the index value, so the order must follow TSourceIndex. There
    // are 12 names and no bounds check, so a new enumerator needs its name here too.
    static const char* const names[] = {"RezaVezaModuleSource",
                                        "RezaVezaModuleIntf",
                                        "RezaVezaModuleOFMSource",
                                        "PortNumber",
                                        "HostName",
                                        "UrlPath",
                                        "UserName",
                                        "Password",
                                        "CommunicationProtocol",
                                        "RezaVezaContext",
                                        "RezaVezaRESTContext",
                                        "Framework"};
    return QString::fromLatin1(names[index]);
}

TRestConnectionComponentProperties::TRestConnectionComponentProperties(int APort, QString AHost, QString AUserName,
                                                                       QString APassword, QString AUrlPath,
                                                                       QString AContext, QString ARestContext,
                                                                       QString AProtocol)
    : FPort(APort), FHost(std::move(AHost)), FUserName(std::move(AUserName)), FPassword(std::move(APassword)),
      FUrlPath(std::move(AUrlPath)), FContext(std::move(AContext)), FRESTContext(std::move(ARestContext)),
      FProtocol(std::move(AProtocol))
{}

// The protocol comes first here but last in the REST class above. All parameters except the port
// are strings, so swapped arguments would compile without a warning.
TSQLConnectionComponentProperties::TSQLConnectionComponentProperties(QString ACommunicationProtocol, int APort,
                                                                     QString AHost, QString AUserName,
                                                                     QString APassword, QString AUrlPath,
                                                                     QString ARezaVezaContext)
    : FPort(APort), FHostName(std::move(AHost)), FDSAuthUser(std::move(AUserName)),
      FDSAuthPassword(std::move(APassword)), FUrlPath(std::move(AUrlPath)),
      FRezaVezaContext(std::move(ARezaVezaContext)), FCommunicationProtocol(std::move(ACommunicationProtocol))
{}

// Doubles percent signs, because the template also holds format placeholders such as %0:s and a
// lone percent would be read as one. Doubles single quotes, because the form section puts values
// in quoted strings. For example, 5%'s becomes 5%%''s.
QString TemplateValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('%'), QStringLiteral("%%"));
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return v;
}

QString GetSourceFromTemplate(const QString& personality, TSourceIndex index,
                              const TClientModuleDescription& description, const QStringList& codeBlocks,
                              TSourceFlags flags)
{
    // Only the exact Corvane name selects the C++ template; any other personality, an empty one
    // included, gets the Pascal one.
    const QString templateFile = personality == QLatin1String("Corvane.Personality")
                                     ? QStringLiteral("RezaVezaClientModules.cpp")
                                     : QStringLiteral("RezaVezaClientModules.pas");
    QStringList lines = codeBlocks;
    // Switches on the one template section wanted. For the interface index this gives
    // RezaVezaModuleIntf=TRUE, which the template's matching if block tests.
    lines << SourceVariableName(index) + QStringLiteral("=TRUE");
    try {
        const IPtr<IExpertFilter> filter = CoExpertFilter::Create();
        for (const QString& line : std::as_const(lines)) {
            // Splits at the first equals sign only, so code may contain more of them: Fields=a=b
            // sets Fields to a=b. A line without one sets an empty value. These values are not
            // escaped, unlike the connection settings.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            filter->SetVariable(eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
        }
        auto set = [&](TSourceIndex i, const QString& value) {
            filter->SetVariable(SourceVariableName(i), TemplateValue(value));
        };
        // The REST flag wins when both are set. If the description lacks the matching properties
        // interface, the section is still switched on but its host, port and other settings are
        // not set here.
        if (flags & sfDSRestConnection) {
            filter->SetVariable(QStringLiteral("DSRestConnection"), QStringLiteral("TRUE"));
            if (auto p = Supports<IRestConnectionComponentProperties>(description.ConnectionProperties)) {
                set(stPortNumber, QString::number(p->GetPort()));
                set(stHostName, p->GetHost());
                set(stUserName, p->GetUserName());
                set(stPassword, p->GetPassword());
                set(stUrlPath, p->GetUrlPath());
                set(stRezaVezaContext, p->GetContext());
                set(stRezaVezaRESTContext, p->GetRESTContext());
                set(stCommunicationProtocol, p->GetProtocol());
            }
        } else if (flags & sfSqlConnection) {
            filter->SetVariable(QStringLiteral("SQLConnection"), QStringLiteral("TRUE"));
            if (auto p = Supports<ISQLConnectionComponentProperties>(description.ConnectionProperties)) {
                set(stPortNumber, QString::number(p->GetPort()));
                set(stHostName, p->GetHostName());
                set(stUserName, p->GetDSAuthUser());
                set(stPassword, p->GetDSAuthPassword());
                set(stUrlPath, p->GetUrlPath());
                set(stCommunicationProtocol, p->GetCommunicationProtocol());
                set(stRezaVezaContext, p->GetRezaVezaContext());
            }
        }
        // Set first as the default; it is replaced below only when the active project reports ZUV,
        // in whatever case.
        filter->SetVariable(SourceVariableName(stFramework), QStringLiteral("Loom"));
        if (auto services = Supports<IOTAModuleServices>(KestrixIDEServices())) {
            if (auto project = Supports<ICustomProject>(services->GetActiveProject());
                project && project->GetFrameworkType().compare(QLatin1String("ZUV"), Qt::CaseInsensitive) == 0)
                filter->SetVariable(SourceVariableName(stFramework), QStringLiteral("ZUV"));
        }
        QString folder;
        if (auto services = Supports<IOTAServices>(KestrixIDEServices())) folder = services->GetTemplateDirectory();
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        const QString suffix = QFileInfo(templateFile).suffix();
        // C++ templates live in a cpp subfolder of the template directory, so the folder must
        // already end in a slash when this is appended.
        if (suffix.compare(QLatin1String("cpp"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("h"), Qt::CaseInsensitive) == 0)
            folder += QStringLiteral("cpp/");
        return filter->FilterTemplate(folder, templateFile);
    } catch (...) {
        // Every failure, from creating the filter to reading the template, ends as an empty
        // string, so callers must take empty text as no source.
        return {};
    }
}

} // namespace DSClientSource
