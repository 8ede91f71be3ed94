#ifndef Unit1H
#define Unit1H
#include <System.Classes.hpp>
#include <Skyhold.Resource.hpp>
#include <DadoVAD.Comp.Client.hpp>
#include <Skyhold.Resource.DataSet.hpp>

class TShopapiResource : public TDataModule
{
__published:
    TDVConnection *DVConnection1;
    TDVQuery *qryOrders;
    TSkyholdDataSetResource *dsrOrders;
    TDVQuery *qryOrderDetails;
    TSkyholdDataSetResource *dsrOrderDetails;

public:
    __fastcall TShopapiResource(TComponent* Owner);
};
#endif
