// The implementation of ICalculator (Global, ZUV)
#include "Calculator.h"

class TCalculatorImpl : public TServiceObject, public ICalculator
{
public:
    // 100% of the methods of ICalculator go here
};

static const bool RegisteredCalculator = RegisterServiceClass<TCalculatorImpl, ICalculator>();
