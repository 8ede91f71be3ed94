#!/usr/bin/python3
"""Lists the element declarations of a schema as python3-xmlschema sees them,
with the attributes of each element's type, in the form the symbol manager's
peer test writes for the elements it loaded through the XML-schema model.

Lines, sorted and without repeats:
  E <name>                  an element (global or local)
  A <element> <attribute>   an attribute of the element's type (attributes of
                            the XML namespace left out: the peer takes them
                            from its own copy)
"""
import sys

import xmlschema
from xmlschema.validators import XsdElement

XML_NS = "{http://www.w3.org/XML/1998/namespace}"


def local(name):
    return name.split("}")[-1]


def main(path):
    schema = xmlschema.XMLSchema10(path)
    lines = set()
    for component in schema.iter_components():
        if not isinstance(component, XsdElement) or not component.name:
            continue
        name = local(component.name)
        lines.add("E %s" % name)
        if component.type.is_complex():
            for attr in component.type.attributes:
                if attr and not attr.startswith(XML_NS):
                    lines.add("A %s %s" % (name, local(attr)))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
