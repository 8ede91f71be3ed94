// libFuzzer harness of the DTD reader: any bytes are read as a DTD by the
// scanner and parser.  Parameter entities may name the files of a fixed set
// (written once into a schema folder of the harness's own): a module, an
// entity set, a file that includes itself, a pair that include each other
// and a binary file.  "Line too long" (EDTDParserError) is the one refusal
// raised; anything else is a finding, as is a load whose expansions and
// includes brought more than its budget.  Every symbol of a loaded parser is
// then walked as the symbol manager walks them.
#include "markupcompletion/DTDParser.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void writeFile(const QString& Path, const QByteArray& Data)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(Data);
}

QTemporaryDir* gRoot = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = new QTemporaryDir;
    const QString schemas = gRoot->path() + QStringLiteral("/schemas/");
    QDir().mkpath(schemas);
    writeFile(schemas + "m.mod", "<!ENTITY % inline \"#PCDATA|b|i\">\n<!ELEMENT p - O (%inline;)*>\n"
                                 "<!ATTLIST p align (left|right) #IMPLIED>\n");
    writeFile(schemas + "e.ent",
              "<!ENTITY nbsp CDATA \"&#160;\">\n<!ENTITY amp \"&#38;#38;\">\n<!ENTITY x \"&#x41;\">\n");
    writeFile(schemas + "s.dtd", "<!ENTITY % s PUBLIC \"-//K//S//EN\" \"s.dtd\">\n%s;\n");
    writeFile(schemas + "a.ent", "<!ENTITY % b PUBLIC \"-//K//B//EN\" \"b.ent\">\n%b;\n");
    writeFile(schemas + "b.ent", "<!ENTITY % a PUBLIC \"-//K//A//EN\" \"a.ent\">\n%a;\n");
    QByteArray binary;
    for (int i = 0; i < 3000; ++i) binary += char((i * 7919) & 0xFF);
    writeFile(schemas + "z.bin", binary);
    qputenv("KPX_ROOT_DIR", gRoot->path().toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QBuffer stream;
    stream.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    stream.open(QIODevice::ReadOnly);
    TDTDParser parser;
    // A budget of its own keeps a bomb's run short; the reader's own budget
    // is no different in kind.
    parser.SetExpansionBudget(64 * 1024);
    int errors = 0;
    parser.SetOnParserError([&](TDTDParser*, TParseError, const QString&, int line, const QString&) {
        if (line < 1) std::abort();
        ++errors;
    });
    try {
        parser.LoadFromStream(&stream);
    } catch (const EDTDParserError&) {
        return 0;
    }
    if (parser.Expanded() > 64 * 1024) std::abort();
    for (int i = 0; i < parser.SymCount(); ++i) {
        TDTDSymbol* s = parser.Symbol(i);
        for (int j = 0; j < s->GetExprList().Count(); ++j) kx::markup::exprSymbols(s->GetExprList().GetExpr(j));
        if (auto* e = dynamic_cast<TDTDElement*>(s)) {
            kx::markup::exprSymbols(e->AddExpansion());
            kx::markup::exprSymbols(e->SubExpansion());
            for (TDTDAttribute* a : e->Attributes())
                if (e->LookupSymbol(a->Name()) == nullptr) std::abort();
        }
        if (auto* en = dynamic_cast<TDTDEntity*>(s))
            for (int j = 0; j < en->ValueCount(); ++j)
                if (en->GetValues(j) < 0) std::abort();
    }
    return 0;
}
