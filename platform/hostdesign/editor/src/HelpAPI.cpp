// The host's help services stand-in (see HelpAPI.h).
#include "hostdesign/HelpAPI.h"

#include <QHash>

namespace {

// State shared by the service object, the trait and the free functions below. Help requests open
// nothing; they append a line to shown, which helpShown reads back.
struct HelpState {
    bool installed = true;
    QHash<QString, QStringList> keywords; // personality in lower case
    QStringList shown;
    QStringList queries;
    IPtr<ILoomHelpTrait> loomHelpTrait;
};

HelpState& helpState()
{
    static HelpState s;
    return s;
}

class THelpServices : public TInterfacedObject, public IOTAHelpServices, public IOTAHelpServicesKeywordExtension {
public:
    KX_INTERFACES(IOTAHelpServices, IOTAHelpServicesKeywordExtension)
    void ShowContextHelp(int ContextID) override { helpState().shown << QStringLiteral("context %1").arg(ContextID); }
    void ShowKeywordHelp(const QString& Keyword) override
    {
        helpState().shown << QStringLiteral("keyword %1").arg(Keyword);
    }
    void ShowKeywordHelpForPersonality(const QString& Keyword, const QString& Personality) override
    {
        helpState().shown << QStringLiteral("keyword %1 %2").arg(Keyword, Personality);
    }
    bool UnderstandsKeyword(const QString& Keyword, const QString& Personality) override
    {
        // Logged before the test, so a query is recorded even when help is switched off or the
        // personality is unknown.
        helpState().queries << Keyword;
        // The personality is lowered to match the keys written by setHelpKeywords; an unknown one
        // yields an empty list and so false. Keywords compare without regard to case.
        return helpState().installed
               && helpState().keywords.value(Personality.toLower()).contains(Keyword, Qt::CaseInsensitive);
    }
};

} // namespace

void TLoomHelpTraits::ShowClassHelp(const QString& ClassName)
{
    helpState().shown << QStringLiteral("class %1").arg(ClassName);
}

bool IsIDEHelpInstalled() { return helpState().installed; }

namespace kx {

IPtr<ILoomHelpTrait> sharedLoomHelpTrait()
{
    // Created on the first request and then shared until resetHelp drops it; the next request
    // after that makes a new object.
    if (!helpState().loomHelpTrait) helpState().loomHelpTrait = IPtr<ILoomHelpTrait>(new TLoomHelpTraits);
    return helpState().loomHelpTrait;
}

void setHelpInstalled(bool Installed) { helpState().installed = Installed; }

void setHelpKeywords(const QString& Personality, const QStringList& Keywords)
{
    // Replaces the personality's whole list rather than adding to it.
    helpState().keywords[Personality.toLower()] = Keywords;
}

QStringList helpShown() { return helpState().shown; }

QStringList helpKeywordQueries() { return helpState().queries; }

void resetHelp()
{
    HelpState& s = helpState();
    s.installed = true;
    s.keywords.clear();
    s.shown.clear();
    s.queries.clear();
    // Releases only this reference; a caller that still holds the trait keeps the old object.
    s.loomHelpTrait.reset();
}

HResult queryHelpHostServices(const TGUID& iid, void** obj)
{
    // Only these two interfaces are answered here. Any other id returns before the service object
    // is created, leaving obj untouched.
    if (iid != IOTAHelpServices::IID && iid != IOTAHelpServicesKeywordExtension::IID) return E_NOINTERFACE;
    // The static reference keeps one service object alive between queries, so both interfaces come
    // from the same instance.
    static IPtr<THelpServices> services(new THelpServices);
    return services->QueryInterface(iid, obj);
}

} // namespace kx
