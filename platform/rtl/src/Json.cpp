#include "rtl/Json.h"

#include <QJsonParseError>

namespace kx {

bool jsonParse(const QByteArray& data, QJsonDocument* doc, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument parsed = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error) {
            int line = 1;
            int column = 1;
            for (int i = 0; i < pe.offset && i < data.size(); ++i) {
                if (data[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            *error = QStringLiteral("%1 at line %2, column %3").arg(pe.errorString()).arg(line).arg(column);
        }
        return false;
    }
    if (doc) *doc = parsed;
    return true;
}

} // namespace kx
