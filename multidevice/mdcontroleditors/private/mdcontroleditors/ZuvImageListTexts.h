// The host's texts that the image-list and multi-resolution bitmap editors
// show (captions, questions, reports).
#pragma once

#include <QString>

namespace mdce {

// Keeps the wording in inline constants, so every source file that includes them shares one object
// per text; the variable places are %s and %d, which QString::arg would leave unfilled.
inline const QString StrEditMultiResBitmap = QStringLiteral("Edit MultiResBitmap...");
inline const QString SImageListEditor = QStringLiteral("Image List Editor...");
inline const QString SNull = QStringLiteral("(nil)");
inline const QString SQueryApply = QStringLiteral("Apply the changes made to the image list?");
inline const QString StrNewSourceItemName = QStringLiteral("Name of the new source:");
inline const QString StrYouSureYouWantTo = QStringLiteral("Are you sure you want to delete the source \"%s\"?");
inline const QString SAddImagesTitle = QStringLiteral("Add Images");
inline const QString SExportImagesTitle = QStringLiteral("Export Images");
inline const QString SImageListDivide =
    QStringLiteral("The image %s can be divided into %d separate images. Divide it?");
// The six counts are matched by position alone, so swapping two still formats but puts them under
// the wrong labels.
inline const QString SSourcesAdded =
    QStringLiteral("Sources added: %d\nSources updated: %d\nTotal: %d\nFailed: %d\nSkipped: %d\nUnmatched: %d");
inline const QString SClearDesignInfo = QStringLiteral("Clear information used only at design time?");
// Both places take text, so a numeric scale has to be turned into a string first.
inline const QString SScaleQuestion = QStringLiteral("The image has a physical size %s. Do you want to use scale %s?");

} // namespace mdce
