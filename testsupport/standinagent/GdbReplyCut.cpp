// Cutting the debugger's output into replies (see GdbReplyCut.h).
#include "GdbReplyCut.h"

namespace standin {

qsizetype GdbReplyCut::findPrompt(const QByteArray& b, bool lineStart, qsizetype& length)
{
    // gdb's prompt "(gdb) " and the LLDB front end's "(gdb)", each alone on
    // its line (LF or CR LF).
    static const QByteArray prompt("(gdb)");
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = b.indexOf(prompt, from);
        if (i < 0) return -1;
        if (i == 0 ? lineStart : b.at(i - 1) == '\n') {
            qsizetype after = i + prompt.size();
            if (after < b.size() && b.at(after) == ' ') ++after;
            if (after < b.size() && b.at(after) == '\n') {
                length = after + 1 - i;
                return i;
            }
            if (after + 1 < b.size() && b.at(after) == '\r' && b.at(after + 1) == '\n') {
                length = after + 2 - i;
                return i;
            }
            if (after + 1 >= b.size()) return -1; // the line end may still come
        }
        from = i + 1;
    }
}

std::vector<RelayReply> GdbReplyCut::feed(const char* data, qsizetype size)
{
    std::vector<RelayReply> out;
    pending_.append(data, size);
    for (;;) {
        qsizetype length = 0;
        const qsizetype at = findPrompt(pending_, lineStart_, length);
        if (at < 0) break;
        RelayReply r;
        if (dropped_ > 0 || at > maxReply_) {
            r.tooLong = true;
            r.size = dropped_ + at;
        } else {
            r.text = pending_.left(at);
        }
        pending_.remove(0, at + length);
        lineStart_ = true;
        dropped_ = 0;
        out.push_back(std::move(r));
    }
    // A reply that has grown past the limit is dropped as it comes; the
    // tail is kept in case a prompt line starts in it, and whether the tail
    // starts a line is remembered (a "(gdb) " in mid-line is no prompt).
    constexpr qsizetype keep = 16;
    if (pending_.size() > maxReply_ + keep) {
        lineStart_ = pending_.at(pending_.size() - keep - 1) == '\n';
        dropped_ += pending_.size() - keep;
        pending_ = pending_.right(keep);
    }
    return out;
}

} // namespace standin
