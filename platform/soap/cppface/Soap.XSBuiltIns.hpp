// The SOAP runtime's classes for XML Schema types without a scalar
// counterpart (C++ face).
#ifndef KX_SOAP_CPPFACE_XSBUILTINS_HPP
#define KX_SOAP_CPPFACE_XSBUILTINS_HPP

#include <Soap.InvokeRegistry.hpp>

// Empty, distinct types under one remotable base let generated code name, derive from and point to
// XML Schema classes, though none holds a value.
class TRemotableXS : public TRemotable {};
class TXSDecimal : public TRemotableXS {};
class TXSDateTime : public TRemotableXS {};
class TXSDate : public TRemotableXS {};
class TXSTime : public TRemotableXS {};
class TXSDuration : public TRemotableXS {};
class TXSHexBinary : public TRemotableXS {};
// In the registry's table this one serves twice: for gYear and its relatives, and as string's
// nillable alternate.
class TXSString : public TRemotableXS {};
class TXSBoolean : public TRemotableXS {};
class TXSInteger : public TRemotableXS {};
class TXSLong : public TRemotableXS {};
class TXSSmallInt : public TRemotableXS {};
class TXSShortInt : public TRemotableXS {};
class TXSSingle : public TRemotableXS {};
class TXSDouble : public TRemotableXS {};
class TXSCardinal : public TRemotableXS {};

#endif
