// The data source: the component through which data-aware components and
// detail data sets reach a data set (its DataSet, null for none).  It is in
// the class registry while loom is loaded and streams its DataSet by name.
#pragma once

#include "loom/Component.h"

class TDataSet;

class LOOM_EXPORT TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataSource() override;
    TDataSet* DataSet = nullptr;
};
