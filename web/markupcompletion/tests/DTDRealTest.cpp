// Tests of the DTD reader on the real DTDs of the schema folder (Debian's
// sgml-data and w3c-sgml-lib), with dtdparse as the oracle of elements,
// attributes and the children the symbol manager offers, the entity files' own character references for the entity
// codes, and libxml2's DTD reader as a second opinion on the XML DTDs.
#include "markupcompletion/DTDParser.h"

#include "DTDFixture.h"
#include "DTDOracle.h"
#include "SymbolFixture.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <gtest/gtest.h>

namespace {

const QSet<QString> kContentKeywords = {"EMPTY", "ANY", "CDATA", "RCDATA"};

QSet<QString> nameSet(const QList<TDTDSymbol*>& Symbols, bool DropKeywords = true)
{
    QSet<QString> names;
    for (TDTDSymbol* s : Symbols) {
        const QString n = QString::fromLatin1(s->Name());
        if (!DropKeywords || !kContentKeywords.contains(n)) names.insert(n);
    }
    return names;
}

// The schema folder of the stress DTDs: the DTD's own folder and those of
// the modules and entity sets it pulls in (the first file of a name wins).
void linkStressFolders(SchemaFolder& Folder, const QStringList& Folders)
{
    for (const QString& f : Folders) Folder.linkAll(QStringLiteral(KX_W3C_DTD_DIR "/") + f);
}

struct StressSet {
    const char* dtd;
    QStringList folders;
};
const QList<StressSet> kStress = {
    {"xhtml11.dtd", {"REC-xhtml11-20101123", "REC-xhtml-modularization-20100729"}},
    {"svg11.dtd", {"REC-SVG11-20110816"}},
    {"mathml2.dtd",
     {"XX-MathML2-20031104", "XX-MathML2-20031104/iso9573-13", "XX-MathML2-20031104/iso8879",
      "XX-MathML2-20031104/mathml"}},
};

QStringList withoutFolder(QStringList Errors, const SchemaFolder& Folder)
{
    for (QString& e : Errors) e.replace(Folder.path(), QString());
    return Errors;
}

} // namespace

TEST(DTDReal, EveryDTDOfTheSchemaFolderLoads)
{
    SchemaFolder folder;
    folder.linkBuildSchemas();
    struct Case {
        const char* file;
        TKibitzMode mode;
        int elements; // declared with ELEMENT (the content keywords left out)
        QStringList errors;
        const char* why;
    };
    const QList<Case> cases = {
        {"loose.dtd", kmHTML, 89, {}, ""},
        {"strict.dtd", kmHTML, 77, {}, ""},
        {"frameset.dtd", kmHTML, 91, {}, "pulls loose.dtd in by its public identifier"},
        // HTML 3.2 names its Latin-1 set "-//W3C//ENTITIES Latin 1//EN//HTML",
        // which the public-identifier table does not hold: it resolves to the
        // default schema loose.dtd, whose own reference to the set is then
        // that very file again (the set's first declaration wins).
        {"HTML3.2.dtd",
         kmHTML,
         97,
         {"failure loose.dtd:171: File loose.dtd is already being read"},
         "its Latin-1 set resolves to loose.dtd"},
        {"HTML2.dtd", kmHTML, 48, {}, ""},
        // "-//IETF//DTD HTML 2.0//EN" is not in the table either: loose.dtd.
        {"HTML2-strict.dtd", kmHTML, 89, {}, "its HTML 2.0 body resolves to loose.dtd"},
        {"xhtml1-strict.dtd", kmXML, 77, {}, ""},
        {"xhtml1-transitional.dtd", kmXML, 89, {}, ""},
        {"xhtml1-frameset.dtd", kmXML, 91, {}, ""},
        // Ours (web/markupcompletion/schemas).
        {"wml12.dtd", kmWML, 36, {}, ""},
        {"xsl.dtd", kmXSL, 35, {}, ""},
    };
    for (const Case& c : cases) {
        auto d = loadDTD(folder.path() + c.file, c.mode);
        EXPECT_EQ(d->raised, QString()) << c.file;
        EXPECT_LT(d->parser->Expanded(), TDTDScanner::ExpansionBudget / 4)
            << c.file << " is far from the expansion budget";
        EXPECT_EQ(withoutFolder(d->errors, folder), c.errors) << c.file << ": " << c.why;
        QSet<QString> declared;
        for (int i = 0; i < d->parser->SymCount(); ++i)
            if (auto* e = dynamic_cast<TDTDElement*>(d->parser->Symbol(i)))
                if (e->GetExprList().Count() > 0 && !kContentKeywords.contains(QString::fromLatin1(e->Name())))
                    declared.insert(QString::fromLatin1(e->Name()));
        EXPECT_GE(declared.size(), c.elements) << c.file;
    }
    auto frameset = loadDTD(folder.path() + "frameset.dtd");
    EXPECT_TRUE(frameset->element("FRAMESET") && frameset->element("FONT")) << "its own and loose.dtd's";
    EXPECT_EQ(frameset->parameterEntity("HTML.Frameset")->FExpandedText, QByteArray("INCLUDE"))
        << "its own declaration wins over loose.dtd's";
    EXPECT_FALSE(frameset->element("BODY")->RequiresOpen());
}

