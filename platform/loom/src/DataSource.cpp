#include "loom/DataSource.h"

TDataSource::~TDataSource() = default;
