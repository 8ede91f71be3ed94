#!/bin/bash
# Runs the stand-alone classic explorer over two sample aliases that need no
# server: "Shop" (an SQLite file) and "ShopFb" (an embedded Firebird file
# through the QUILLITE driver, made with isql-fb when it is installed).
# Usage: scripts/rudexplorer-sample.sh [build-dir] [explorer arguments...]
set -euo pipefail
build=${1:-build/ci}
shift || true
work=$(mktemp -d /tmp/rudexplorer.XXXXXX)
sqlite3 "$work/shop.sqlite" "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC); INSERT INTO orders (total) VALUES (12.5), (7);"
{
  echo '[DATABASES\Shop\DB INFO]'
  echo 'TYPE=SQLITE'
  echo '[DATABASES\Shop\DB OPEN]'
  echo "DATABASE NAME=$work/shop.sqlite"
} > "$work/vqe.cfg"
export FIREBIRD_LOCK="$work" FIREBIRD_TMP="$work"
if command -v isql-fb >/dev/null; then
  printf "CREATE DATABASE '%s' USER 'SYSDBA';\nCREATE TABLE ORDERS (ID INTEGER, TOTAL NUMERIC(9,2));\nCOMMIT;\nQUIT;\n" \
    "$work/shop.fdb" | isql-fb -q >/dev/null
  {
    echo '[DATABASES\ShopFb\DB INFO]'
    echo 'TYPE=QUILLITE'
    echo '[DATABASES\ShopFb\DB OPEN]'
    echo "DATABASE NAME=$work/shop.fdb"
    echo 'USER NAME=SYSDBA'
  } >> "$work/vqe.cfg"
fi
chmod 600 "$work/vqe.cfg"
KPX_VQE_CONFIG="$work/vqe.cfg" exec "$build/bin/rudexplorer" "$@"
