#!/bin/sh
# Compiler launcher: runs one compile through ccache (the first argument),
# with the settings KxBuildTools.cmake gives in the environment.
#
# GCC's precompiled headers (.gch) differ from build to build even from the
# same input, and ccache hashes them into every compile that uses one.  So
# for a .gch this launcher removes the old one first (GCC would read it
# while making the new one) and writes "<file>.gch.sum" after it, a
# checksum of what went into it (arguments relative to the source root and
# the content of every header it read); with pch_external_checksum ccache
# hashes that file instead, and a precompiled header made in another clone
# matches.
ccache=$1
shift

out=
prev=
for a in "$@"; do
    [ "$prev" = "-o" ] && out=$a
    prev=$a
done

case $out in
*.gch) ;;
*) exec "$ccache" "$@" ;;
esac

rm -f "$out" "$out.sum"
"$ccache" "$@" || exit
dep=
prev=
for a in "$@"; do
    [ "$prev" = "-MF" ] && dep=$a
    prev=$a
done
root=${CCACHE_BASEDIR:-/nonexistent}
{
    printf '%s\n' "$@" | sed "s|$root|.|g"
    if [ -n "$dep" ] && [ -f "$dep" ]; then
        # The contents of the make rule's prerequisites.
        sed -e 's/\\$//' -e 's/^[^:]*: *//' "$dep" | tr ' ' '\n' | sed '/^$/d' |
            xargs -d '\n' cat 2>/dev/null
    fi
} | sha256sum | cut -d' ' -f1 > "$out.sum"
