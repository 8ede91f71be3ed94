#include "Unit1.h"
#pragma resource "*.ofm"

__fastcall TShopapiResource::TShopapiResource(TComponent* Owner)
    : TDataModule(Owner)
{
}

static void Register()
{
    std::unique_ptr<TSkyholdResourceAttributes> attributes(new TSkyholdResourceAttributes());
    attributes->ResourceName = "shop api";
    attributes->ResourceSuffix["dsrOrders"] = "Orders";
    attributes->ResourceSuffix["dsrOrderDetails"] = "OrderDetails";

    RegisterResource(__typeinfo(TShopapiResource), attributes.release());
}
