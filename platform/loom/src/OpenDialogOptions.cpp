// The open dialog with the class library's option set (OpenDialogOptions.h).
#include "loom/OpenDialogOptions.h"

#include <QDir>
#include <QFileInfo>

bool TOpenOptionsDialog::Execute()
{
    // Kept so that a refused choice leaves FileName and Files as they were before the dialog.
    const QString before = FileName;
    const QStringList filesBefore = Files;
    if (!TOpenDialog::Execute()) return false;
    if (!Options.contains(TOpenOption::PathMustExist)) return true;
    // When Files is empty, the single FileName is checked instead. One missing folder refuses the
    // whole choice.
    const QStringList chosen = Files.isEmpty() ? QStringList{FileName} : Files;
    for (const QString& file : chosen) {
        if (QFileInfo(file).absoluteDir().exists()) continue;
        ShowMessage(QStringLiteral("The folder of \"%1\" does not exist.").arg(QDir::toNativeSeparators(file)));
        FileName = before;
        Files = filesBefore;
        return false;
    }
    return true;
}
