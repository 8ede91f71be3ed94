// The routines that take form item ids apart, and the root base classes.
#include "formfiletranslator/PolyxOFMIds.h"

#include <QStringList>

// Takes item ids apart at the last colon and the first dot after it: in "X:Button1.Caption" the
// object is Button1 and the property Caption. Without a colon the search starts at the beginning
// of the id. The class helpers reduce a class text to its bare name and match it, ignoring case,
// against the root base classes.
QString GetObjectName(const QString& id)
{
    const qsizetype colon = id.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = id.indexOf(QLatin1Char('.'), colon + 1);
    return dot < 0 ? id.mid(colon + 1) : id.mid(colon + 1, dot - colon - 1);
}

// Keeps everything before the object name and also the dot after it: "X:Button1.Caption" gives
// "X:Button1.". An id without that dot comes back whole, so callers must allow for both endings.
QString GetFullObjectName(const QString& id)
{
    const qsizetype colon = id.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = id.indexOf(QLatin1Char('.'), colon + 1);
    return dot < 0 ? id : id.left(dot + 1);
}

QString GetPropName(const QString& id)
{
    const qsizetype colon = id.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = id.indexOf(QLatin1Char('.'), colon + 1);
    if (dot < 0) return QString();
    QString prop = id.mid(dot + 1);
    // Only the first part of the property path is kept, without its index: "Lines[0].Text" becomes
    // "Lines[0]" and then "Lines".
    const qsizetype next = prop.indexOf(QLatin1Char('.'));
    if (next >= 0) prop.truncate(next);
    const qsizetype bracket = prop.indexOf(QLatin1Char('['));
    if (bracket >= 0) prop.truncate(bracket);
    return prop.trimmed();
}

bool PolyxIsRootBaseClass(const QString& className, const TFormInfo* info)
{
    // Given a form info, its FormClass is the sole match; the list serves only when there is none.
    if (info) return className.compare(info->FormClass, Qt::CaseInsensitive) == 0;
    static const QStringList bases = {QStringLiteral("TForm"),
                                      QStringLiteral("TDataModule"),
                                      QStringLiteral("TFrame"),
                                      QStringLiteral("TAppletModule"),
                                      QStringLiteral("TWebModule"),
                                      QStringLiteral("TPropertySheet"),
                                      QStringLiteral("TService"),
                                      QStringLiteral("TActiveForm"),
                                      QStringLiteral("TPropertyPage"),
                                      QStringLiteral("TCRemoteDataModule"),
                                      QStringLiteral("TRemoteDataModule"),
                                      QStringLiteral("TMtsDataModule"),
                                      QStringLiteral("TCorbaDataModule"),
                                      QStringLiteral("TQuickRep"),
                                      QStringLiteral("TWinControl")};
    return bases.contains(className, Qt::CaseInsensitive);
}

QString GetClassName(const QString& classText, bool useDesignClass, const TFormInfo* info)
{
    QString cls = classText;
    const qsizetype bracket = cls.indexOf(QLatin1Char('['));
    if (bracket >= 0) cls.truncate(bracket);
    cls = cls.trimmed();
    // The text must be trimmed first, as a leading space would hide the prefix: " C:TForm1[3]"
    // ends as "TForm1".
    if (cls.startsWith(QLatin1String("C:"))) cls = cls.mid(2);
    if (useDesignClass && info && PolyxIsRootBaseClass(cls, info)) return info->DesignClass;
    return cls;
}
