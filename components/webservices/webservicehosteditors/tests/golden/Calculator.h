// Service interface ICalculator of Calculator.h
#ifndef CalculatorH
#define CalculatorH

#include "SoapRuntime.h"

struct ICalculator : public IServiceBase
{
    static constexpr const char* Guid = "{00000000-0000-0000-0000-000000000000}";
};

#endif
