#!/usr/bin/env python3
"""Writes a large, realistic WSDL into a folder: a dozen imported XSD files
holding over 3,000 complex types (sequences, enumerations, unbounded
elements, extensions across files) and several hundred document/literal
wrapped operations; and a WSDL that wraps DocBook's schema."""
import os
import sys

XS = "http://www.w3.org/2001/XMLSchema"


def write_schemas(folder, files, types_per_file):
    for f in range(files):
        ns = "urn:bench:t%d" % f
        lines = ['<?xml version="1.0" encoding="UTF-8"?>',
                 '<xs:schema xmlns:xs="%s" targetNamespace="%s" xmlns:t="%s" elementFormDefault="qualified"' % (XS, ns, ns)]
        if f > 0:
            lines[-1] += ' xmlns:p="urn:bench:t%d">' % (f - 1)
            lines.append('  <xs:import namespace="urn:bench:t%d" schemaLocation="t%d.xsd"/>' % (f - 1, f - 1))
        else:
            lines[-1] += ">"
        for e in range(20):
            lines.append('  <xs:simpleType name="Kind%d"><xs:restriction base="xs:string">%s</xs:restriction></xs:simpleType>'
                         % (e, "".join('<xs:enumeration value="v%d"/>' % v for v in range(8))))
        for i in range(types_per_file):
            base = ""
            if i % 7 == 3 and f > 0:
                base = "p:Type%d" % (i - 1)
            elif i % 5 == 4:
                base = "t:Type%d" % (i - 1)
            members = "".join(
                '<xs:element name="m%d" type="%s"%s/>' % (
                    m, ["xs:string", "xs:int", "xs:dateTime", "t:Kind%d" % (i % 20), "t:Type%d" % max(i - 2, 0)][m % 5],
                    ' minOccurs="0" maxOccurs="unbounded"' if m % 4 == 1 else (' minOccurs="0"' if m % 3 == 0 else ""))
                for m in range(6))
            if base:
                lines.append('  <xs:complexType name="Type%d"><xs:complexContent><xs:extension base="%s"><xs:sequence>%s'
                             '</xs:sequence></xs:extension></xs:complexContent></xs:complexType>' % (i, base, members))
            else:
                lines.append('  <xs:complexType name="Type%d"><xs:sequence>%s</xs:sequence>'
                             '<xs:attribute name="id" type="xs:string"/></xs:complexType>' % (i, members))
            if i % 10 == 9:
                lines.append('  <xs:complexType name="ListOf%d"><xs:sequence><xs:element name="item" type="t:Type%d" '
                             'maxOccurs="unbounded"/></xs:sequence></xs:complexType>' % (i, i))
        lines.append("</xs:schema>")
        with open(os.path.join(folder, "t%d.xsd" % f), "w") as out:
            out.write("\n".join(lines) + "\n")


def write_wsdl(folder, files, types_per_file, operations):
    ns = "urn:bench:svc"
    imports = "".join('<xs:import namespace="urn:bench:t%d" schemaLocation="t%d.xsd"/>' % (f, f) for f in range(files))
    prefixes = " ".join('xmlns:t%d="urn:bench:t%d"' % (f, f) for f in range(files))
    elements, messages, ops, bops = [], [], [], []
    for o in range(operations):
        f, t = o % files, (o * 7) % types_per_file
        elements.append('<xs:element name="Op%d"><xs:complexType><xs:sequence><xs:element name="key" type="xs:string"/>'
                        '<xs:element name="filter" type="t%d:Type%d" minOccurs="0"/></xs:sequence></xs:complexType></xs:element>'
                        '<xs:element name="Op%dResponse"><xs:complexType><xs:sequence><xs:element name="result" '
                        'type="t%d:Type%d" maxOccurs="unbounded"/></xs:sequence></xs:complexType></xs:element>'
                        % (o, f, t, o, f, (t + 1) % types_per_file))
        messages.append('<wsdl:message name="Op%dIn"><wsdl:part name="parameters" element="s:Op%d"/></wsdl:message>'
                        '<wsdl:message name="Op%dOut"><wsdl:part name="parameters" element="s:Op%dResponse"/></wsdl:message>'
                        % (o, o, o, o))
        ops.append('<wsdl:operation name="Op%d"><wsdl:input message="s:Op%dIn"/><wsdl:output message="s:Op%dOut"/>'
                   '</wsdl:operation>' % (o, o, o))
        bops.append('<wsdl:operation name="Op%d"><soap:operation soapAction="urn:bench:svc/Op%d"/>'
                    '<wsdl:input><soap:body use="literal"/></wsdl:input><wsdl:output><soap:body use="literal"/></wsdl:output>'
                    '</wsdl:operation>' % (o, o))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<wsdl:definitions name="Bench" targetNamespace="%s" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xs="%s" xmlns:s="%s" %s>\n'
            '<wsdl:types><xs:schema targetNamespace="%s" elementFormDefault="qualified">%s\n%s</xs:schema></wsdl:types>\n'
            '%s\n<wsdl:portType name="BenchPort">%s</wsdl:portType>\n'
            '<wsdl:binding name="BenchBinding" type="s:BenchPort"><soap:binding style="document" '
            'transport="http://schemas.xmlsoap.org/soap/http"/>%s</wsdl:binding>\n'
            '<wsdl:service name="BenchService"><wsdl:port name="BenchPort" binding="s:BenchBinding">'
            '<soap:address location="http://bench.example.invalid/soap"/></wsdl:port></wsdl:service>\n'
            '</wsdl:definitions>\n') % (ns, XS, ns, prefixes, ns, imports, "\n".join(elements), "\n".join(messages),
                                       "".join(ops), "".join(bops))
    with open(os.path.join(folder, "bench.wsdl"), "w") as out:
        out.write(text)


def write_docbook(folder, docbook_xsd):
    ns = "urn:bench:docbook"
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<wsdl:definitions targetNamespace="%s" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:xs="%s" xmlns:s="%s" '
            'xmlns:db="http://docbook.org/ns/docbook">\n'
            '<wsdl:types><xs:schema targetNamespace="%s"><xs:import namespace="http://docbook.org/ns/docbook" '
            'schemaLocation="%s"/></xs:schema></wsdl:types>\n'
            '<wsdl:message name="In"><wsdl:part name="book" element="db:book"/></wsdl:message>\n'
            '<wsdl:portType name="Books"><wsdl:operation name="Store"><wsdl:input message="s:In"/></wsdl:operation></wsdl:portType>\n'
            '<wsdl:binding name="BooksBinding" type="s:Books"><soap:binding style="document" '
            'transport="http://schemas.xmlsoap.org/soap/http"/><wsdl:operation name="Store"><soap:operation soapAction="Store"/>'
            '<wsdl:input><soap:body use="literal"/></wsdl:input></wsdl:operation></wsdl:binding>\n'
            '</wsdl:definitions>\n') % (ns, XS, ns, ns, docbook_xsd)
    with open(os.path.join(folder, "docbook.wsdl"), "w") as out:
        out.write(text)


if __name__ == "__main__":
    folder = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    per_file = int(sys.argv[3]) if len(sys.argv) > 3 else 260
    operations = int(sys.argv[4]) if len(sys.argv) > 4 else 400
    os.makedirs(folder, exist_ok=True)
    write_schemas(folder, files, per_file)
    write_wsdl(folder, files, per_file, operations)
    write_docbook(folder, "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd")
