// The stand-in modeling engine's diagram files: small XML documents of our
// own making,
//
//   <diagram name="Orders" kind="class">
//     <element name="Order"/>
//     <element name="Customer"/>
//   </diagram>
//
// read into a name, a kind and the element names in order, and written
// back in the same form.  The reader takes any bytes: a file that is no
// such document is refused with a message naming it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace modelengine {

struct Diagram {
    QString name;
    QString kind;
    QStringList elements;
    friend bool operator==(const Diagram&, const Diagram&) = default;
};

// The diagram in the bytes; false with *error (naming `fileName`) when they
// are no diagram.  At most kMaxElements elements are taken.
inline constexpr int kMaxElements = 10000;
bool readDiagram(const QByteArray& data, const QString& fileName, Diagram* diagram, QString* error);
QByteArray writeDiagram(const Diagram& diagram);

} // namespace modelengine
