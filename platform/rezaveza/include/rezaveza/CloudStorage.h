// The cloud package's storage components as the designers see them: the
// connection settings of a storage account and the three management
// components, with the published properties the designers read.
//
// Two switches of the connection make other settings meaningless:
// UseLocalEmulator (the account settings and every endpoint setting) and
// UseStandardEndpoints (the three endpoints).  The account key is a
// secret: it is never written to a form stream.
#pragma once

#include "rtl/Export.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QString>

class REZAVEZA_EXPORT TAzureConnectionString : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    QString AccountName, AccountKey;
    QString Protocol = QStringLiteral("https");
    QString BlobEndpoint, QueueEndpoint, TableEndpoint;
    // The service whose endpoint is used when a request names none.
    QString UseDefaultEndpoint;
    bool UseLocalEmulator = false;
    bool UseStandardEndpoints = true;
};

class REZAVEZA_EXPORT TAzureBlobManagement : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
};

class REZAVEZA_EXPORT TAzureQueueManagement : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
};

class REZAVEZA_EXPORT TAzureTableManagement : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
};
