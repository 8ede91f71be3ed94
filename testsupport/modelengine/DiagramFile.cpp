// The stand-in engine's diagram files (see modelengine/DiagramFile.h).
#include "modelengine/DiagramFile.h"

#include "rtl/Xml.h"

#include <QXmlStreamWriter>

namespace modelengine {

// Fills a local diagram and moves it out at the very end, so a refused file leaves the caller's
// diagram untouched.
bool readDiagram(const QByteArray& data, const QString& fileName, Diagram* diagram, QString* error)
{
    QDomDocument doc;
    QString why;
    // Always answers false, so each check can report and leave in one statement. The caller may
    // pass a null error when the reason does not matter.
    auto refuse = [&](const QString& text) {
        if (error) *error = QStringLiteral("%1 is no diagram: %2").arg(fileName, text);
        return false;
    };
    if (!kx::xmlParse(data, &doc, &why, false)) return refuse(why);
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("diagram")) return refuse(QStringLiteral("its root is not <diagram>"));
    Diagram d;
    d.name = root.attribute(QStringLiteral("name"));
    d.kind = root.attribute(QStringLiteral("kind"));
    for (QDomElement e = root.firstChildElement(QStringLiteral("element")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("element"))) {
        // Checked before appending, so a file with exactly kMaxElements elements is still
        // accepted.
        if (d.elements.size() >= kMaxElements) return refuse(QStringLiteral("more than %1 elements").arg(kMaxElements));
        const QString name = e.attribute(QStringLiteral("name"));
        if (name.isEmpty()) return refuse(QStringLiteral("an element without a name"));
        d.elements.append(name);
    }
    *diagram = std::move(d);
    return true;
}

// Writes the same tags and attributes that readDiagram looks for, so both must change together.
// The order of the elements is kept, and an empty list gives a root without children.
QByteArray writeDiagram(const Diagram& diagram)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("diagram"));
    w.writeAttribute(QStringLiteral("name"), diagram.name);
    w.writeAttribute(QStringLiteral("kind"), diagram.kind);
    for (const QString& e : diagram.elements) {
        w.writeEmptyElement(QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), e);
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace modelengine
