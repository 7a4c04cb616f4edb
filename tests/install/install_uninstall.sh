#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build into a staging folder as a package build does (DESTDIR,
# prefix /usr), checks what is there and that the installed README's links
# reach installed files, then uninstalls and checks that nothing is left.
# The build folder's own record of its last install (the manifest and its
# DESTDIR) is put back afterwards, so that a later `make uninstall` still
# removes what the user installed.
# Usage: tests/install/install_uninstall.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build=$2
stage=$(mktemp -d "${TMPDIR:-/tmp}/quill-install-XXXXXX")
saved=$stage.saved
mkdir "$saved"
for record in install_manifest.txt install_destdir.txt; do
    [ ! -e "$build/$record" ] || cp -p "$build/$record" "$saved/"
done
restore() {
    for record in install_manifest.txt install_destdir.txt; do
        rm -f "$build/$record"
        [ ! -e "$saved/$record" ] || cp -p "$saved/$record" "$build/"
    done
    rm -rf "$stage" "$saved"
}
trap restore EXIT
fail() {
    echo "FAIL: $1" >&2
    exit 1
}

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
listing=$(cd "$stage" && find . -type f | sort)
expected="./usr/bin/quillbarrow
./usr/share/doc/quillbarrow/LICENSE
./usr/share/doc/quillbarrow/README.md
./usr/share/doc/quillbarrow/docs/architecture.md
./usr/share/doc/quillbarrow/docs/screenshot.png
./usr/share/doc/quillbarrow/examples/vgs-mount.sh
./usr/share/man/man1/quillbarrow.1"
echo "installed:"
echo "$listing"
[ "$listing" = "$expected" ] || fail "installed files differ; expected:
$expected"
cmp -s "$source_dir/LICENSE" "$stage/usr/share/doc/quillbarrow/LICENSE" || fail "LICENSE differs"
[ -x "$stage/usr/share/doc/quillbarrow/examples/vgs-mount.sh" ] || fail "the example is not executable"

# Every relative link of the installed README names an installed file.
docs=$stage/usr/share/doc/quillbarrow
links=$(grep -o '](\([^)]*\))' "$docs/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:' || :)
[ -n "$links" ] || fail "no links found in the README"
for link in $links; do
    [ -f "$docs/$link" ] || fail "the installed README links to $link, which is not installed"
done

cmake -DMANIFEST="$build/install_manifest.txt" -DDESTDIR_FILE="$build/install_destdir.txt" \
    -P "$source_dir/tools/uninstall.cmake" >/dev/null
left=$(cd "$stage" && find . -type f -o -type l)
[ -z "$left" ] || fail "left after uninstalling: $left"
[ ! -e "$docs" ] || fail "the documentation folder is left"
echo "uninstalled: no file left"
