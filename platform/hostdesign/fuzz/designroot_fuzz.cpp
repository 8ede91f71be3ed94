// libFuzzer harness of what a designer reads of a root of its unit's own
// class: any bytes as a unit's source (kx::declaredAncestor, for the class
// the first line names) and as a form stream (kx::rootClassOf, then
// kx::readDesignRoot with the host's TDataModule as the ancestor).  A
// refusal is the reader's or parser's error; anything else is a finding.
// Checked too: an ancestor answered is an identifier, and a root read
// answers to the class its stream names.
#include "hostdesign/DataModuleDesigner.h"
#include "hostdesign/DesignRootClasses.h"

#include "rtl/Exceptions.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const kx::RegistrationHandle dataModules = kx::installDataModuleDesigner();
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_]\\w*$"));
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QString source = QString::fromUtf8(bytes);
    const QString className = source.section(u'\n', 0, 0).trimmed();
    const QString ancestor = kx::declaredAncestor(source, className);
    if (!ancestor.isEmpty() && !ident.match(ancestor).hasMatch()) std::abort();
    const QString rootClass = kx::rootClassOf(bytes);
    try {
        std::unique_ptr<TComponent> root = kx::readDesignRoot(bytes, {QStringLiteral("TDataModule")});
        const TPersistentClass cls = root ? ClassOf(*root) : nullptr;
        if (!cls || QString::fromUtf8(cls->ClassName).compare(rootClass, Qt::CaseInsensitive) != 0) std::abort();
    } catch (const Exception&) {
        return 0;
    }
    return 0;
}
