/*
 * Declares the data module whose ServerMethodsClient property reads through a creating getter.
 * InstanceOwner is passed to the proxy only at its creation, so a change has to come before the
 * first read.
 */
#ifndef ClientModuleUnit1H
#define ClientModuleUnit1H

#include <System.Classes.hpp>
#include "ClientClassesUnit1.h"

class TClientModule1 : public TDataModule
{
__published:
	TDSRestConnection *DSRestConnection1;
private:
	bool FInstanceOwner;
	TServerMethodsClient* FServerMethodsClient;

	TServerMethodsClient* GetServerMethodsClient(void);

public:
	__fastcall TClientModule1(TComponent* Owner);
	__fastcall ~TClientModule1();
	__property bool InstanceOwner = {read=FInstanceOwner, write=FInstanceOwner};
	__property TServerMethodsClient* ServerMethodsClient = {read=GetServerMethodsClient, write=FServerMethodsClient};

};
extern PACKAGE TClientModule1 *ClientModule1;
#endif
