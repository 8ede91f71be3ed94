#!/usr/bin/python3
"""Lists a schema's global components and content models as python3-xmlschema
sees them, in the form the model's peer test writes for its own model.

Lines, sorted:
  <kind> {ns}name          for types, elements, attributes, groups and attribute groups
  content {ns}name: a 1..1, b 0..-1, ...
                           the element particles of a global complex type (or
                           of the anonymous type of a global element, named
                           "element {ns}name"), in document order, with the
                           base type's first for an extension
"""
import os
import sys

import xmlschema
from xml.etree import ElementTree
from xmlschema.validators import XsdElement, XsdGroup


XS = "{http://www.w3.org/2001/XMLSchema}"
XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace"
PEER_BUILT_INS = {XS + "anySimpleType", XS + "anyAtomicType"}


def clark(name):
    return name if name.startswith("{") else "{}" + name


def local(name):
    return name.split("}")[-1]


def occurs(el):
    return "%s %d..%d" % (local(el.name), el.min_occurs, -1 if el.max_occurs is None else el.max_occurs)


def particles(group, depth=0):
    if depth > 64:
        return
    for item in group:
        if isinstance(item, XsdGroup):
            yield from particles(item, depth + 1)
        elif isinstance(item, XsdElement):
            yield item


def content_line(label, xsd_type):
    if not xsd_type.is_complex() or not isinstance(xsd_type.content, XsdGroup):
        return None
    items = [occurs(e) for e in particles(xsd_type.content)]
    return "content %s: %s" % (label, ", ".join(items))


def located_schemas(path):
    """The input and the local files its includes and imports name, transitively."""
    found, todo = set(), [path]
    while todo:
        current = todo.pop()
        if current in found or not os.path.isfile(current):
            continue
        found.add(current)
        for node in ElementTree.parse(current).getroot():
            if node.tag in (XS + "include", XS + "import") and node.get("schemaLocation"):
                location = node.get("schemaLocation")
                if "://" not in location:
                    todo.append(os.path.normpath(os.path.join(os.path.dirname(current), location)))
    return found


def main(path):
    path = os.path.abspath(path)
    if path.endswith(os.path.join("XSD_1.0", "XMLSchema.xsd")):
        schema = xmlschema.XMLSchema10.meta_schema  # built from this very file
        if not schema.built:
            schema.build()
    else:
        schema = xmlschema.XMLSchema10(path, validation="lax")
    allowed = located_schemas(path)
    lines = set()
    maps = schema.maps
    for kind, table in (("type", maps.types), ("element", maps.elements), ("attribute", maps.attributes),
                        ("group", maps.groups), ("attributeGroup", maps.attribute_groups)):
        for name, comp in table.items():
            if isinstance(comp, tuple) or getattr(comp, "schema", None) is None:
                continue
            if getattr(comp, "elem", None) is None or name in PEER_BUILT_INS:
                continue  # a built-in of the peer, declared in no file
            if name.startswith("{%s}" % XML_NAMESPACE):
                continue  # the peer always takes the XML namespace from its own copy
            url = comp.schema.url or ""
            if url.startswith("file://"):
                url = url[len("file://"):]
            if url not in allowed:
                continue  # a schema found by the peer's own fallback, or on the web
            lines.add("%s %s" % (kind, clark(name)))
            if kind == "type":
                line = content_line(clark(name), comp)
                if line:
                    lines.add(line)
            elif kind == "element" and comp.type.name is None:
                line = content_line("element " + clark(name), comp.type)
                if line:
                    lines.add(line)
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
