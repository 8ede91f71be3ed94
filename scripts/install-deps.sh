#!/usr/bin/env bash
# Installs everything the build, the host and the tests need on Debian 12.
# Idempotent: packages already present are left as they are.  The build
# speed-ups (ccache, lld) are optional: when they cannot be installed the
# build warns and uses the plain compiler and linker.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev libxkbcommon-dev
  googletest libgtest-dev
  gdb xvfb libxml2-utils rsync
  python3  # scripts/house-rules.py, the house-rules check CI runs as a test
  openjdk-17-jdk-headless adb aapt zipalign binutils
  clang libclang-rt-14-dev  # the fuzz preset: clang, libFuzzer and the sanitizer runtimes
  libicu-dev libxml2-dev fp-compiler fp-units-rtl binutils-mingw-w64-x86-64
  fpc-source-3.2.2  # Pascal sources: a corpus for the source tokenizer's tests
  gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 binutils-mingw-w64-i686 icoutils python3-pefile  # PE images: resource reader and deployment bitness tests
  mono-xbuild  # the MSBuild evaluator of the environment options and project files
  lldb-15 python3-lldb-15  # the LLDB-dialect MI front end of the engine tests
  qemu-user gdb-multiarch  # the engine's ARM register tests: a qemu-user gdb stub, gdb for ARM
  translate-toolkit python3-translate libxml-tmx-perl  # notes files and the repository: the translation peers
  wine64-tools  # wine's resource compiler wrc: a second peer of the resource-script reader
  sgml-data w3c-sgml-lib libsgml-dtdparse-perl  # markup schemas: the HTML and XHTML DTDs of the schema folder, and dtdparse, the DTD reader's oracle
  python3-xmlschema docbook5-xml  # the XML-schema model: the schema processor and DocBook's schema, peers of the model comparisons
  python3-zeep gsoap libsoap-wsdl-perl  # the WSDL importer: zeep's and wsdl2h's readings of our fixtures, the Perl toolkit's example WSDLs
  xsdcxx opensp  # markup completion: the "xsd:" example schemas of the XSD reader's peer test, onsgmls to confirm which pages are valid
  libsqlite3-dev  # the classic explorer's script scanner: sqlite3_complete() as its statement-boundary peer
  sqlite3  # the data explorer's tests and benchmark: another process changing the SQLite file, and the listing to compare with
  tidy  # the page designer's formatter: tidy's reading of the same real pages
  libclang-dev universal-ctags  # the unit-test wizards: the C++ structure parser stand-in over libclang, and ctags-universal as its peer
  ripgrep  # the to-do scan benchmark: ripgrep searching the same Pascal sources
  fp-utils clang-format  # the modeling engine's stand-in formatters: Free Pascal's ptop and clang-format
  libpcre2-dev  # the classic explorer's regular expressions: PCRE2 as their differential peer and benchmark partner
  libqt6opengl6-dev libglu1-mesa-dev libgl1-mesa-dri  # the credits window: Qt's OpenGL widget over the system's GL and GLU (Mesa software GL under Xvfb)
  libgumbo-dev  # the browser control: the HTML5 tree builder under its document tree (platform/webbrowser only)
  nodejs node-parse5 python3.11-doc  # the browser control's parser peer (parse5 under Debian's node) over the Python documentation pages
  libjs-bootstrap4 python3-tinycss2 node-css-tree node-mdn-data nodejs  # style-sheet completion: bootstrap.css as a real sheet, tinycss2 and css-tree as counting peers, mdn-data as the source of css.xml (scripts/gen-css-xml.py); the node-* packages do not pull in nodejs
  xclip pngcheck imagemagick adwaita-icon-theme fontconfig libfontconfig-dev  # the designer: the X clipboard's other end, checks of device images against Adwaita icons; the font lists of the font editors against fc-list and fontconfig's English family names in the library (both came only as dependencies of Qt)
  fonts-dejavu-extra  # the font dialog's faces of other weights, slants and stretches (DejaVu's condensed, oblique and extra-light faces; it came only as a dependency of the JDK)
  imagemagick  # the HTML element dialogs: pictures of known sizes in each format for the image dialog's size reading
  libglm-dev  # the designer's 3D core: glm's projection as the independent math peer of the screen rectangles of 3D objects
  libassimp-dev assimp-utils  # the 3D library's model import (TModel3D, the mesh collection editor) is libassimp; assimp's info and export tools make the model fixtures and count their meshes and vertices
  # The data-access layer's engines and Qt's drivers for them.  The servers
  # (MariaDB, PostgreSQL, Firebird) only ever run privately under the tests'
  # launcher (testsupport/dbservers), never as system services: they are
  # installed with service start-up refused (see policy-rc.d below).
  mariadb-server postgresql
  firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2
  libqt6sql6-ibase libqt6sql6-mysql libqt6sql6-psql libqt6sql6-odbc
  unixodbc unixodbc-dev libsqliteodbc sqlite3
  odbc-postgresql odbc-mariadb  # the classic explorer's engine: ODBC data sources on the private PostgreSQL and MariaDB servers
)
optional=(ccache lld)

missing_of()
{
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

mapfile -t missing < <(missing_of "${pkgs[@]}")
mapfile -t missing_optional < <(missing_of "${optional[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_optional[@]} -gt 0 ]; then
  apt-get update -qq || true
fi
if [ ${#missing[@]} -gt 0 ]; then
  # Packages that would start a service are installed with start-up refused:
  # a policy-rc.d answering 101, put in place only for this install.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy"
    chmod 755 "$policy"
    own_policy=1
  fi
  status=0
  apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  if [ "$own_policy" = 1 ]; then
    rm -f "$policy"
  fi
  [ "$status" = 0 ] || exit "$status"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing_optional[@]}" ||
    echo "warning: could not install ${missing_optional[*]}; building without them" >&2
fi

# python3-lldb-15 ships its native module as a link that points nowhere
# (../../../../../lib/liblldb.so) and the versionless module folder without
# the Python files: point both at what the package installed.  Checked with
# the system's Python 3, which is what the LLDB front end runs under.
lldbpy=/usr/lib/llvm-15/lib/python3.11/dist-packages/lldb
if [ -d "$lldbpy" ] && ! /usr/bin/python3 -c "import lldb; lldb.SBDebugger" >/dev/null 2>&1; then
  ln -sf /usr/lib/x86_64-linux-gnu/liblldb-15.so.1 "$lldbpy/_lldb.cpython-311-x86_64-linux-gnu.so"
  ln -sfn "$lldbpy" /usr/lib/python3/dist-packages/lldb
fi
