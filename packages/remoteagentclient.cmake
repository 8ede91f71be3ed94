# Deliverable remoteagentclient: the remote agent client (connects to the
# agent over TCP), its in-process local agent and its flat C interface.
set(RAC remote/agentclient)
kx_package(remoteagentclient
  DESCRIPTION "Remote agent client"
  UNITS
    # unit order: a unit after the units it uses
    RACipher
    RAClientBase
    RAUtils
    RAClientProxy
    RAClientProfile
  SOURCES
    ${RAC}/RACipher.cpp
    ${RAC}/RAUtils.cpp
    ${RAC}/RAClientBase.cpp
    ${RAC}/RAClientProxy.cpp
    ${RAC}/RAPathFilter.cpp
    ${RAC}/RAClientProfile.cpp
  HOST hostcore hostdesign rezaveza
)
