"""Prints zeep's reading of a WSDL document in the form the importer tests
compare: each binding operation with its input and output parameter names,
then each global complex type with its element and attribute names."""
import sys

import zeep


def names(body):
    if body is None:
        return []
    t = getattr(body, "type", None)
    if t is None or not hasattr(t, "elements"):
        return [body.name]
    return [n for n, _ in t.elements] + [n for n, _ in getattr(t, "attributes", [])]


class LocalTransport(zeep.Transport):
    """Reads local files only: nothing leaves the machine."""

    def load(self, url):
        if "://" in url and not url.startswith("file://"):
            raise IOError("not fetched: %s" % url)
        return super().load(url)


def main():
    client = zeep.Client(sys.argv[1], transport=LocalTransport())
    ops = set()
    for service in client.wsdl.services.values():
        for port in service.ports.values():
            for name, op in port.binding._operations.items():
                ops.add("op %s in: %s out: %s" % (name, ",".join(names(op.input.body)),
                                                  ",".join(names(op.output.body) if op.output else [])))
    for line in sorted(ops):
        print(line)
    for t in client.wsdl.types.types:
        if t.qname is None or t.qname.namespace == "http://www.w3.org/2001/XMLSchema":
            continue
        if hasattr(t, "elements") and hasattr(t, "attributes"):
            members = [n for n, _ in t.elements] + [n for n, _ in t.attributes]
            print("type %s: %s" % (t.qname.localname, ",".join(sorted(members))))


main()
