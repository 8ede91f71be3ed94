// dtdparse (Debian's libsgml-dtdparse-perl) as the oracle of a DTD of a
// schema folder: its elements with their content models, inclusions and
// exclusions, and its attribute lists; and the children completion offers
// below an element by those models.
#pragma once

#include "MarkupFixture.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>

struct OracleAttribute {
    QString type, value, defaultValue;
    bool enumeration = false;
};
struct OracleElement {
    QString stagm, etagm;
    QSet<QString> content, inclusions, exclusions;
};
struct Oracle {
    QMap<QString, OracleElement> elements;
    QMap<QString, QMap<QString, OracleAttribute>> attlists;
};

// dtdparse's dump of a DTD of the folder (an SGML Open Catalog there maps
// the public identifiers that the SGML DTDs use).
inline Oracle runDtdparse(const SchemaFolder& Folder, const QString& Dtd, bool Xml)
{
    Oracle o;
    QFile catalog(Folder.path() + QStringLiteral("catalog"));
    EXPECT_TRUE(catalog.open(QIODevice::WriteOnly));
    catalog.write("PUBLIC \"-//W3C//ENTITIES Latin1//EN//HTML\" \"HTMLlat1.ent\"\n"
                  "PUBLIC \"-//W3C//ENTITIES Symbols//EN//HTML\" \"HTMLsymbol.ent\"\n"
                  "PUBLIC \"-//W3C//ENTITIES Special//EN//HTML\" \"HTMLspecial.ent\"\n"
                  "PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"loose.dtd\"\n");
    catalog.close();
    QProcess p;
    p.setWorkingDirectory(Folder.path());
    QStringList args{QStringLiteral("--catalog"), QStringLiteral("catalog"), QStringLiteral("--noverbose"),
                     QStringLiteral("--output"), QStringLiteral("oracle.xml")};
    if (Xml) args << QStringLiteral("--xml");
    p.start(QStringLiteral("dtdparse"), args << Dtd);
    EXPECT_TRUE(p.waitForFinished(60000)) << "dtdparse (libsgml-dtdparse-perl) runs";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile out(Folder.path() + QStringLiteral("oracle.xml"));
    EXPECT_TRUE(out.open(QIODevice::ReadOnly)) << "dtdparse wrote its dump";
    QXmlStreamReader r(&out);
    QString element, attlist;
    QSet<QString>* names = nullptr;
    while (!r.atEnd()) {
        if (!r.readNext() || !r.isStartElement()) {
            if (r.isEndElement()
                && (r.name() == u"content-model-expanded" || r.name() == u"inclusions" || r.name() == u"exclusions"))
                names = nullptr;
            continue;
        }
        const auto a = r.attributes();
        if (r.name() == u"element") {
            element = a.value("name").toString();
            o.elements[element].stagm = a.value("stagm").toString();
            o.elements[element].etagm = a.value("etagm").toString();
        } else if (r.name() == u"content-model-expanded") {
            names = &o.elements[element].content;
        } else if (r.name() == u"inclusions") {
            names = &o.elements[element].inclusions;
        } else if (r.name() == u"exclusions") {
            names = &o.elements[element].exclusions;
        } else if (r.name() == u"element-name" && names) {
            names->insert(a.value("name").toString());
        } else if (r.name() == u"attlist") {
            attlist = a.value("name").toString();
        } else if (r.name() == u"attribute") {
            o.attlists[attlist][a.value("name").toString()] = {a.value("type").toString(), a.value("value").toString(),
                                                               a.value("default").toString(),
                                                               a.value("enumeration") == u"yes"};
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return o;
}

// The children offered below an element: the names of its model and its
// inclusions, with the model of a child whose start tag may be left out
// walked in too (TBODY gives TR), less its exclusions.  Walked counts the
// names that came in through such children.
inline QSet<QString> offeredChildren(const Oracle& O, const QString& Element, int* Walked = nullptr)
{
    const OracleElement e = O.elements.value(Element);
    QSet<QString> expected = e.content + e.inclusions;
    QList<QString> walk(expected.cbegin(), expected.cend());
    for (qsizetype i = 0; i < walk.size(); ++i) {
        const OracleElement child = O.elements.value(walk[i]);
        if (child.stagm != u"O") continue;
        for (const QString& n : child.content)
            if (!expected.contains(n)) {
                expected.insert(n);
                walk.append(n);
                if (Walked) ++*Walked;
            }
    }
    return expected - e.exclusions;
}
