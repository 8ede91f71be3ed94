// libFuzzer harness of the project group files File > Open reads
// (kx::projectGroupMembers): any bytes as a group file in a fixed folder.
// A refusal is EFOpenError (no XML document); anything else is a finding.
// Checked too: every member answered is an absolute, cleaned path.
#include "hostdesign/FileDoors.h"

#include "rtl/Exceptions.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray text(reinterpret_cast<const char*>(Data), qsizetype(Size));
    try {
        for (const QString& member : kx::projectGroupMembers(text, QStringLiteral("/work/group")))
            if (!QDir::isAbsolutePath(member) || QDir::cleanPath(member) != member) std::abort();
    } catch (const EFOpenError&) {
        return 0;
    }
    return 0;
}
