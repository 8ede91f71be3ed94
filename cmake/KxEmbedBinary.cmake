# cmake -DIN=<file> -DOUT=<file.cpp> -DSYMBOL=<name> -P KxEmbedBinary.cmake
# Writes the bytes of IN as `extern const unsigned char SYMBOL[]`, aligned
# for rcc's binary form (Qt reads it in place).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" n)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\nalignas(16) extern const unsigned char ${SYMBOL}[];\nalignas(16) const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
