#include "rtl/Exceptions.h"

Exception::~Exception() = default;

void Abort() { throw EAbort(); }

QString currentExceptionText()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("std::exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
