// The stand-in agent's debugger relay cuts the debugger's output into
// replies at the prompt lines "(gdb) " or "(gdb)" (LF or CR LF); a reply that grows
// past a limit is dropped as it comes, and only its size is kept.
#pragma once

#include <QByteArray>

#include <vector>

namespace standin {

struct RelayReply {
    QByteArray text;
    bool tooLong = false;
    qint64 size = 0; // of a dropped reply
};

class GdbReplyCut {
public:
    explicit GdbReplyCut(qsizetype maxReply) : maxReply_(maxReply) {}

    // Takes the next piece of output; answers the replies it completed.
    std::vector<RelayReply> feed(const char* data, qsizetype size);

    // Where the first prompt line of `b` starts (-1: none yet); its length
    // with the line end goes to `length`.  `lineStart` tells whether `b`
    // starts a line (the output, or the text after a line end).
    static qsizetype findPrompt(const QByteArray& b, bool lineStart, qsizetype& length);

private:
    qsizetype maxReply_;
    QByteArray pending_;
    bool lineStart_ = true; // pending_ starts a line
    qint64 dropped_ = 0;    // bytes of the current reply already thrown away
};

} // namespace standin
