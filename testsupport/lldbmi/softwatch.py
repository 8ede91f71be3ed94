"""Watchpoints of the LLDB-dialect MI front end, hardware and software.

lldb watches with the processor's debug registers only.  Where the machine
gives the debugger none (a virtual machine without them), the front end
watches in software after "-gdb-set can-use-hw-watchpoints 0", as gdb
does: a continue single-steps the stopped thread and compares the watched
bytes after every instruction.  A call into code outside the program (the
C library, the dynamic loader, a call through a pointer) is stepped over
as a whole, so a write made inside such a call is reported when the call
returns.  Software watches are write watches (gdb refuses read and access
watches without hardware) and act while the program continues, not during
a line step.

Watch numbers are the front end's own (from 100001 on), so that they never
meet lldb's breakpoint numbers; -break-delete, -break-enable and
-break-disable take them like breakpoint numbers.
"""
import queue
import re
import threading

import lldb

from mitext import PROMPT, MIError, cstr, tup

FIRST_NUMBER = 100001


class Watch:
    def __init__(self, number, addr, size, expr, hw_id=None, value=b""):
        self.number, self.addr, self.size, self.expr = number, addr, size, expr
        self.hw_id, self.value, self.enabled = hw_id, value, True


class Watches:
    def __init__(self, front):
        self.front = front
        self.hardware = True
        self.watches = {}
        self.next_number = FIRST_NUMBER
        self.stepping = False
        self.interrupt = False
        self.events = queue.Queue()

    # --- requests ---------------------------------------------------------------
    def set_hardware(self, value):
        self.hardware = value not in ("0", "off", "no")

    def insert(self, addr, size, expr, read, write):
        target = self.front.need_target()
        number = self.next_number
        if self.hardware:
            err = lldb.SBError()
            wp = target.WatchAddress(addr, size, read, write, err)
            if not wp.IsValid():
                raise MIError(err.GetCString() or "Cannot watch")
            watch = Watch(number, addr, size, expr, hw_id=wp.GetID())
        else:
            if read:
                raise MIError("Can't set read/access watchpoint when hardware watchpoints are disabled.")
            watch = Watch(number, addr, size, expr, value=self.read(addr, size))
        self.next_number += 1
        self.watches[number] = watch
        return ("done", [(("wpt" if not read else "hw-awpt" if write else "hw-rwpt"),
                          tup([("number", cstr(number)), ("exp", cstr(expr))]))])

    def owns(self, number):
        return number in self.watches

    def delete(self, number):
        watch = self.watches.pop(number)
        if watch.hw_id is not None:
            self.front.need_target().DeleteWatchpoint(watch.hw_id)

    def enable(self, number, on):
        watch = self.watches[number]
        watch.enabled = on
        if watch.hw_id is not None:
            self.front.need_target().FindWatchpointByID(watch.hw_id).SetEnabled(on)
        elif on:
            watch.value = self.read(watch.addr, watch.size)

    def number_of(self, hw_id):
        for w in self.watches.values():
            if w.hw_id == hw_id:
                return w.number
        return hw_id

    def software(self):
        return [w for w in self.watches.values() if w.hw_id is None and w.enabled]

    def read(self, addr, size):
        err = lldb.SBError()
        proc = self.front.process
        if proc and proc.IsValid() and proc.is_alive:
            data = proc.ReadMemory(addr, size, err)
        else:
            target = self.front.need_target()
            data = target.ReadMemory(target.ResolveLoadAddress(addr), size, err)
        if err.Fail() or data is None:
            raise MIError("Cannot access memory at address 0x%x" % addr)
        return bytes(data)

    # --- the software run ----------------------------------------------------------
    def continue_in_software(self):
        """Starts the stepping continue; answers False when no software watch acts."""
        if not self.software():
            return False
        self.stepping = True
        self.interrupt = False
        while not self.events.empty():
            self.events.get_nowait()
        threading.Thread(target=self._run, daemon=True).start()
        return True

    def take_event(self, state):
        """The event loop hands process stops and exits here while stepping."""
        if not self.stepping:
            return False
        if state in (lldb.eStateRunning, lldb.eStateStepping):
            return True
        self.events.put(state)
        return state != lldb.eStateExited  # the exit is reported as always

    def _own_code(self, pc):
        """Code of the program itself (not its PLT stubs)."""
        target = self.front.target
        addr = target.ResolveLoadAddress(pc)
        if not addr.GetModule().IsValid() or addr.GetModule().GetFileSpec() != target.GetExecutable():
            return False
        section = addr.GetSection()
        return section.IsValid() and not section.GetName().startswith(".plt")

    def _steps_over(self, pc):
        """A call whose target is not the program's own code is stepped over."""
        target = self.front.target
        insns = target.ReadInstructions(target.ResolveLoadAddress(pc), 1)
        if insns.GetSize() == 0:
            return False
        ins = insns.GetInstructionAtIndex(0)
        if not ins.GetMnemonic(target).startswith("call"):
            return False
        m = re.fullmatch(r"\s*(0x[0-9a-fA-F]+)\s*", ins.GetOperands(target))
        return not (m and self._own_code(int(m.group(1), 16)))

    def _changed(self):
        for w in self.software():
            try:
                now = self.read(w.addr, w.size)
            except MIError:
                continue
            if now != w.value:
                old, w.value = w.value, now
                return w, old, now
        return None

    def _next_event(self):
        """The stop that ends a step; a step over a long call is halted when a
        pause is asked for.  None when the process has gone."""
        halted = False
        while True:
            try:
                return self.events.get(timeout=1)
            except queue.Empty:
                proc = self.front.process
                if not proc or not proc.IsValid() or not proc.is_alive:
                    return None
                if self.interrupt and not halted:
                    halted = True
                    proc.Stop()

    def _finish(self, head):
        front = self.front
        with front.out_lock:
            self.stepping = False
            front.running = False
            front.announce_changes()
            front.line(front.stop_record(head))
            front.write(PROMPT)

    def _run(self):
        front = self.front
        th = front.process.GetSelectedThread()
        while True:
            if self.interrupt:
                front.interrupting = True
                return self._finish(None)
            if not th.IsValid():
                th = front.process.GetSelectedThread()  # the stepped thread has ended
                if not th.IsValid():
                    return self._finish(None)
            pc = th.GetFrameAtIndex(0).GetPC()
            if not self._own_code(pc):
                th.StepOut()
            else:
                th.StepInstruction(self._steps_over(pc))
            state = self._next_event()
            if state is None or state == lldb.eStateExited or not front.process.is_alive:
                self.stepping = False
                return
            reason = th.GetStopReason()
            if reason not in (lldb.eStopReasonTrace, lldb.eStopReasonPlanComplete, lldb.eStopReasonNone):
                return self._finish(None)
            number = front.breakpoint_at(th.GetFrameAtIndex(0).GetPC())
            if number is not None:
                return self._finish(front.breakpoint_head(number))
            hit = self._changed()
            if hit:
                w, old, new = hit
                order = "little"
                value = tup([("old", cstr(int.from_bytes(old, order, signed=True))),
                             ("new", cstr(int.from_bytes(new, order, signed=True)))])
                return self._finish([("reason", cstr("watchpoint-trigger")),
                                     ("wpt", tup([("number", cstr(w.number)), ("exp", cstr(w.expr))])),
                                     ("value", value)])
