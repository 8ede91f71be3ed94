// Loading DTDs in tests: a parser with its errors collected as
// "severity file:line: message" (the file name without its folder).
#pragma once

#include "markupcompletion/DTDParser.h"

#include "MarkupFixture.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

struct LoadedDTD {
    std::unique_ptr<TDTDParser> parser = std::make_unique<TDTDParser>();
    QStringList errors;
    QString raised; // EDTDParserError's message

    TDTDElement* element(const char* Name) const { return parser->FindElement(Name); }
    TDTDParameterizedEntity* parameterEntity(const char* Name) const
    {
        return static_cast<TDTDParameterizedEntity*>(parser->LookupSymbol(Name, dtParameterizedEntity));
    }
    TDTDEntity* entity(const char* Name) const
    {
        return static_cast<TDTDEntity*>(parser->LookupSymbol(Name, dtEntity));
    }
    // The names reached from an element's first expression (its content model).
    QStringList content(const char* Name) const
    {
        QStringList names;
        if (TDTDElement* e = element(Name))
            for (TDTDSymbol* s : kx::markup::exprSymbols(e->GetExprList().GetExpr(0)))
                names << QString::fromLatin1(s->Name());
        return names;
    }
};

// Budget: the expansion budget (0: the default).
inline std::unique_ptr<LoadedDTD> loadDTD(const QString& FileName, TKibitzMode Mode = kmHTML, qint64 Budget = 0)
{
    auto d = std::make_unique<LoadedDTD>();
    d->parser->SetKibitzMode(Mode);
    if (Budget > 0) d->parser->SetExpansionBudget(Budget);
    LoadedDTD* raw = d.get();
    d->parser->SetOnParserError(
        [raw](TDTDParser*, TParseError kind, const QString& msg, int line, const QString& file) {
            static const char* const names[] = {"failure", "error", "warning", "hint"};
            raw->errors << QStringLiteral("%1 %2:%3: %4")
                               .arg(QLatin1String(names[kind]), QFileInfo(file).fileName())
                               .arg(line)
                               .arg(msg);
        });
    try {
        d->parser->LoadFromFile(FileName);
    } catch (const EDTDParserError& e) {
        d->raised = e.Message();
    }
    return d;
}

// Writes Text as Name into the folder and loads it.
inline std::unique_ptr<LoadedDTD> loadText(SchemaFolder& Folder, const QByteArray& Text, TKibitzMode Mode = kmHTML,
                                           const QString& Name = QStringLiteral("main.dtd"), qint64 Budget = 0)
{
    Folder.write(Name, Text);
    return loadDTD(Folder.path() + Name, Mode, Budget);
}
