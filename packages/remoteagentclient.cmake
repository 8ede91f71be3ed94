# Deliverable remoteagentclient: the remote agent client (connects to the
# agent over TCP), its in-process local agent and its flat C interface.
set(RAC remote/agentclient)
kx_package(remoteagentclient
  DESCRIPTION "Remote agent client"
  UNITS
    # unit order: a unit after the units it uses
    RACipher
    RAClientBase:fin
    RAUtils
    RAClientProxy
    RALocalProxy:init:fin
    RAClientProfile
    RAClientFlat:fin
  SOURCES
    ${RAC}/RACipher.cpp
    ${RAC}/RAUtils.cpp
    ${RAC}/RAClientBase.cpp
    ${RAC}/RAClient.cpp
    ${RAC}/RAClientFiles.cpp
    ${RAC}/RAClientRun.cpp
    ${RAC}/RAClientProxy.cpp
    ${RAC}/RAToolProcess.cpp
    ${RAC}/RALocalProxy.cpp
    ${RAC}/RAPathFilter.cpp
    ${RAC}/RAClientProfile.cpp
    ${RAC}/RAClientFlat.cpp
  HOST hostcore hostdesign rezaveza
  # the flat C interface (include/remoteagentclient_flat.h)
  EXPORTS
    TRAClientFactory_GetInstance TRAClientFactory_Free TRAClientFactory_CreateClient
    TRAClient_Free TRAClient_GetHostName TRAClient_GetPort TRAClient_GetName TRAClient_IsConnected
    TRAClient_GetSysRoot TRAClient_SetSysRoot TRAClient_SetPlatform TRAClient_Connect TRAClient_Disconnect
    TRAClient_PutFile TRAClient_PutFileEx TRAClient_PutFiles TRAClient_PutFilesEx
    TRAClient_GetFile TRAClient_GetFiles TRAClient_Run TRAClient_RunEx TRAClient_Debug
    TRAClient_ListFiles TRAClient_GetEnvEx TRAClient_GetEnv TRAClient_SetEnv TRAClient_GetLastError
    TRAFile_Read TRAMemory_Deallocate
)
