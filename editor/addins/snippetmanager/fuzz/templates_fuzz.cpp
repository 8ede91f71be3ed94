// libFuzzer harness of the two template file formats: any bytes, as a
// template file, go to both readers ("KPXTemplate1.0", "VSTemplate1.0").
// A file a reader recognises and reads is written by the format's writer
// and read again: the template read back must hold what the format keeps of
// the first one (the fields each format carries, with its documented
// defaults), and the written file must be well-formed.
//
// The readers refuse bad input by raising the class library's exceptions
// (malformed XML, an unreadable Boolean); anything else is a finding.
#include "snippetmanager/KPXTemplates.h"
#include "snippetmanager/MSTemplates.h"

#include "rtl/Exceptions.h"
#include "rtl/FileUtils.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Setup {
    QTemporaryDir dir;
    IPtr<IInternalCodeTemplateManager> service{new TCodeTemplateManager};
    Setup()
    {
        if (!dir.isValid()) std::abort();
        KPXTemplates::PostCreate();
        MSTemplates::PostCreate();
    }
};
Setup* gSetup = nullptr;

bool isKpx(const QString& format) { return format == KPXTemplates::kFormat; }

// What the format keeps of a template, one field per line.
QString kept(IOTACodeTemplate* t, bool kpx)
{
    QStringList out;
    auto kind = [kpx](int k) {
        if (kpx) return (k == 0 || k == 7) ? 10 : k;
        return (k == 0 || k == 1 || k == 2 || k == 5 || k == 8 || k == 9 || k == 10) ? k : 10;
    };
    out << t->GetShortcut() << QString::number(t->GetTemplateType()) << t->GetDescription() << t->GetAuthor()
        << t->GetLanguage() << QString::number(kind(t->GetKind())) << t->GetCode();
    if (kpx) {
        out << QString::number(t->GetInvokeKind()) << t->GetDelimiter();
    } else {
        // The edit options follow from the language of a code element; the
        // writer always writes one, so they are compared through the language.
        out << t->GetTitle() << t->GetHelpUrl()
            << (t->GetDelimiter().isEmpty() ? QStringLiteral("$") : t->GetDelimiter());
        for (int i = 0; i < t->KeywordCount(); ++i) out << QStringLiteral("k ") + t->GetKeywords(i);
        for (int i = 0; i < t->NamespaceCount(); ++i) out << QStringLiteral("n ") + t->GetImportedNamespaces(i);
        for (int i = 0; i < t->ReferencesCount(); ++i)
            out << QStringLiteral("r ") + t->GetReferences(i)->GetReference() + QLatin1Char('|')
                       + t->GetReferences(i)->GetUrl();
    }
    auto script = [](IOTACodeTemplateScript* s) {
        return QStringLiteral("s %1 %2 %3").arg(s->GetScriptLanguage()).arg(s->GetExecution()).arg(s->GetScript());
    };
    for (int i = 0; i < t->GetPointsCount(); ++i) {
        const auto p = t->GetPoints(i);
        const auto o = Supports<IOTACodeTemplateObject>(p);
        out << QStringLiteral("p %1 %2 %3 %4 %5 %6")
                   .arg(p->GetID())
                   .arg(p->GetEditable())
                   .arg(p->GetToolTip(), p->GetValue(), o ? o->GetType() : QString())
                   .arg(bool(o));
        if (kpx) {
            out << QStringLiteral("  %1 %2").arg(p->GetMultiLine()).arg(p->GetIsDefault());
            for (int k = 0; k < p->GetScriptCount(); ++k) out << script(p->GetScripts(k).get());
        } else if (p->GetScriptCount() > 0) {
            out << QStringLiteral("f ") + p->GetScripts(0)->GetScript();
        }
    }
    if (kpx)
        for (int i = 0; i < t->ScriptCount(); ++i) out << script(t->GetScript(i).get());
    return out.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gSetup = new Setup;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* manager = static_cast<TCodeTemplateManager*>(gSetup->service.get());
    const QString in = gSetup->dir.filePath(QStringLiteral("in.xml"));
    const QString out = gSetup->dir.filePath(QStringLiteral("out.xml"));
    if (!kx::writeFileAtomically(in, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        std::abort();
    for (const TTemplatePersistor& p : manager->Persistors()) {
        if (!p.FReader || !p.FWriter) std::abort();
        const bool kpx = isKpx(p.FFormat);
        const IPtr<IOTACodeTemplate> first(static_cast<IOTACodeTemplate*>(new TCodeTemplate));
        bool handles = false;
        try {
            handles = p.FReader->HandlesFile(in);
            p.FReader->CreateReader()->Load(in, first);
        } catch (const Exception&) {
            continue;
        }
        if (!handles) continue;
        // Written and read again: the same template, as far as the format
        // carries it.
        first->SetFileName(out);
        try {
            p.FWriter->CreateWriter()->Save(first);
        } catch (const Exception& e) {
            std::fprintf(stderr, "a template read could not be written: %s\n", qPrintable(e.Message()));
            std::abort();
        }
        const IPtr<IOTACodeTemplate> again(static_cast<IOTACodeTemplate*>(new TCodeTemplate));
        try {
            if (!p.FReader->HandlesFile(out)) {
                std::fprintf(stderr, "a written file is not recognised\n");
                std::abort();
            }
            p.FReader->CreateReader()->Load(out, again);
        } catch (const Exception& e) {
            std::fprintf(stderr, "a written file does not read: %s\n", qPrintable(e.Message()));
            std::abort();
        }
        const QString a = kept(first.get(), kpx);
        const QString b = kept(again.get(), kpx);
        if (a != b) {
            std::fprintf(stderr, "%s: read back differs\n--- first\n%s\n--- again\n%s\n", qPrintable(p.FFormat),
                         qPrintable(a), qPrintable(b));
            std::abort();
        }
    }
    return 0;
}
