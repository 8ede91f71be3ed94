#!/usr/bin/python3
"""Lists, as python3-xmlschema sees a schema, what the markup XSD reader reads
of it, in the form the reader's peer test writes for the reader.

Lines, sorted and without repeats:
  E <container> <name>      an element declaration: global (container "-"),
                            or a direct element particle of a complex type
                            that is not derived (container: the global
                            type's name, "-" for an anonymous one)
  A <owner> <name>          an attribute of a global complex type that is not
                            derived, or of a global attribute group
  V <name> <value>          an enumeration value of a global simple type
                            restricting xsd:string or xsd:NMTOKEN
"""
import sys

import xmlschema
from xmlschema.validators import XsdElement, XsdGroup

XS = "{http://www.w3.org/2001/XMLSchema}"


def local(name):
    return "-" if not name else name.split("}")[-1]


def main(path):
    schema = xmlschema.XMLSchema10(path)
    lines = set()

    def content(container, xsd_type):
        if not xsd_type.is_complex() or xsd_type.derivation is not None:
            return
        if not isinstance(xsd_type.content, XsdGroup):
            return
        for item in xsd_type.content:
            if isinstance(item, XsdElement):
                lines.add("E %s %s" % (container, local(item.name)))
                if item.type.name is None:
                    content("-", item.type)

    for name, el in schema.elements.items():
        lines.add("E - %s" % local(name))
        if el.type.name is None:
            content("-", el.type)
    for name, t in schema.types.items():
        if t.is_complex():
            content(local(name), t)
            if t.derivation is None:
                for attr in t.attributes:
                    if attr:
                        lines.add("A %s %s" % (local(name), local(attr)))
        elif getattr(t, "base_type", None) is not None and t.base_type.name in (XS + "string", XS + "NMTOKEN"):
            for value in t.enumeration or []:
                lines.add("V %s %s" % (local(name), value))
    for name, group in schema.attribute_groups.items():
        for attr in group:
            if attr:
                lines.add("A %s %s" % (local(name), local(attr)))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
