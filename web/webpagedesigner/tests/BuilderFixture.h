// What the builder's tests share: a schema folder with the build's schemas,
// a builder on its own symbol manager that records its reports, and a
// compact picture of a built tree.
#pragma once

#include "webpagedesigner/MLDOMBuilder.h"

#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLSymbolManager.h"

#include "MarkupFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

struct Report {
    QString message;
    IPtr<IDOMNode> node;
};

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.linkBuildSchemas();
        QFile::link(QStringLiteral(KX_SCHEMAS_DIR "/asp schemas"), folder.path() + QStringLiteral("asp schemas"));
        builder.SetMLSymbolManager(&manager);
        builder.SetOnError([this](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>& Node) {
            reports.append({Msg, Node});
        });
    }
    TParserContext build(const QString& Markup, const QString& File = QStringLiteral("page.html"))
    {
        reports.clear();
        return builder.BuildDOM(Markup, File);
    }
    QStringList messages() const
    {
        QStringList m;
        for (const Report& r : reports) m << r.message;
        return m;
    }
    // The i-th child, then its j-th child, ...
    IPtr<IDOMNode> at(std::initializer_list<int> Path)
    {
        IPtr<IDOMNode> n = builder.DOM().Root();
        for (int i : Path) {
            if (!n || !n->Get_Children() || i >= n->Get_Children()->size()) return nullptr;
            n = n->Get_Children()->at(i);
        }
        return n;
    }
    static QString value(const IPtr<IDOMNode>& Node, const QString& Attr)
    {
        IPtr<IDOMNode> a;
        return Node && Node->FindAttribute(Attr, a) >= 0 ? QString::fromUtf8(a->Get_NodeValue())
                                                         : QStringLiteral("<none>");
    }

    // A server page whose schema is loaded already, with the directives
    // registered as the parser looks them up (each with its attributes).
    void serverPage()
    {
        manager.InitParse(QStringLiteral("page.aspx"));
        manager.SetSchemaFile(QString());
    }

    SchemaFolder folder;
    TMLSymbolManager manager;
    TMLDOMBuilder builder;
    QList<Report> reports;
};

// The tree as text: elements as name[children], close tags as /name, text
// as "text", comments as !text, server script as %text, directives as @,
// processing instructions as ?text.  Whitespace markers are not shown.
inline QString shape(const IPtr<IDOMNode>& Node)
{
    QString s;
    switch (Node->ParentNode() ? Node->Get_TagType() : ttOpen) {
    case ttClose: return u'/' + Node->Name();
    case ttText: return u'"' + Node->Name() + u'"';
    case ttComment: return u'!' + Node->Name();
    case ttServerScript: return u'%' + Node->Name();
    case ttAspComment: return QStringLiteral("%--") + Node->Name();
    case ttDirective: return Node->Name();
    case ttDocType: return QStringLiteral("<!DOCTYPE>");
    default: s = Node->Get_NodeType() == ntXML ? u'?' + Node->Name() : Node->Name();
    }
    if (const TDOMNodeList* c = Node->Get_Children(); c && !c->isEmpty()) {
        QStringList parts;
        for (const IPtr<IDOMNode>& n : *c) parts << shape(n);
        s += u'[' + parts.join(u',') + u']';
    }
    return s;
}