TEST(DTDReal, StressDTDsLoad)
{
    for (const StressSet& set : kStress) {
        SchemaFolder folder;
        linkStressFolders(folder, set.folders);
        auto d = loadDTD(folder.path() + set.dtd, kmXML);
        EXPECT_EQ(d->raised, QString()) << set.dtd;
        EXPECT_LT(d->parser->Expanded(), TDTDScanner::ExpansionBudget / 4)
            << set.dtd << " is far from the expansion budget";
        // Their attribute lists read whole, names continued by a
        // parameter-entity reference ("xmlns:%XSI.prefix;") among them; all
        // that is reported is XHTML 1.1's processing instruction (line 90),
        // which the grammar does not read.
        for (const QString& e : d->errors)
            EXPECT_TRUE(e.startsWith(QLatin1String("error xhtml11.dtd:90: "))) << set.dtd << ": " << e.toStdString();
        if (QLatin1String(set.dtd) != QLatin1String("xhtml11.dtd")) continue;
        EXPECT_FALSE(d->errors.isEmpty()) << "the processing instruction";
        EXPECT_TRUE(d->element("html") && d->element("ruby") && d->element("bdo"));
    }
}

TEST(DTDReal, ElementsAndAttributesAgreeWithDtdparse)
{
    SchemaFolder folder;
    folder.linkBuildSchemas();
    struct Case {
        const char* file;
        bool xml;
        TKibitzMode mode;
        int elements, attributes; // at least
    };
    for (const Case& c :
         {Case{"loose.dtd", false, kmHTML, 70, 500}, Case{"strict.dtd", false, kmHTML, 70, 500},
          Case{"frameset.dtd", false, kmHTML, 70, 500}, Case{"xhtml1-strict.dtd", true, kmXML, 70, 500},
          Case{"xhtml1-transitional.dtd", true, kmXML, 70, 500}, Case{"xhtml1-frameset.dtd", true, kmXML, 70, 500},
          // Ours (web/markupcompletion/schemas).
          Case{"wml12.dtd", true, kmWML, 35, 150}, Case{"xsl.dtd", true, kmXSL, 34, 80}}) {
        const Oracle oracle = runDtdparse(folder, QString::fromLatin1(c.file), c.xml);
        ASSERT_GT(oracle.elements.size(), c.elements) << c.file;
        auto d = loadDTD(folder.path() + c.file, c.mode);
        int attributes = 0;
        for (auto it = oracle.elements.cbegin(); it != oracle.elements.cend(); ++it) {
            const std::string where = std::string(c.file) + " " + it.key().toStdString();
            TDTDElement* e = d->element(it.key().toLatin1().constData());
            ASSERT_TRUE(e) << where;
            if (!c.xml) {
                EXPECT_EQ(e->RequiresOpen(), it->stagm != u"O") << where;
                EXPECT_EQ(e->RequiresClose(), it->etagm != u"O") << where;
            }
            EXPECT_EQ(nameSet(kx::markup::exprSymbols(e->GetExprList().GetExpr(0))), it->content) << where;
            EXPECT_EQ(nameSet(kx::markup::exprSymbols(e->AddExpansion())), it->inclusions) << where;
            // dtdparse loses an exclusion that a parameter entity carries
            // (frameset.dtd's noframes.content "(BODY) -(NOFRAMES)").
            const bool lostByOracle = c.file == std::string("frameset.dtd") && it.key() == u"NOFRAMES";
            EXPECT_EQ(nameSet(kx::markup::exprSymbols(e->SubExpansion())),
                      lostByOracle ? QSet<QString>{"NOFRAMES"} : it->exclusions)
                << where;

            const auto oracleAttrs = oracle.attlists.value(it.key());
            QSet<QString> ours;
            for (TDTDAttribute* a : e->Attributes()) ours.insert(QString::fromLatin1(a->Name()));
            EXPECT_EQ(ours, QSet<QString>(oracleAttrs.keyBegin(), oracleAttrs.keyEnd())) << where;
            for (auto at = oracleAttrs.cbegin(); at != oracleAttrs.cend(); ++at) {
                TDTDAttribute* a = e->LookupSymbol(at.key().toLatin1());
                if (!a) continue;
                ++attributes;
                const std::string attr = where + "." + at.key().toStdString();
                ASSERT_TRUE(a->AttrAttributes()) << attr;
                EXPECT_EQ(a->AttrAttributes()->Required, at->type == u"#REQUIRED") << attr;
                EXPECT_EQ(a->AttrAttributes()->Fixed, at->type == u"#FIXED") << attr;
                if (at->type == u"#FIXED") {
                    EXPECT_EQ(QString::fromLatin1(a->AttrAttributes()->FixedValue), at->defaultValue) << attr;
                }
                // The attribute's node: the type (or enumeration) on its right.
                TDTDExprNode* node = nullptr;
                for (int i = 0; i < e->GetExprList().Count(); ++i)
                    if (e->GetExprList().GetExpr(i)->Sym == a) node = e->GetExprList().GetExpr(i);
                ASSERT_TRUE(node && node->Right) << attr;
                const QSet<QString> type = nameSet(kx::markup::exprSymbols(node->Right), false);
                const QStringList values = at->value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                EXPECT_EQ(type, QSet<QString>(values.cbegin(), values.cend())) << attr;
            }
        }
        EXPECT_GT(attributes, c.attributes) << c.file;
    }
}

