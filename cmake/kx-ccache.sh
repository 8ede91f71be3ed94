#!/bin/bash
# Compiler launcher: runs one compile through ccache (the first argument),
# with the settings KxBuildTools.cmake gives in the environment.
#
# Precompiled headers differ from build to build even from the same input
# (GCC's .gch, clang's .pch carries the folder it was made in), and ccache
# hashes them into every compile that uses one.  So for a precompiled
# header this launcher removes the old one first (GCC would read it while
# making the new one) and writes "<file>.sum" after it, a checksum of what
# went into it (arguments relative to the source root and the content of
# every header it read); with pch_external_checksum ccache hashes that file
# instead, and a precompiled header made in another clone matches.  Clang's
# is always made here, never taken from the cache: it names the files it
# was made from, and one made in another clone would point there.
#
# Clang takes the header that stands for the precompiled one as
# "-Xclang -include -Xclang <path>", which ccache does not make relative to
# its base directory; the launcher does, so the compile matches across
# clones.
ccache=$1
shift

root=${CCACHE_BASEDIR:-/nonexistent}
args=()
out=
dep=
prev=
for a in "$@"; do
    if [ "$prev" = "-Xclang" ] && [ "${a#"$root"/}" != "$a" ]; then
        a=$(realpath -m --relative-to="$PWD" "$a")
    fi
    [ "$prev" = "-o" ] && out=$a
    [ "$prev" = "-MF" ] && dep=$a
    args+=("$a")
    prev=$a
done

case $out in
*.gch) rm -f "$out" "$out.sum"; "$ccache" "${args[@]}" || exit ;;
*.pch) rm -f "$out" "$out.sum"; "${args[@]}" || exit ;;
*) exec "$ccache" "${args[@]}" ;;
esac

{
    printf '%s\n' "$@" | sed "s|$root|.|g"
    if [ -n "$dep" ] && [ -f "$dep" ]; then
        # The contents of the make rule's prerequisites.
        sed -e 's/\\$//' -e 's/^[^:]*: *//' "$dep" | tr ' ' '\n' | sed '/^$/d' |
            xargs -d '\n' cat 2>/dev/null
    fi
} | sha256sum | cut -d' ' -f1 > "$out.sum"
