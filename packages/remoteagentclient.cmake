# Deliverable remoteagentclient: the remote agent client (connects to the
# agent over TCP), its in-process local agent and its flat C interface.
set(RAC remote/agentclient)
kx_package(remoteagentclient
  DESCRIPTION "Remote agent client"
  UNITS
    # unit order: a unit after the units it uses
  SOURCES
    ${RAC}/Placeholder.cpp
  HOST hostcore hostdesign rezaveza
)
