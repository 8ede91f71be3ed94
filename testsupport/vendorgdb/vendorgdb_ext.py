"""gdb extension: the vendor requests and settings the debugger engine sends.

Loaded into Debian's gdb (13 or later, for Python MI commands) by the
vendorgdb launcher.  Each request does what its name says:

  -enable-debughook yes|no   records whether the run-time debug hook is wanted
  -pid-info                  ^done,process-id="<pid of the inferior>"
  -exec-abort                kills the inferior
  -target-info-async         ^done,can_async="true"|"false" (gdb's mi-async)
  -data-info-line LOCATION   start, end, line and file from gdb's line table
                             (LOCATION is "*0xADDR" or "FILE:LINE")

and the settings "print expand-aggregates", "mi-timings-enabled" and
"new-console" (booleans that gdb keeps and shows).
"""
import gdb


def _inferior():
    inf = gdb.selected_inferior()
    if inf is None or inf.pid == 0:
        raise gdb.GdbError("The program is not being run.")
    return inf


class EnableDebugHook(gdb.MICommand):
    enabled = False

    def __init__(self):
        super().__init__("-enable-debughook")

    def invoke(self, argv):
        if len(argv) != 1 or argv[0] not in ("yes", "no"):
            raise gdb.GdbError("-enable-debughook: Usage: -enable-debughook yes|no")
        EnableDebugHook.enabled = argv[0] == "yes"
        return None


class PidInfo(gdb.MICommand):
    def __init__(self):
        super().__init__("-pid-info")

    def invoke(self, argv):
        return {"process-id": str(_inferior().pid)}


class ExecAbort(gdb.MICommand):
    def __init__(self):
        super().__init__("-exec-abort")

    def invoke(self, argv):
        _inferior()
        gdb.execute("kill", to_string=True)
        return None


class TargetInfoAsync(gdb.MICommand):
    def __init__(self):
        super().__init__("-target-info-async")

    def invoke(self, argv):
        return {"can_async": "true" if gdb.parameter("mi-async") else "false"}


class DataInfoLine(gdb.MICommand):
    def __init__(self):
        super().__init__("-data-info-line")

    def invoke(self, argv):
        if len(argv) != 1:
            raise gdb.GdbError("-data-info-line: Usage: -data-info-line LOCATION")
        where = argv[0]
        if where.startswith("*"):
            try:
                pc = int(where[1:], 0)
            except ValueError:
                raise gdb.GdbError("Invalid address: %s" % where[1:])
            sal = gdb.find_pc_line(pc)
        else:
            rest, sals = gdb.decode_line(where)
            if rest or not sals:
                raise gdb.GdbError("No line information for \"%s\"." % where)
            sal = gdb.find_pc_line(sals[0].pc)
        if sal.symtab is None or sal.line == 0:
            raise gdb.GdbError("No line number information available for address %s" % where)
        start = sal.pc
        end = (sal.last + 1) if sal.last is not None else sal.pc
        return {"start": "0x%x" % start, "end": "0x%x" % end, "line": str(sal.line),
                "file": sal.symtab.fullname()}


class Flag(gdb.Parameter):
    """A setting the engine sends that stock gdb does not have."""

    def __init__(self, name, doc):
        self.set_doc = doc
        self.show_doc = doc
        super().__init__(name, gdb.COMMAND_DATA, gdb.PARAM_BOOLEAN)
        self.value = False

    def get_set_string(self):
        return ""

    def get_show_string(self, svalue):
        return svalue


EnableDebugHook()
PidInfo()
ExecAbort()
TargetInfoAsync()
DataInfoLine()
Flag("print expand-aggregates", "Whether aggregates are printed expanded.")
Flag("mi-timings-enabled", "Whether MI records carry timings.")
Flag("new-console", "Whether the debuggee gets a console of its own.")
