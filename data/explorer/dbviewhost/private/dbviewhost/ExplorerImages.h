// The explorer's image module: the 14 node pictures of 16 by 16 pixels
// whose fixed indexes the driver plug-ins read from the host's pi...
// variables (0 to 9 and 11 to 13; 10 has none), images other lists add,
// and the file icons of the system (Qt's file-icon provider) copied in
// once each.
#pragma once

#include "dbviewhost/Export.h"

#include <QIcon>
#include <QList>
#include <QMap>

class DBVIEWHOST_EXPORT TDataExplorerImages {
public:
    static constexpr int kFixedImages = 14;
    // Makes the pictures and sets the host's image-index variables.
    TDataExplorerImages();
    ~TDataExplorerImages();

    // Appends the images; the index of the first one (the former count).
    int AddImages(const QList<QIcon>& AImages);
    // The index of the system image (a QFileIconProvider icon type) inside
    // the list, copied in at the first request.
    int AddSystemImage(int ASystemIndex);
    int Count() const { return int(FImages.size()); }
    // A null icon outside the list.
    QIcon Image(int AIndex) const { return FImages.value(AIndex); }

private:
    QList<QIcon> FImages;
    QMap<int, int> FAddedIndexes;
};

// The module, made at the first call.
DBVIEWHOST_EXPORT TDataExplorerImages* DataExplorerImages();

namespace ExplorerImages {
DBVIEWHOST_EXPORT void initialization();
DBVIEWHOST_EXPORT void finalization();
} // namespace ExplorerImages
