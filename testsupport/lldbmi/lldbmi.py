#!/usr/bin/python3
"""LLDB-dialect MI front end for the debugger engine's tests.

A small machine-interface front end on Debian's lldb 15 Python API.  It reads
MI requests (and console commands) on standard input and answers in the
dialect the engine expects from an LLDB front end: every line ends with CR LF,
the prompt is "(gdb)" without a blank, the ready line "Process ready to
launch" comes first, "-target-select remote HOST:PORT" connects to a gdb
stub, stop records carry numeric "signal" values, loaded
libraries carry "loaded_addr" and "symbols-path", breakpoints resolved after a
launch are announced by "=breakpoint-modified", variable attributes come as
"status", memory is read with -data-read-memory-bytes, and the console
commands "settings set", "settings show", "process handle" and "register
write" go to lldb's own interpreter.  What lldb cannot do is answered with
^error and a message.

Usage: lldbmi.py [--interpreter] [--attach-pid PID] [--source COMMAND-FILE]
"""
import os
import re
import sys
import threading

sys.dont_write_bytecode = True  # run from the source tree: no caches beside it

os.environ.setdefault("LLDB_DEBUGSERVER_PATH", "/usr/lib/llvm-15/bin/lldb-server")
try:
    import lldb
except ImportError:
    sys.path.insert(0, "/usr/lib/llvm-15/lib/python3.11/dist-packages")
    import lldb

from mitext import CRLF, PROMPT, MIError, cstr, hexaddr, res, split_args, tup  # noqa: E402
from softwatch import Watches  # noqa: E402


class VarObj:
    def __init__(self, name, value, expr, frame_bound, parent=None):
        self.name, self.value, self.expr = name, value, expr
        self.frame_bound, self.parent = frame_bound, parent
        self.fmt = lldb.eFormatDefault
        self.last = None
        self.children = None


