#!/usr/bin/env bash
# Writes the veVizeriv registry files the host starts with, when they are
# not there yet (an existing file is never touched): a "Sqlite" connection
# on a sample database and a "Quillite" connection on an embedded Firebird
# file below the host's application-data folder, which the first connect
# creates.  Neither needs a server.  It writes the DadoVAD definitions
# file too: a "SQLite" definition on the same sample database.
#
# Where: $KPX_VEVIZERIV_CONNECTIONS and $KPX_VEVIZERIV_DRIVERS, else
# $KPX_VEVIZERIV_DIR, else $XDG_CONFIG_HOME/Vantrel/veVizeriv; the data in
# $KPX_APPDATA_DIR, else $XDG_DATA_HOME/Vantrel/KPX/20.0 (fnAppDataDir()).
# The DadoVAD file: $KPX_DADOVAD_DEFINITIONS, else definitions.dvdef in
# $KPX_DADOVAD_DIR, else in $XDG_CONFIG_HOME/Vantrel/DadoVAD.
# The files may hold passwords: they are written with mode 0600 through a
# temporary file and a rename.
set -euo pipefail

config_dir="${KPX_VEVIZERIV_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/Vantrel/veVizeriv}"
connections="${KPX_VEVIZERIV_CONNECTIONS:-$config_dir/connections.vvreg}"
drivers="${KPX_VEVIZERIV_DRIVERS:-$config_dir/drivers.vvreg}"
dv_dir="${KPX_DADOVAD_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/Vantrel/DadoVAD}"
dv_definitions="${KPX_DADOVAD_DEFINITIONS:-$dv_dir/definitions.dvdef}"
appdata="${KPX_APPDATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/Vantrel/KPX/20.0}"
data_dir="$appdata/veVizeriv"

# write_file <target> : standard input to <target>, mode 0600, temporary
# file beside it and a rename.
write_file()
{
    local target="$1" dir tmp
    dir="$(dirname "$target")"
    mkdir -p "$dir"
    tmp="$(mktemp "$dir/.$(basename "$target").XXXXXX")"
    chmod 600 "$tmp"
    cat > "$tmp"
    mv -f "$tmp" "$target"
}

sample="$data_dir/sample.sqlite"
if [ ! -e "$sample" ] && command -v sqlite3 >/dev/null; then
  mkdir -p "$data_dir"
  tmp="$(mktemp "$data_dir/.sample.XXXXXX")"
  sqlite3 "$tmp" <<'SQL'
CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name VARCHAR(40), City VARCHAR(40));
CREATE TABLE Orders (Id INTEGER PRIMARY KEY, CustomerId INTEGER REFERENCES Customers (Id), Total NUMERIC(10,2));
CREATE INDEX IX_Orders_Customer ON Orders (CustomerId);
CREATE VIEW BigOrders AS SELECT Id, Total FROM Orders WHERE Total > 100;
INSERT INTO Customers VALUES (1, 'Ann', 'Lisbon'), (2, 'Bob', 'Oslo');
INSERT INTO Orders VALUES (1, 1, 150), (2, 2, 20);
SQL
  mv -f "$tmp" "$sample"
fi

if [ ! -e "$connections" ]; then
  write_file "$connections" <<EOF2
[Sample Sqlite]
DriverName=Sqlite
Database=$sample

[Local Quillite]
DriverName=Quillite
Database=$data_dir/local.fdb
User_Name=SYSDBA
Password=
CreateDatabase=True
EOF2
fi

if [ ! -e "$drivers" ]; then
  write_file "$drivers" <<'EOF2'
[Installed Drivers]
Quillite=1
Mosspack=1
MySQL=1
Sqlite=1
DB2=1
Informix=1
MSSQL=1
Oracle=1
ASA=1
ASE=1
Firebird=1
Odbc=1
RezaVeza=1

[Quillite]
DisplayName=Quillite Server
User_Name=SYSDBA

[Mosspack]
DisplayName=Mossling/Packaway
User_Name=SYSDBA

[Sqlite]
DisplayName=SQLite

[RezaVeza]
HostName=localhost
Port=211
EOF2
fi

if [ ! -e "$dv_definitions" ]; then
  write_file "$dv_definitions" <<EOF2
[Sample SQLite]
DriverID=SQLite
Database=$sample
EOF2
fi
