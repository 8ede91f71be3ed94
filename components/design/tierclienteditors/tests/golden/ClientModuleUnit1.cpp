/*
 * A data module that creates its server methods proxy over DSRestConnection1 when it is first
 * asked for, hands back that same object afterwards and deletes it in its destructor.
 */
#pragma hdrstop

#include "ClientModuleUnit1.h"
// Class group: Loom
#pragma package(smart_init)
#pragma resource "*.ofm"

TClientModule1 *ClientModule1;

__fastcall TClientModule1::TClientModule1(TComponent* Owner)
	: TDataModule(Owner), FInstanceOwner(true)
{
}

__fastcall TClientModule1::~TClientModule1()
{
	delete FServerMethodsClient;

}

TServerMethodsClient* TClientModule1::GetServerMethodsClient(void)
{
	if (FServerMethodsClient == NULL)
		FServerMethodsClient= new TServerMethodsClient(DSRestConnection1, FInstanceOwner);
	return FServerMethodsClient;
};