// The children the symbol manager offers below each element of a DTD, from
// dtdparse's content models: the names of the element's model and its
// inclusions, with the model of a child whose start tag may be left out
// walked in too (TBODY gives TR), less the element's exclusions.
TEST(DTDReal, OfferedChildrenFollowDtdparsesContentModels)
{
    SchemaFolder folder;
    folder.linkBuildSchemas();
    struct Case {
        const char* file;
        bool xml;
        const char* page; // a file name that selects the DTD's mode
    };
    for (const Case& c : {Case{"loose.dtd", false, "/w/a.htm"}, Case{"xhtml1-strict.dtd", true, "/w/a.xml"}}) {
        SCOPED_TRACE(c.file);
        const Oracle oracle = runDtdparse(folder, QString::fromLatin1(c.file), c.xml);
        ASSERT_GT(oracle.elements.size(), 70);
        TMLSymbolManager m;
        m.InitParse(QString::fromLatin1(c.page));
        m.SetSchemaFile(folder.path() + c.file);
        ASSERT_EQ(m.TagCount(), oracle.elements.size());
        int offered = 0, throughOmittedStart = 0;
        for (auto it = oracle.elements.cbegin(); it != oracle.elements.cend(); ++it) {
            const QSet<QString> expected = offeredChildren(oracle, it.key(), &throughOmittedStart);
            const IPtr<IOTAMLTag> tag = m.GetTagFromHashList(it.key());
            ASSERT_TRUE(tag) << it.key().toStdString();
            const QStringList children = childNames(tag);
            EXPECT_EQ(QSet<QString>(children.cbegin(), children.cend()), expected) << it.key().toStdString();
            offered += int(children.size());
        }
        EXPECT_GT(offered, 1000);
        if (!c.xml) {
            EXPECT_GT(throughOmittedStart, 0) << "TBODY's TR at least";
        }
    }
    MLSymbolManager::finalization();
}

