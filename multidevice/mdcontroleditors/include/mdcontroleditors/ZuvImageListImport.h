// Turning image files into sources and images of a ZUV image list, and its
// images back into one file (the image-list editor's "Add", "Load From
// Folder" and "Export").  Everything here works on the list it is given,
// the editor's working copy; the questions the one-file import asks go
// through callbacks so the editor window asks them and tests answer them.
#pragma once

#include "mdcontroleditors/Export.h"

#include "zuv/ImageList.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace mdce {

// The tile size of the editor: importing splits and exporting lays out
// images in tiles of this size, only when both sides are at least 8.
struct TTileSize {
    int Width = 16;
    int Height = 16;
    bool Usable() const { return Width >= 8 && Height >= 8; }
};

// The scale of a square picture whose side is a multiple of half the base
// size, in steps of 0.5; false (and a scale of 1) otherwise or when a side
// is below 8.
MDCONTROLEDITORS_EXPORT bool DefaultScale(int size, int width, int height, float& scale);

// The name rule of a file of a group (its name without folder):
// "File_Name_16.png" and "File_Name@2x.png" give the source "File_Name",
// the second with the suffix "x".
struct TFileNameParts {
    QString SourceName;
    QString Suffix;
    bool Recognised = false;
};
MDCONTROLEDITORS_EXPORT TFileNameParts SplitImageFileName(const QString& fileName);

// True when the file's extension is one the codec manager reads.
MDCONTROLEDITORS_EXPORT bool IsImageFileName(const QString& fileName);
// The image files of a folder (not its sub-folders), sorted.
MDCONTROLEDITORS_EXPORT QStringList ImageFilesOfFolder(const QString& folder);

struct TBitmapInfo {
    QString Name; // full path
    int Width = 0;
};
// Narrowest first, then by name ignoring case.
MDCONTROLEDITORS_EXPORT bool InfoLess(const TBitmapInfo& left, const TBitmapInfo& right);

struct TBitmapGroup {
    QString SubName; // spelled as in the group's first file
    QList<TBitmapInfo> List;
};

// Counters of a multi-file import.
struct TImportCounters {
    int Added = 0;     // new sources
    int Updated = 0;   // further pictures placed into sources
    int Failed = 0;    // files not readable as images
    int Skipped = 0;   // too large, or no scale fits
    int Unmatched = 0; // names or types not recognised
};

// Groups by the upper-case source name.
class MDCONTROLEDITORS_EXPORT TListGroups : public std::map<QString, TBitmapGroup> {
public:
    // Takes out of files those of an image type whose name the rule
    // recognises with this suffix (any case) and puts them into their
    // groups; the widths come from the files' headers.  A taken file whose
    // header cannot be read leaves the list too and is counted as failed.
    void AddNames(QStringList& files, const QString& suffix, TImportCounters& counters);
};

// Places a group's files (sorted narrowest first) into the list's sources
// and, for a new source, its images.
MDCONTROLEDITORS_EXPORT void PlaceGroup(Zuv::TCustomImageList& list, const TBitmapGroup& group, TTileSize tile,
                                        TImportCounters& counters);

// "Load From Folder" and a multi-file "Add": the files are consumed (the
// recognised ones leave the list; what stays is unmatched).  Never raises
// for a file.
MDCONTROLEDITORS_EXPORT TImportCounters ImportFiles(Zuv::TCustomImageList& list, QStringList& files, TTileSize tile);
// The report of a multi-file import.
MDCONTROLEDITORS_EXPORT QString ImportReport(const TImportCounters& counters);

// The questions of a one-file import.  Each answers true for yes.
struct TImportQuestions {
    // Names the new source (the editor's input box); false when the user
    // gave no name.
    std::function<bool(Zuv::TCustomSourceItem&)> AskName;
    // "Divide the file into n images?"
    std::function<bool(const QString& fileName, int count)> AskDivide;
    // "Use scale s for a picture of w × h?"
    std::function<bool(int width, int height, float scale)> AskScale;
    // Makes the new source (the editor inserts it after the selected one);
    // by default one at the end.
    std::function<Zuv::TCustomSourceItem*(Zuv::TCustomImageList&)> InsertSource;
};

// The scale question: a scale from base 10, else base 16; 1 is taken,
// another scale offered.  1 when none fits or the offer is refused.
MDCONTROLEDITORS_EXPORT float AskedScale(int width, int height, const TImportQuestions& questions);

// One file: a source named after it and one image, or one image a tile.
// Returns the index of the last image added, -1 when no name was given (the
// source is deleted again).  An unreadable file raises the codec manager's
// error after the list's update ends; the new source stays.
MDCONTROLEDITORS_EXPORT int AddImageFile(Zuv::TCustomImageList& list, const QString& fileName, int index,
                                         TTileSize tile, const TImportQuestions& questions);

// Columns and rows of an export of count images.
MDCONTROLEDITORS_EXPORT QSize ExportGrid(int count);
// Every image drawn at the tile size on the grid, saved by the file's
// extension.
MDCONTROLEDITORS_EXPORT void ExportImages(Zuv::TCustomImageList& list, TTileSize tile, const QString& fileName);

} // namespace mdce