class Front:
    def __init__(self):
        self.out_lock = threading.RLock()
        self.debugger = lldb.SBDebugger.Create()
        self.debugger.SetAsync(True)
        self.interp = self.debugger.GetCommandInterpreter()
        # lldb's own deadlines (5 s for an lldb-server packet, 20 s for a
        # halt) are met on a quiet machine only: past them a breakpoint
        # insert or an interrupt is lost on a busy one.
        for setting in ("plugin.process.gdb-remote.packet-timeout 120", "target.process.interrupt-timeout 120"):
            self.interp.HandleCommand("settings set " + setting, lldb.SBCommandReturnObject())
        self.target = None
        self.process = None
        self.args = []
        self.cwd = None
        self.env = []
        self.bp_info = {}        # number -> (temporary, original location, resolved?)
        self.vars = {}
        self.known_threads = set()
        self.known_modules = set()
        self.running = False
        self.watch = Watches(self)
        self.listener = lldb.SBListener("lldbmi")
        self.stop_event = threading.Event()
        self.events = threading.Thread(target=self.event_loop, daemon=True)
        self.events.start()

    # --- output -------------------------------------------------------------
    def write(self, text):
        with self.out_lock:
            sys.stdout.write(text)
            sys.stdout.flush()

    def line(self, text):
        self.write(text + CRLF)

    # --- helpers ------------------------------------------------------------
    def need_target(self):
        if not self.target or not self.target.IsValid():
            raise MIError("No target")
        return self.target

    def need_process(self):
        if not self.process or not self.process.IsValid() or not self.process.is_alive:
            raise MIError("The program is not being run.")
        return self.process

    def thread(self):
        return self.need_process().GetSelectedThread()

    def frame(self):
        th = self.thread()
        fr = th.GetSelectedFrame()
        if not fr.IsValid():
            raise MIError("No frame selected.")
        return fr

    def frame_tuple(self, fr, level=None, args=False):
        pairs = []
        if level is not None:
            pairs.append(("level", cstr(level)))
        pairs.append(("addr", cstr(hexaddr(fr.GetPC()))))
        pairs.append(("func", cstr(fr.GetFunctionName() or "??")))
        if args:
            pairs.append(("args", "[" + ",".join(
                tup([("name", cstr(v.GetName())), ("value", cstr(v.GetValue() or v.GetSummary() or ""))])
                for v in fr.GetVariables(True, False, False, True)) + "]"))
        le = fr.GetLineEntry()
        if le.IsValid() and le.GetFileSpec().IsValid():
            fs = le.GetFileSpec()
            pairs.append(("file", cstr(fs.GetFilename())))
            pairs.append(("fullname", cstr(str(fs))))
            pairs.append(("line", cstr(le.GetLine())))
        else:
            mod = fr.GetModule()
            if mod.IsValid():
                pairs.append(("from", cstr(str(mod.GetFileSpec()))))
        return tup(pairs)

    def bkpt_tuple(self, bp):
        temp, original, _ = self.bp_info.get(bp.GetID(), (False, "", False))
        addr, func, file, fullname, line = 0xFFFFFFFFFFFFFFFF, "", "", "", 0
        if bp.GetNumLocations() > 0:
            loc = bp.GetLocationAtIndex(0)
            a = loc.GetAddress()
            load = loc.GetLoadAddress()
            addr = load if load != lldb.LLDB_INVALID_ADDRESS else a.GetFileAddress()
            func = a.GetFunction().GetName() or (a.GetSymbol().GetName() or "")
            le = a.GetLineEntry()
            if le.IsValid() and le.GetFileSpec().IsValid():
                file, fullname, line = le.GetFileSpec().GetFilename(), str(le.GetFileSpec()), le.GetLine()
        pairs = [("number", cstr(bp.GetID())), ("type", cstr("breakpoint")),
                 ("disp", cstr("del" if temp else "keep")), ("enabled", cstr("y" if bp.IsEnabled() else "n")),
                 ("addr", cstr(hexaddr(addr)))]
        if func:
            pairs.append(("func", cstr(func)))
        if file:
            pairs += [("file", cstr(file)), ("fullname", cstr(fullname)), ("line", cstr(line))]
        pairs += [("times", cstr(bp.GetHitCount())), ("original-location", cstr(original))]
        return tup(pairs)

    def resolved(self, bp):
        if bp.GetNumLocations() == 0:
            return False
        return bp.GetLocationAtIndex(0).GetLoadAddress() != lldb.LLDB_INVALID_ADDRESS

    # --- asynchronous records -------------------------------------------------
    def announce_changes(self):
        """Threads, modules and breakpoints that changed since the last stop."""
        if not self.process or not self.process.IsValid():
            return
        threads = {t.GetIndexID() for t in self.process}
        for tid in sorted(threads - self.known_threads):
            self.line('=thread-created,id="%d",group-id="i1"' % tid)
        for tid in sorted(self.known_threads - threads):
            self.line('=thread-exited,id="%d",group-id="i1"' % tid)
        self.known_threads = threads
        for mod in self.target.module_iter():
            key = str(mod.GetFileSpec())
            hdr = mod.GetObjectFileHeaderAddress()
            loaded = hdr.GetLoadAddress(self.target) if hdr.IsValid() else lldb.LLDB_INVALID_ADDRESS
            if key in self.known_modules or loaded == lldb.LLDB_INVALID_ADDRESS:
                continue
            self.known_modules.add(key)
            sym = mod.GetSymbolFileSpec()
            has_syms = sym.IsValid() and mod.GetNumCompileUnits() > 0
            self.line("=library-loaded," + res([
                ("id", cstr(key)), ("target-name", cstr(key)), ("host-name", cstr(key)),
                ("symbols-loaded", cstr("1" if has_syms else "0")),
                ("symbols-path", cstr(str(sym) if has_syms else "")),
                ("loaded_addr", cstr(hexaddr(loaded))), ("size", cstr("0"))]))
        for bp in self.target.breakpoint_iter():
            info = self.bp_info.get(bp.GetID())
            if info and not info[2] and self.resolved(bp):
                self.bp_info[bp.GetID()] = (info[0], info[1], True)
                self.line("=breakpoint-modified,bkpt=" + self.bkpt_tuple(bp))

    def breakpoint_head(self, num):
        """The head of a breakpoint's stop record; a temporary one goes with its hit."""
        temp = self.bp_info.get(num, (False,))[0]
        if temp:
            self.target.BreakpointDelete(num)
            self.bp_info.pop(num, None)
        return [("reason", cstr("breakpoint-hit")), ("disp", cstr("del" if temp else "keep")), ("bkptno", cstr(num))]

    def stop_record(self, given=None):
        """The stop record of the stopped process; `given` is its head when
        the caller knows why it stopped."""
        proc = self.process
        th = proc.GetSelectedThread()
        reason = th.GetStopReason()
        for t in proc:
            if t.GetStopReason() not in (lldb.eStopReasonNone, lldb.eStopReasonInvalid):
                th = t
                reason = t.GetStopReason()
                break
        proc.SetSelectedThread(th)
        fr = th.GetFrameAtIndex(0)
        th.SetSelectedFrame(0)
        head = []
        if given is not None:
            reason = None
        elif self.interrupting and reason not in (lldb.eStopReasonBreakpoint, lldb.eStopReasonSignal):
            reason = lldb.eStopReasonNone  # answered below as a pause
        num = th.GetStopReasonDataAtIndex(0) if reason == lldb.eStopReasonBreakpoint else None
        if reason == lldb.eStopReasonSignal and th.GetStopReasonDataAtIndex(0) == 5:
            # A breakpoint inserted while the process ran can be hit before
            # lldb has recorded its site: lldb then reports a bare SIGTRAP at
            # the breakpoint's address.  That is the breakpoint's hit.
            num = self.breakpoint_at(fr.GetPC())
            if num is not None:
                reason = lldb.eStopReasonBreakpoint
        if given is not None:
            head = given
        elif reason == lldb.eStopReasonBreakpoint:
            head = self.breakpoint_head(num)
        elif reason == lldb.eStopReasonWatchpoint:
            number = self.watch.number_of(th.GetStopReasonDataAtIndex(0))
            head = [("reason", cstr("watchpoint-trigger")), ("wpt", tup([("number", cstr(number))]))]
        elif reason == lldb.eStopReasonSignal:
            signo = th.GetStopReasonDataAtIndex(0)
            self.last_signal = signo
            head = [("reason", cstr("signal-received")), ("signal", cstr(signo))]
        elif reason == lldb.eStopReasonException:
            head = [("reason", cstr("signal-received")), ("signal", cstr(11))]
        elif reason in (lldb.eStopReasonPlanComplete, lldb.eStopReasonTrace):
            head = [("reason", cstr("end-stepping-range"))]
        else:
            head = [("reason", cstr("signal-received")), ("signal", cstr(2))] if self.interrupting else \
                   [("reason", cstr("end-stepping-range"))]
        self.interrupting = False
        if self.connecting:
            # The stub's own stop on connecting: gdb reports it without a reason.
            self.connecting = False
            head = []
        return "*stopped," + res(head + [("frame", self.frame_tuple(fr, args=True)),
                                         ("thread-id", cstr(th.GetIndexID())), ("stopped-threads", cstr("all"))])

    interrupting = False
    connecting = False
    last_signal = 0

    def breakpoint_at(self, pc):
        """The number of an enabled breakpoint of ours with a location at pc."""
        for bp in self.target.breakpoint_iter():
            if bp.GetID() not in self.bp_info or not bp.IsEnabled():
                continue
            for i in range(bp.GetNumLocations()):
                loc = bp.GetLocationAtIndex(i)
                if loc.IsEnabled() and loc.GetLoadAddress() == pc:
                    return bp.GetID()
        return None

    def has_valid_frame(self):
        proc = self.process
        if not proc or not proc.IsValid():
            return False
        return any(t.GetFrameAtIndex(0).GetPC() not in (lldb.LLDB_INVALID_ADDRESS, 0xFFFFFFFFFFFFFFFF) for t in proc)

    def event_loop(self):
        event = lldb.SBEvent()
        while True:
            if not self.listener.WaitForEvent(1, event):
                continue
            if not lldb.SBProcess.EventIsProcessEvent(event):
                continue
            state = lldb.SBProcess.GetStateFromEvent(event)
            if lldb.SBProcess.GetRestartedFromEvent(event):
                continue
            if self.watch.take_event(state):
                continue  # a step of a software-watched continue
            with self.out_lock:
                if state == lldb.eStateStopped and not self.has_valid_frame():
                    continue  # a dying process: its exit follows
                if state == lldb.eStateStopped:
                    self.running = False
                    self.announce_changes()
                    self.line(self.stop_record())
                    self.write(PROMPT)
                elif state == lldb.eStateExited:
                    self.running = False
                    proc = lldb.SBProcess.GetProcessFromEvent(event)
                    code = proc.GetExitStatus()
                    desc = proc.GetExitDescription() or ""
                    for tid in sorted(self.known_threads):
                        self.line('=thread-exited,id="%d",group-id="i1"' % tid)
                    self.known_threads = set()
                    m = re.search(r"signal (\d+)", desc)
                    signo = int(m.group(1)) if m else (code if code and code == self.last_signal else 0)
                    if signo:
                        # lldb reports a death by signal as the signal's number
                        names = {9: "SIGKILL", 11: "SIGSEGV", 6: "SIGABRT", 15: "SIGTERM", 2: "SIGINT", 7: "SIGBUS"}
                        name = names.get(signo, "SIG%d" % signo)
                        self.line('*stopped,reason="exited-signalled",signal-name="%s"' % name)
                    elif code == 0:
                        self.line('*stopped,reason="exited-normally"')
                    else:
                        self.line('*stopped,reason="exited",exit-code="%o"' % code)
                    self.write(PROMPT)
                self.stop_event.set()

    # --- requests -----------------------------------------------------------------
    def run_line(self, text):
        m = re.match(r"^(\d*)(.*)$", text)
        token, body = m.group(1), m.group(2)
        if not body.startswith("-"):
            return self.console(token, body)
        parts = body.split(None, 1)
        cmd, rest = parts[0][1:], (parts[1] if len(parts) > 1 else "")
        handler = getattr(self, "mi_" + cmd.replace("-", "_"), None)
        with self.out_lock:
            try:
                if handler is None:
                    raise MIError("Command '%s' not in Command Factory" % parts[0])
                answer = handler(split_args(rest))
                if answer is None:
                    answer = ("done", [])
                cls, pairs = answer
                self.line(token + "^" + cls + ("," + res(pairs) if pairs else ""))
                if cls == "running":
                    self.line('*running,thread-id="all"')
            except MIError as e:
                self.line(token + "^error,msg=" + cstr(str(e)))
            except Exception as e:  # a fault of this front end: still an answer
                self.line(token + "^error,msg=" + cstr("internal error: %s" % e))
            if cmd == "gdb-exit":
                sys.stdout.flush()
                os._exit(0)
            self.write(PROMPT)

    def console(self, token, text):
        with self.out_lock:
            self.line("&" + cstr(text + "\n"))
            try:
                m = re.fullmatch(r'info line ("[^"]*"|\S+):(\d+)', text.strip())
                if m:
                    self.info_line(token, m.group(1).strip('"'), int(m.group(2)))
                elif text.strip() == "kill":
                    self.need_process()
                    self.process.Kill()
                    self.line('~"[Process killed]\\n"')
                    self.line(token + "^done")
                else:
                    out = lldb.SBCommandReturnObject()
                    self.interp.HandleCommand(text, out)
                    for l in (out.GetOutput() or "").splitlines():
                        self.line("~" + cstr(l + "\n"))
                    if out.Succeeded():
                        self.line(token + "^done")
                    else:
                        self.line(token + "^error,msg=" + cstr((out.GetError() or "error").strip()))
            except MIError as e:
                self.line(token + "^error,msg=" + cstr(str(e)))
            self.write(PROMPT)

    def info_line(self, token, file, line):
        """gdb's "info line" answer, from the line table; the file is named as asked."""
        target = self.need_target()
        bp = target.BreakpointCreateByLocation(file, line)
        try:
            if bp.GetNumLocations() == 0:
                raise MIError('Line number %d is out of range for "%s".' % (line, file))
            a = bp.GetLocationAtIndex(0).GetAddress()
            le = a.GetLineEntry()
            start = le.GetStartAddress().GetLoadAddress(target)
            if start == lldb.LLDB_INVALID_ADDRESS:
                start = le.GetStartAddress().GetFileAddress()
            end = start + (le.GetEndAddress().GetFileAddress() - le.GetStartAddress().GetFileAddress())
            fn = a.GetFunction()
            fstart = fn.GetStartAddress().GetFileAddress() if fn.IsValid() else le.GetStartAddress().GetFileAddress()
            off = le.GetStartAddress().GetFileAddress() - fstart
            name = fn.GetName() or "??"
            self.line("~" + cstr('Line %d of "%s" starts at address 0x%x <%s+%d> and ends at 0x%x <%s+%d>.\n'
                                 % (le.GetLine(), file, start, name, off, end, name, off + end - start)))
            self.line(token + "^done")
        finally:
            target.BreakpointDelete(bp.GetID())

    def mi_data_info_line(self, a):
        """Start, end, line and file of a line-table entry: "*0xADDR" or "FILE:LINE"."""
        target = self.need_target()
        if len(a) != 1:
            raise MIError("-data-info-line: Usage: -data-info-line LOCATION")
        where = a[0]
        if where.startswith("*"):
            sbaddr = target.ResolveLoadAddress(int(where[1:], 0))
            le = sbaddr.GetLineEntry()
        else:
            m = re.fullmatch(r"(.+):(\d+)", where)
            if not m:
                raise MIError('No line information for "%s".' % where)
            bp = target.BreakpointCreateByLocation(m.group(1), int(m.group(2)))
            try:
                if bp.GetNumLocations() == 0:
                    raise MIError('No line information for "%s".' % where)
                le = bp.GetLocationAtIndex(0).GetAddress().GetLineEntry()
            finally:
                target.BreakpointDelete(bp.GetID())
        if not le.IsValid() or not le.GetFileSpec().IsValid() or le.GetLine() == 0:
            raise MIError("No line number information available for address %s" % where)
        start = le.GetStartAddress().GetLoadAddress(target)
        if start == lldb.LLDB_INVALID_ADDRESS:
            start = le.GetStartAddress().GetFileAddress()
        end = start + (le.GetEndAddress().GetFileAddress() - le.GetStartAddress().GetFileAddress())
        return ("done", [("start", cstr(hexaddr(start))), ("end", cstr(hexaddr(end))),
                         ("line", cstr(le.GetLine())), ("file", cstr(str(le.GetFileSpec())))])

    # settings and information
    def mi_gdb_set(self, a):
        if len(a) == 2 and a[0] == "can-use-hw-watchpoints":
            self.watch.set_hardware(a[1])

    def mi_gdb_show(self, a):
        name = " ".join(a)
        if name == "target-async":
            return ("done", [("value", cstr("on"))])
        if name == "language":
            lang = "auto"
            try:
                cu = self.frame().GetCompileUnit()
                lang = {lldb.eLanguageTypeC: "c", lldb.eLanguageTypeC99: "c", lldb.eLanguageTypeC11: "c",
                        lldb.eLanguageTypeC_plus_plus: "c++", lldb.eLanguageTypeC_plus_plus_11: "c++",
                        lldb.eLanguageTypeC_plus_plus_14: "c++", lldb.eLanguageTypePascal83: "pascal"}.get(
                            cu.GetLanguage(), "auto")
            except MIError:
                pass
            return ("done", [("value", cstr(lang))])
        raise MIError("Setting '%s' is not known" % name)

    def mi_enable_timings(self, a):
        return None

    def mi_list_features(self, a):
        return ("done", [("features", '["data-read-memory-bytes"]')])

    def mi_environment_cd(self, a):
        # As gdb's "cd": a folder that is not there is refused at once, not
        # when the program is started in it.
        if a and a[0] and not os.path.isdir(a[0]):
            raise MIError("%s: No such file or directory." % a[0])
        self.cwd = a[0] if a else None

    def mi_environment_directory(self, a):
        return ("done", [("source-path", cstr(":".join(x for x in a if x != "-r")))])

    def mi_environment_path(self, a):
        return ("done", [("path", cstr(":".join(x for x in a if x != "-r")))])

    def mi_file_exec_and_symbols(self, a):
        if not a:
            raise MIError("Usage: -file-exec-and-symbols FILE")
        err = lldb.SBError()
        self.target = self.debugger.CreateTarget(a[0], None, None, True, err)
        if not self.target or not self.target.IsValid():
            raise MIError("%s: %s" % (a[0], err.GetCString() or "cannot load"))
        self.target.GetBroadcaster().AddListener(self.listener, lldb.SBTarget.eBroadcastBitBreakpointChanged)

    def mi_exec_arguments(self, a):
        self.args = a

    def mi_file_list_exec_source_file(self, a):
        fr = self.frame()
        le = fr.GetLineEntry()
        return ("done", [("line", cstr(le.GetLine())), ("file", cstr(le.GetFileSpec().GetFilename())),
                         ("fullname", cstr(str(le.GetFileSpec())))])

    # breakpoints
    def mi_break_insert(self, a):
        target = self.need_target()
        temp = "-t" in a
        loc = [x for x in a if x not in ("-f", "-t")]
        if not loc:
            raise MIError("Usage: -break-insert [-t] [-f] LOCATION")
        where = loc[0]
        if where.startswith("*"):
            bp = self._address_breakpoint(target, int(where[1:], 0))
        elif re.fullmatch(r"\d+", where):
            bp = self._address_breakpoint(target, int(where))
        elif re.fullmatch(r".+:\d+", where):
            file, line = where.rsplit(":", 1)
            bp = target.BreakpointCreateByLocation(file, int(line))
        else:
            bp = target.BreakpointCreateByName(where)
        if not bp.IsValid():
            raise MIError("Could not create a breakpoint at '%s'" % where)
        if "-f" not in a and bp.GetNumLocations() == 0:
            # Not pending: a location that resolves nowhere is an error.
            target.BreakpointDelete(bp.GetID())
            raise MIError('Function "%s" not defined.' % where)
        if bp.GetNumLocations() > 1 and not where.startswith("*") and not re.fullmatch(r"\d+", where):
            # Several code addresses: the dialect lists them ("matches") and
            # leaves it to the client to insert one breakpoint per address.
            addrs = []
            for i in range(bp.GetNumLocations()):
                loc = bp.GetLocationAtIndex(i)
                load = loc.GetLoadAddress()
                addrs.append(load if load != lldb.LLDB_INVALID_ADDRESS else loc.GetAddress().GetFileAddress())
            target.BreakpointDelete(bp.GetID())
            return ("done", [("matches", tup([("b", tup([("addr", cstr(hexaddr(a)))])) for a in addrs]))])
        if temp:
            bp.SetOneShot(False)
        self.bp_info[bp.GetID()] = (temp, where, self.resolved(bp))
        return ("done", [("bkpt", self.bkpt_tuple(bp))])

    def _address_breakpoint(self, target, address):
        """Before the launch an address is a file address: tied to its section,
        so that the breakpoint resolves when the program loads."""
        if not (self.process and self.process.IsValid()):
            sbaddr = target.ResolveFileAddress(address)
            if sbaddr.IsValid() and sbaddr.GetSection().IsValid():
                return target.BreakpointCreateBySBAddress(sbaddr)
        return target.BreakpointCreateByAddress(address)

    def _breakpoints(self, a, on):
        """The breakpoints of the numbers; watches are switched here."""
        target = self.need_target()
        for n in a:
            if self.watch.owns(int(n)):
                self.watch.enable(int(n), on)
                continue
            bp = target.FindBreakpointByID(int(n))
            if not bp.IsValid():
                raise MIError("No breakpoint number %s." % n)
            yield bp

    def mi_break_delete(self, a):
        target = self.need_target()
        for n in a:
            if self.watch.owns(int(n)):
                self.watch.delete(int(n))
            elif not target.BreakpointDelete(int(n)):
                self.line("~" + cstr("No breakpoint number %s.\n" % n))
            self.bp_info.pop(int(n), None)

    def mi_break_disable(self, a):
        for bp in self._breakpoints(a, False):
            bp.SetEnabled(False)

    def mi_break_enable(self, a):
        for bp in self._breakpoints(a, True):
            bp.SetEnabled(True)

    def mi_break_watch(self, a):
        read = "-r" in a or "-a" in a
        write = "-r" not in a
        expr = [x for x in a if x not in ("-a", "-r")]
        if not expr:
            raise MIError("Usage: -break-watch [-a|-r] EXPRESSION")
        e = expr[0]
        if e.startswith("*"):
            addr = int(e[1:], 0)
        else:
            v = self.frame().EvaluateExpression("&(" + e + ")")
            if v.GetError().Fail():
                raise MIError(v.GetError().GetCString())
            addr = v.GetValueAsUnsigned()
        return self.watch.insert(addr, 4, e, read, write)

    # run control
    def mi_exec_run(self, a):
        target = self.need_target()
        if "--start" in a:
            bp = target.BreakpointCreateByName("main")
            self.bp_info[bp.GetID()] = (True, "main", False)
        # The target's own launch information carries what the console set
        # ("settings set target.env-vars ..."); the arguments come on top.
        info = target.GetLaunchInfo()
        info.SetArguments(self.args, False)
        if self.cwd:
            info.SetWorkingDirectory(self.cwd)
        info.SetEnvironmentEntries(self.env, True)
        info.SetListener(self.listener)
        err = lldb.SBError()
        self.process = target.Launch(info, err)
        if err.Fail() or not self.process.IsValid():
            raise MIError(err.GetCString() or "Cannot launch")
        self.running = True
        self.line('=thread-group-started,id="i1",pid="%d"' % self.process.GetProcessID())
        return ("running", [])

    def _resume(self, action):
        self.need_process()
        self.running = True
        action()
        return ("running", [])

    def mi_exec_continue(self, a):
        return self._resume(lambda: self.watch.continue_in_software() or self.process.Continue())

    def mi_exec_next(self, a):
        return self._resume(lambda: self.thread().StepOver())

    def mi_exec_step(self, a):
        return self._resume(lambda: self.thread().StepInto())

    def mi_exec_finish(self, a):
        return self._resume(lambda: self.thread().StepOut())

    def mi_exec_next_instruction(self, a):
        return self._resume(lambda: self.thread().StepInstruction(True))

    def mi_exec_step_instruction(self, a):
        return self._resume(lambda: self.thread().StepInstruction(False))

    def mi_exec_until(self, a):
        if not a:
            return self._resume(lambda: self.thread().StepOver())
        file, line = a[0].rsplit(":", 1)
        th = self.thread()
        return self._resume(lambda: th.StepOverUntil(th.GetSelectedFrame(), lldb.SBFileSpec(file), int(line)))

    def mi_exec_interrupt(self, a):
        proc = self.need_process()
        if self.watch.stepping:
            self.watch.interrupt = True  # the stepping continue stops at its next step
            return None
        self.interrupting = True
        err = proc.Stop()
        if err.Fail():
            raise MIError(err.GetCString())

    def mi_exec_abort(self, a):
        self.need_process().Kill()

    def mi_exec_return(self, a):
        raise MIError("-exec-return is not supported")

    def mi_target_attach(self, a):
        if not a:
            raise MIError("Usage: -target-attach PID")
        if not self.target:
            self.target = self.debugger.CreateTarget("")
        err = lldb.SBError()
        self.process = self.target.AttachToProcessWithID(self.listener, int(a[0]), err)
        if err.Fail():
            raise MIError(err.GetCString())
        # As after a launch, and as gdb does: the front end learns the pid.
        self.line('=thread-group-started,id="i1",pid="%d"' % self.process.GetProcessID())

    def mi_target_select(self, a):
        """Connects to a gdb-remote stub (a qemu-user or gdbserver port):
        -target-select remote HOST:PORT.  The stop the stub reports on
        connecting is announced as a stop without a reason."""
        if len(a) != 2 or a[0] != "remote":
            raise MIError("Usage: -target-select remote HOST:PORT")
        if not self.target:
            self.target = self.debugger.CreateTarget("")
        url = a[1] if "://" in a[1] else "connect://" + a[1]
        err = lldb.SBError()
        self.connecting = True
        process = self.target.ConnectRemote(self.listener, url, "gdb-remote", err)
        if err.Fail() or not process or not process.IsValid():
            self.connecting = False
            raise MIError(err.GetCString() or "Cannot connect to %s" % a[1])
        self.process = process
        self.line('=thread-group-started,id="i1",pid="%d"' % process.GetProcessID())
        return ("connected", [])

    def mi_target_detach(self, a):
        err = self.need_process().Detach()
        if err.Fail():
            raise MIError(err.GetCString() or "Cannot detach")
        # The program is no longer ours: an exit that follows must not take
        # it down, even while lldb still reports the detach as under way.
        self.process = None

    def mi_gdb_exit(self, a):
        if self.process and self.process.IsValid() and self.process.is_alive:
            self.process.Kill()
        return ("exit", [])

    def mi_interpreter_exec(self, a):
        if len(a) < 2 or a[0] != "console":
            raise MIError("Usage: -interpreter-exec console COMMAND")
        out = lldb.SBCommandReturnObject()
        cmd = " ".join(a[1:])
        if cmd == "kill":
            self.need_process().Kill()
            return None
        self.interp.HandleCommand(cmd, out)
        for l in (out.GetOutput() or "").splitlines():
            self.line("~" + cstr(l + "\n"))
        if not out.Succeeded():
            raise MIError((out.GetError() or "error").strip())

    # threads and stacks
    def _thread_by_id(self, tid):
        th = self.need_process().GetThreadByIndexID(tid)
        if not th.IsValid():
            raise MIError("Invalid thread id: %d" % tid)
        return th

    def mi_thread_info(self, a):
        proc = self.need_process()
        threads = [self._thread_by_id(int(a[0]))] if a else list(proc)
        items = []
        for th in threads:
            pairs = [("id", cstr(th.GetIndexID())), ("target-id", cstr("Thread %d" % th.GetThreadID()))]
            if th.GetName():
                pairs.append(("name", cstr(th.GetName())))
            pairs.append(("frame", self.frame_tuple(th.GetFrameAtIndex(0), 0, args=True)))
            pairs.append(("state", cstr("running" if self.running else "stopped")))
            items.append(tup(pairs))
        return ("done", [("threads", "[" + ",".join(items) + "]"),
                         ("current-thread-id", cstr(proc.GetSelectedThread().GetIndexID()))])

    def mi_thread_list_ids(self, a):
        proc = self.need_process()
        ids = [th.GetIndexID() for th in proc]
        return ("done", [("thread-ids", "{" + ",".join('thread-id="%d"' % i for i in ids) + "}"),
                         ("current-thread-id", cstr(proc.GetSelectedThread().GetIndexID())),
                         ("number-of-threads", cstr(len(ids)))])

    def mi_thread_select(self, a):
        if not a:
            raise MIError("Usage: -thread-select THREAD")
        th = self._thread_by_id(int(a[0]))
        self.process.SetSelectedThread(th)
        return ("done", [("new-thread-id", cstr(th.GetIndexID())),
                         ("frame", self.frame_tuple(th.GetSelectedFrame(), th.GetSelectedFrame().GetFrameID(), True))])

    def mi_stack_info_depth(self, a):
        th = self.thread()
        n = th.GetNumFrames()
        if a and int(a[0]) >= 0:
            n = min(n, int(a[0]))
        return ("done", [("depth", cstr(n))])

    def _levels(self, a, th):
        n = th.GetNumFrames()
        lo, hi = (int(a[0]), int(a[1])) if len(a) >= 2 else (0, n - 1)
        return range(max(0, lo), min(n - 1, hi) + 1)

    def mi_stack_list_frames(self, a):
        th = self.thread()
        frames = ["frame=" + self.frame_tuple(th.GetFrameAtIndex(i), i) for i in self._levels(a, th)]
        return ("done", [("stack", "[" + ",".join(frames) + "]")])

    def _value_text(self, v):
        return v.GetValue() or v.GetSummary() or ("{...}" if v.GetNumChildren() else "")

    def mi_stack_list_arguments(self, a):
        if not a:
            raise MIError("Usage: -stack-list-arguments PRINT-VALUES [FRAME-LOW FRAME-HIGH]")
        values = a[0] not in ("0", "--no-values")
        th = self.thread()
        out = []
        for i in self._levels(a[1:], th):
            fr = th.GetFrameAtIndex(i)
            vs = fr.GetVariables(True, False, False, True)
            if values:
                args = ",".join(tup([("name", cstr(v.GetName())), ("value", cstr(self._value_text(v)))]) for v in vs)
            else:
                args = ",".join("name=" + cstr(v.GetName()) for v in vs)
            out.append("frame=" + tup([("level", cstr(i)), ("args", "[" + args + "]")]))
        return ("done", [("stack-args", "[" + ",".join(out) + "]")])

    def mi_stack_list_locals(self, a):
        mode = a[0] if a else "--no-values"
        vs = self.frame().GetVariables(False, True, False, True)
        if mode in ("0", "--no-values"):
            items = ",".join("name=" + cstr(v.GetName()) for v in vs)
        else:
            items = ",".join(tup([("name", cstr(v.GetName())), ("type", cstr(v.GetTypeName())),
                                  ("value", cstr(self._value_text(v)))]) for v in vs)
        return ("done", [("locals", "[" + items + "]")])

    def mi_stack_info_frame(self, a):
        fr = self.frame()
        return ("done", [("frame", self.frame_tuple(fr, fr.GetFrameID()))])

    def mi_stack_select_frame(self, a):
        th = self.thread()
        if not a or not th.GetFrameAtIndex(int(a[0])).IsValid():
            raise MIError("Invalid frame")
        th.SetSelectedFrame(int(a[0]))

    # variable objects
    FORMATS = {"hexadecimal": lldb.eFormatHex, "octal": lldb.eFormatOctal, "binary": lldb.eFormatBinary,
               "decimal": lldb.eFormatDecimal, "natural": lldb.eFormatDefault}

    def _var(self, name):
        v = self.vars.get(name)
        if v is None:
            raise MIError("Variable object not found")
        return v

    def _lvalue(self, fr, expr):
        """A variable path ("counter", "p->x") as the object in the debuggee's
        memory, so that an assignment writes there; any other expression
        as its evaluated result."""
        if expr.strip().startswith("$_siginfo"):
            return self._siginfo(expr)
        v = fr.GetValueForVariablePath(expr.strip())
        if v.IsValid() and not v.GetError().Fail():
            return v
        if re.fullmatch(r"[A-Za-z_]\w*", expr.strip()):
            v = self.need_target().FindFirstGlobalVariable(expr.strip())
            if v.IsValid() and not v.GetError().Fail():
                return v
        return fr.EvaluateExpression(expr)

    def _siginfo(self, expr):
        """gdb's $_siginfo: the signal information of the stopped thread, and
        its members by path ("$_siginfo._sifields._sigfault.si_addr" is the
        data address of a fault)."""
        path = expr.strip()[len("$_siginfo"):]
        if path and not re.fullmatch(r"(\.\w+)+", path):
            raise MIError("Only member paths of $_siginfo are supported: %s" % expr.strip())
        si = self.thread().GetSiginfo()
        if not si.IsValid() or si.GetError().Fail():
            raise MIError("Unable to read siginfo")
        if not path:
            return si
        v = si.GetValueForExpressionPath(path)
        if not v.IsValid() or v.GetError().Fail():
            raise MIError("There is no member named %s." % path.rsplit(".", 1)[-1])
        return v

    def _current(self, vo):
        """The variable's value as of now (roots are evaluated again)."""
        if vo.parent is None:
            if vo.frame_bound:
                v = self._lvalue(self.frame(), vo.expr)
                if v.IsValid() and not v.GetError().Fail():
                    vo.value = v
        else:
            parent = self._current(self.vars[vo.parent]) if vo.parent in self.vars else None
            if parent is not None and parent.IsValid():
                child = parent.GetChildMemberWithName(vo.expr)
                if not child.IsValid() and vo.expr.isdigit():
                    child = parent.GetChildAtIndex(int(vo.expr))
                if child.IsValid():
                    vo.value = child
        vo.value.SetFormat(vo.fmt)
        return vo.value

    def _vtext(self, v):
        return v.GetValue() or v.GetSummary() or ("{...}" if v.GetNumChildren() else "")

    def mi_var_create(self, a):
        if len(a) < 3:
            raise MIError("Usage: -var-create NAME FRAME EXPRESSION")
        name, frame, expr = a[0], a[1], " ".join(a[2:])
        if name == "-":
            name = "var%d" % (len(self.vars) + 1)
        fr = self.frame()
        v = self._lvalue(fr, expr)
        if not v.IsValid() or v.GetError().Fail():
            raise MIError(v.GetError().GetCString() or "Cannot evaluate")
        vo = VarObj(name, v, expr, frame in ("*", "@") or frame.startswith("0x"))
        vo.last = self._vtext(v)
        self.vars[name] = vo
        return ("done", [("name", cstr(name)), ("numchild", cstr(v.GetNumChildren())), ("value", cstr(vo.last)),
                         ("type", cstr(v.GetTypeName())), ("thread-id", cstr(self.thread().GetIndexID())),
                         ("has_more", cstr("0"))])

    def mi_var_delete(self, a):
        only_children = "-c" in a
        names = [x for x in a if x != "-c"]
        if not names:
            raise MIError("Usage: -var-delete [-c] NAME")
        name = names[0]
        self._var(name)
        for k in [k for k in self.vars if k.startswith(name + ".")]:
            del self.vars[k]
        if not only_children:
            del self.vars[name]
        return ("done", [("ndeleted", cstr(1))])

    def mi_var_set_format(self, a):
        vo = self._var(a[0])
        if len(a) < 2 or a[1] not in self.FORMATS:
            raise MIError("Unknown display format")
        vo.fmt = self.FORMATS[a[1]]
        return ("done", [("format", cstr(a[1])), ("value", cstr(self._vtext(self._current(vo))))])

    def mi_var_show_format(self, a):
        vo = self._var(a[0])
        names = {v: k for k, v in self.FORMATS.items()}
        return ("done", [("format", cstr(names.get(vo.fmt, "natural")))])

    def mi_var_info_num_children(self, a):
        return ("done", [("numchild", cstr(self._current(self._var(a[0])).GetNumChildren()))])

    def mi_var_list_children(self, a):
        values = any(x in ("1", "--all-values", "2", "--simple-values") for x in a[:1])
        rest = a[1:] if values or (a and a[0] in ("0", "--no-values")) else a
        if not rest:
            raise MIError("Usage: -var-list-children [PRINT-VALUES] NAME [FROM TO]")
        name = rest[0]
        vo = self._var(name)
        v = self._current(vo)
        n = v.GetNumChildren()
        lo, hi = (int(rest[1]), int(rest[2])) if len(rest) >= 3 else (0, n)
        out = []
        for i in range(max(0, lo), min(n, hi)):
            c = v.GetChildAtIndex(i)
            exp = c.GetName() or str(i)
            key = exp if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", exp) else str(i)
            cname = name + "." + key
            cvo = VarObj(cname, c, key, vo.frame_bound, name)
            cvo.last = self._vtext(c)
            self.vars[cname] = cvo
            pairs = [("name", cstr(cname)), ("exp", cstr(exp)), ("numchild", cstr(c.GetNumChildren()))]
            if values:
                pairs.append(("value", cstr(cvo.last)))
            pairs += [("type", cstr(c.GetTypeName())), ("thread-id", cstr(self.thread().GetIndexID()))]
            out.append("child=" + tup(pairs))
        return ("done", [("numchild", cstr(len(out))), ("children", "[" + ",".join(out) + "]"),
                         ("has_more", cstr("0"))])

    def mi_var_info_type(self, a):
        return ("done", [("type", cstr(self._current(self._var(a[0])).GetTypeName()))])

    def mi_var_info_expression(self, a):
        vo = self._var(a[0])
        return ("done", [("lang", cstr("C")), ("exp", cstr(vo.expr))])

    def mi_var_info_path_expression(self, a):
        vo = self._var(a[0])
        path = vo.expr
        while vo.parent is not None:
            parent = self.vars[vo.parent]
            path = "(%s).%s" % (parent.expr if parent.parent is None else path, vo.expr) if parent.parent is None else path
            vo = parent
        return ("done", [("path_expr", cstr(path))])

    def mi_var_show_attributes(self, a):
        v = self._current(self._var(a[0]))
        return ("done", [("status", cstr("noneditable" if v.GetNumChildren() else "editable"))])

    def mi_var_evaluate_expression(self, a):
        fmt = None
        if len(a) >= 3 and a[0] == "-f":
            fmt, a = a[1], a[2:]
        if not a:
            raise MIError("Usage: -var-evaluate-expression [-f FORMAT] NAME")
        vo = self._var(a[0])
        v = self._current(vo)
        if fmt:
            v.SetFormat(self.FORMATS.get(fmt, lldb.eFormatDefault))
        text = self._vtext(v)
        v.SetFormat(vo.fmt)
        return ("done", [("value", cstr(text))])

    def mi_var_assign(self, a):
        if len(a) < 2:
            raise MIError("Usage: -var-assign NAME EXPRESSION")
        vo = self._var(a[0])
        v = self._current(vo)
        err = lldb.SBError()
        if not v.SetValueFromCString(a[1], err):
            raise MIError(err.GetCString() or "Cannot assign")
        vo.last = self._vtext(v)
        return ("done", [("value", cstr(vo.last))])

    def mi_var_update(self, a):
        names = [x for x in a if not x.startswith("--") and x not in ("0", "1", "2")]
        targets = list(self.vars) if not names or names[0] == "*" else [k for k in self.vars
                                                                        if k == names[0] or k.startswith(names[0] + ".")]
        out = []
        for name in targets:
            vo = self.vars[name]
            try:
                v = self._current(vo)
                text, scope = self._vtext(v), "true" if v.IsValid() else "false"
            except MIError:
                text, scope = "", "false"
            if text != vo.last or scope != "true":
                vo.last = text
                out.append(tup([("name", cstr(name)), ("value", cstr(text)), ("in_scope", cstr(scope)),
                                ("type_changed", cstr("false")), ("has_more", cstr("0"))]))
        return ("done", [("changelist", "[" + ",".join(out) + "]")])

    # evaluation, registers, memory, disassembly, lines
    def mi_data_evaluate_expression(self, a):
        if not a:
            raise MIError("Usage: -data-evaluate-expression EXPRESSION")
        expr = " ".join(a)
        v = self._siginfo(expr) if expr.strip().startswith("$_siginfo") else self.frame().EvaluateExpression(expr)
        if not v.IsValid() or v.GetError().Fail():
            raise MIError(v.GetError().GetCString() or "Cannot evaluate")
        return ("done", [("value", cstr(self._vtext(v)))])

    def _registers(self):
        regs = []
        for rs in self.frame().GetRegisters():
            for r in rs:
                regs.append(r)
        return regs

    def mi_data_list_register_names(self, a):
        names = [r.GetName() for r in self._registers()]
        if a:
            names = [names[int(i)] if int(i) < len(names) else "" for i in a]
        return ("done", [("register-names", "[" + ",".join(cstr(n) for n in names) + "]")])

    def _reg_text(self, r, fmt):
        data = r.GetData()
        size = r.GetByteSize()
        if size > 8:
            raw = bytes(data.uint8s)
            words = [int.from_bytes(raw[i:i + 2], "little") for i in range(0, min(len(raw), 16), 2)]
            dwords = [int.from_bytes(raw[i:i + 4], "little") for i in range(0, min(len(raw), 16), 4)]
            return "{v8_int16 = {%s}, v4_int32 = {%s}, uint128 = 0x%s}" % (
                ", ".join("0x%x" % w for w in words), ", ".join("0x%x" % d for d in dwords),
                raw[:16][::-1].hex())
        value = r.GetValueAsUnsigned()
        return "0x%x" % value if fmt in ("x", "r", "N") else str(value)

    def mi_data_list_register_values(self, a):
        if not a:
            raise MIError("Usage: -data-list-register-values FMT [REGNO]...")
        fmt, ids = a[0], a[1:]
        regs = self._registers()
        wanted = [int(i) for i in ids] if ids else range(len(regs))
        out = []
        for i in wanted:
            if i >= len(regs):
                raise MIError("bad register number")
            out.append(tup([("number", cstr(i)), ("value", cstr(self._reg_text(regs[i], fmt)))]))
        return ("done", [("register-values", "[" + ",".join(out) + "]")])

    def mi_data_write_register_values(self, a):
        regs = self._registers()
        pairs = a[1:]
        for i in range(0, len(pairs) - 1, 2):
            err = lldb.SBError()
            if not regs[int(pairs[i])].SetValueFromCString(pairs[i + 1], err):
                raise MIError(err.GetCString() or "Cannot write register")

    def mi_data_read_memory_bytes(self, a):
        offset = 0
        if len(a) >= 2 and a[0] == "-o":
            offset, a = int(a[1], 0), a[2:]
        if len(a) < 2:
            raise MIError("Usage: -data-read-memory-bytes [-o OFFSET] ADDRESS COUNT")
        addr = int(a[0], 0) + offset
        count = int(a[1], 0)
        err = lldb.SBError()
        data = self.need_process().ReadMemory(addr, count, err)
        if err.Fail() or data is None:
            raise MIError("Unable to read memory.")
        return ("done", [("memory", "[" + tup([("begin", cstr(hexaddr(addr))), ("offset", cstr("0x0")),
                                                ("end", cstr(hexaddr(addr + len(data)))),
                                                ("contents", cstr(data.hex()))]) + "]")])

    def mi_data_read_memory(self, a):
        raise MIError("-data-read-memory is not supported; use -data-read-memory-bytes")

    def _insn_tuple(self, ins):
        a = ins.GetAddress()
        load = a.GetLoadAddress(self.target)
        fn = a.GetFunction()
        start = fn.GetStartAddress().GetLoadAddress(self.target) if fn.IsValid() else load
        text = ins.GetMnemonic(self.target) + " " + ins.GetOperands(self.target)
        return tup([("address", cstr(hexaddr(load))), ("func-name", cstr(fn.GetName() or "??")),
                    ("offset", cstr(load - start)), ("size", cstr(ins.GetByteSize())), ("inst", cstr(text.strip()))])

    def mi_data_disassemble(self, a):
        target = self.need_target()
        opts, mode, i = {}, "0", 0
        while i < len(a):
            if a[i] == "--":
                mode = a[i + 1] if i + 1 < len(a) else "0"
                break
            if a[i] in ("-s", "-e", "-n", "-f", "-l"):
                opts[a[i]] = a[i + 1]
                i += 2
            else:
                mode = a[i]
                i += 1
        if "-f" in opts:
            if "-l" not in opts:
                raise MIError("Usage: -data-disassemble -f FILE -l LINE [-n COUNT] -- MODE")
            bp = target.BreakpointCreateByLocation(opts["-f"], int(opts["-l"]))
            ok = bp.GetNumLocations() > 0
            start = bp.GetLocationAtIndex(0).GetLoadAddress() if ok else 0
            target.BreakpointDelete(bp.GetID())
            if not ok:
                raise MIError("No line %s in file \"%s\"." % (opts["-l"], opts["-f"]))
            insns = target.ReadInstructions(lldb.SBAddress(start, target), int(opts.get("-n", "10")))
        elif "-s" in opts:
            start = int(opts["-s"], 0)
            if "-e" in opts:
                end = int(opts["-e"], 0)
                insns = [x for x in target.ReadInstructions(lldb.SBAddress(start, target), max(1, end - start))
                         if x.GetAddress().GetLoadAddress(target) < end]
            else:
                insns = target.ReadInstructions(lldb.SBAddress(start, target), int(opts.get("-n", "10")))
        else:
            raise MIError("Usage: -data-disassemble ( -f FILE -l LINE [-n COUNT] | -s START ( -e END | -n COUNT ) ) -- MODE")
        insns = list(insns)
        if mode == "0":
            return ("done", [("asm_insns", "[" + ",".join(self._insn_tuple(x) for x in insns) + "]")])
        groups, cur, key = [], [], None
        for x in insns:
            le = x.GetAddress().GetLineEntry()
            k = (str(le.GetFileSpec()), le.GetLine()) if le.IsValid() else ("", 0)
            if k != key and cur:
                groups.append((key, cur))
                cur = []
            key = k
            cur.append(x)
        if cur:
            groups.append((key, cur))
        out = []
        for (path, line), xs in groups:
            out.append("src_and_asm_line=" + tup([("line", cstr(line)), ("file", cstr(os.path.basename(path))),
                                                  ("fullname", cstr(path)),
                                                  ("line_asm_insn", "[" + ",".join(self._insn_tuple(x) for x in xs) + "]")]))
        return ("done", [("asm_insns", "[" + ",".join(out) + "]")])

    def mi_symbol_list_lines(self, a):
        target = self.need_target()
        if not a:
            raise MIError("Usage: -symbol-list-lines FILE")
        want = a[0]
        out = []
        for mod in target.module_iter():
            for cu in mod.compile_unit_iter():
                fs = cu.GetFileSpec()
                if str(fs) != want and fs.GetFilename() != os.path.basename(want):
                    continue
                for le in cu:
                    if le.GetFileSpec().GetFilename() != fs.GetFilename() or le.GetLine() == 0:
                        continue
                    addr = le.GetStartAddress()
                    pc = addr.GetLoadAddress(target)
                    if pc == lldb.LLDB_INVALID_ADDRESS:
                        pc = addr.GetFileAddress()
                    out.append(tup([("pc", cstr(hexaddr(pc))), ("line", cstr(le.GetLine()))]))
        if not out:
            raise MIError("-symbol-list-lines: Unknown source file name.")
        return ("done", [("lines", "[" + ",".join(out) + "]")])


def main():
    argv = sys.argv[1:]
    source = None
    if "--source" in argv:
        i = argv.index("--source")
        source = argv[i + 1] if i + 1 < len(argv) else None
    attach = None
    if "--attach-pid" in argv:
        i = argv.index("--attach-pid")
        attach = argv[i + 1] if i + 1 < len(argv) else None
    front = Front()
    front.write("Process ready to launch" + CRLF)
    front.write(PROMPT)
    if attach:
        front.run_line("-target-attach " + attach)
    if source:
        with open(source, encoding="utf-8") as f:
            for line in f:
                if line.strip():
                    front.run_line(line.rstrip("\r\n"))
    for raw in sys.stdin:
        line = raw.rstrip("\r\n")
        if line.strip():
            front.run_line(line)
    os._exit(0)


if __name__ == "__main__":
    main()
