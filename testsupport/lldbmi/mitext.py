"""MI text of the LLDB-dialect front end: C-strings, tuples and results,
request arguments, the prompt and the error a request answers with."""

CRLF = "\r\n"
PROMPT = "(gdb)" + CRLF


class MIError(Exception):
    pass


def cstr(text):
    """An MI C-string."""
    out = ['"']
    for ch in str(text):
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def tup(pairs):
    return "{" + ",".join("%s=%s" % (k, v) for k, v in pairs) + "}"


def res(pairs):
    return ",".join("%s=%s" % (k, v) for k, v in pairs)


def split_args(text):
    """MI arguments: blank-separated words and C-strings."""
    args, i, n = [], 0, len(text)
    while i < n:
        while i < n and text[i] in " \t":
            i += 1
        if i >= n:
            break
        if text[i] == '"':
            i += 1
            buf = []
            while i < n and text[i] != '"':
                if text[i] == "\\" and i + 1 < n:
                    i += 1
                    buf.append({"n": "\n", "r": "\r", "t": "\t"}.get(text[i], text[i]))
                else:
                    buf.append(text[i])
                i += 1
            if i >= n:
                raise MIError("Problem parsing arguments: unterminated string")
            i += 1
            args.append("".join(buf))
        else:
            j = i
            while j < n and text[j] not in " \t":
                j += 1
            args.append(text[i:j])
            i = j
    return args


def hexaddr(value):
    return "0x%016x" % (value & 0xFFFFFFFFFFFFFFFF)
