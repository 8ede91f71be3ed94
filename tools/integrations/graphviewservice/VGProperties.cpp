// The texts between the drawing control and the graph models (see VGProperties.h).
#include "graphviewservice/VGProperties.h"

namespace {
const QString sLinkDir = QStringLiteral("LinkDir");
const QString sDestToSource = QStringLiteral("DestToSource");
const QString sSourceToDest = QStringLiteral("SourceToDest");
} // namespace

// The first letter alone decides, and its case matters: "LinkDir" and "Link" both give LinkDir,
// while "linkDir" gives Unknown.
QString LBPropertyName(const QString& ControlName)
{
    if (ControlName.isEmpty()) return QStringLiteral("Unknown");
    switch (ControlName[0].unicode()) {
    case u'N': return QStringLiteral("Name");
    case u'D': return QStringLiteral("DisplayName");
    case u'K': return QStringLiteral("Kind");
    case u'L': return sLinkDir;
    case u'C': return QStringLiteral("Coordinates");
    case u'M': return QStringLiteral("Metadata");
    default: return QStringLiteral("Unknown");
    }
}

// Counterpart of LBSwapsLinkEnds: the adapter exchanges the ends of such a link, so the direction
// has to be turned as well. A DestToSource link from 3 to 7 reaches the control as 7 to 3,
// SourceToDest.
QString LBPropertyValue(const QString& MappedName, const QString& Value)
{
    return MappedName == sLinkDir && Value == sDestToSource ? sSourceToDest : Value;
}

// Expects the model's own value; one that went through LBPropertyValue has lost the direction
// tested here.
bool LBSwapsLinkEnds(const QString& ModelLinkDir) { return ModelLinkDir == sDestToSource; }

// A direction outside 1 to 3 gives a null string.
QString VGDirToLBDir(int LinkDir)
{
    switch (LinkDir) {
    case 1: return sDestToSource;
    case 2: return sSourceToDest;
    case 3: return QStringLiteral("Bidirectional");
    default: return QString();
    }
}

QString VGElementKindToLBPropertyValue(int ElementKind)
{
    switch (ElementKind) {
    case 1: return QStringLiteral("Node");
    case 2: return QStringLiteral("Subnode");
    case 3: return QStringLiteral("Link");
    default: return QString();
    }
}