TEST(DTDReal, EntityCodesMatchTheFilesCharacterReferences)
{
    SchemaFolder folder;
    folder.linkBuildSchemas();
    const QRegularExpression declaration(QStringLiteral(R"(<!ENTITY\s+(\w+)\s+(?:CDATA\s+)?"&#(x?[0-9A-Fa-f]+);)"));
    struct Case {
        const char* dtd;
        TKibitzMode mode;
        QStringList entityFiles;
        int count;
    };
    for (const Case& c :
         {Case{"loose.dtd", kmHTML, {"HTMLlat1.ent", "HTMLsymbol.ent", "HTMLspecial.ent"}, 252},
          Case{"xhtml1-strict.dtd", kmXML, {"xhtml-lat1.ent", "xhtml-symbol.ent", "xhtml-special.ent"}, 253}}) {
        QMap<QString, int> expected;
        for (const QString& f : c.entityFiles) {
            QFile file(folder.path() + f);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            const QString text = QString::fromLatin1(file.readAll());
            for (auto m = declaration.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString ref = match.captured(2);
                bool ok = false;
                const int code = ref.startsWith(u'x') ? ref.mid(1).toInt(&ok, 16) : ref.toInt(&ok, 10);
                ASSERT_TRUE(ok);
                if (!expected.contains(match.captured(1))) expected.insert(match.captured(1), code);
            }
        }
        EXPECT_EQ(expected.size(), c.count) << c.dtd;
        auto d = loadDTD(folder.path() + c.dtd, c.mode);
        QMap<QString, int> ours;
        for (int i = 0; i < d->parser->SymCount(); ++i)
            if (auto* e = dynamic_cast<TDTDEntity*>(d->parser->Symbol(i)))
                ours.insert(QString::fromLatin1(e->Name()), e->GetValues(0));
        EXPECT_EQ(ours, expected) << c.dtd;
    }
}

namespace {

// libxml2 reads only from the test's schema folder: a system identifier
// (a URL among them) is taken by its last path component, as
// GetSchemaFileName does.
QString gLibxmlFolder;
xmlParserInputPtr schemaFolderLoader(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    const QString name = QString::fromUtf8(url).section(QLatin1Char('/'), -1);
    return xmlNewInputFromFile(ctxt, (gLibxmlFolder + name).toUtf8().constData());
}

struct LibxmlView {
    QSet<QString> elements, emptyElements;
    QMap<QString, QSet<QString>> attributes;
};

void scanElement(void* payload, void* data, const xmlChar*)
{
    auto* view = static_cast<LibxmlView*>(data);
    auto* e = static_cast<xmlElementPtr>(payload);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(e->name));
    if (e->prefix) return;
    view->elements.insert(name);
    if (e->etype == XML_ELEMENT_TYPE_EMPTY) view->emptyElements.insert(name);
    for (xmlAttributePtr a = e->attributes; a; a = a->nexth) {
        QString attr = QString::fromUtf8(reinterpret_cast<const char*>(a->name));
        if (a->prefix) attr = QString::fromUtf8(reinterpret_cast<const char*>(a->prefix)) + u':' + attr;
        view->attributes[name].insert(attr);
    }
}

LibxmlView readWithLibxml(const QString& Folder, const QString& Dtd)
{
    LibxmlView view;
    gLibxmlFolder = Folder;
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(schemaFolderLoader);
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>((Folder + Dtd).toUtf8().constData()));
    xmlSetExternalEntityLoader(previous);
    EXPECT_TRUE(dtd) << "libxml2 reads " << Dtd.toStdString();
    if (!dtd) return view;
    xmlHashScan(static_cast<xmlHashTablePtr>(dtd->elements), scanElement, &view);
    xmlFreeDtd(dtd);
    return view;
}

} // namespace

TEST(DTDReal, XmlDTDsAgreeWithLibxml2)
{
    struct Case {
        const char* dtd;
        QStringList folders; // empty: the build's schema folder
        bool attributes;     // compared too
    };
    QList<Case> cases = {{"xhtml1-strict.dtd", {}, true},
                         {"xhtml1-transitional.dtd", {}, true},
                         {"xhtml1-frameset.dtd", {}, true},
                         {"wml12.dtd", {}, true}};
    // The modular DTDs, their attribute lists too.
    for (const StressSet& s : kStress) cases.append({s.dtd, s.folders, true});
    for (const Case& c : cases) {
        SchemaFolder folder;
        if (c.folders.isEmpty()) folder.linkBuildSchemas();
        else linkStressFolders(folder, c.folders);
        const LibxmlView libxml = readWithLibxml(folder.path(), QString::fromLatin1(c.dtd));
        ASSERT_GT(libxml.elements.size(), 30) << c.dtd;
        auto d = loadDTD(folder.path() + c.dtd, kmXML);
        for (const QString& name : libxml.elements) {
            const std::string where = std::string(c.dtd) + " " + name.toStdString();
            TDTDElement* e = d->element(name.toLatin1().constData());
            ASSERT_TRUE(e) << where;
            EXPECT_EQ(e->Empty(), libxml.emptyElements.contains(name)) << where;
            if (!c.attributes) continue;
            QSet<QString> ours;
            for (TDTDAttribute* a : e->Attributes()) ours.insert(QString::fromLatin1(a->Name()));
            EXPECT_EQ(ours, libxml.attributes.value(name)) << where;
        }
    }
}
