#!/usr/bin/env bash
# check.sh TEST, in a scratch folder. CMakeLists.txt sets the environment.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prefix=$PWD/moved
lib=$prefix/$LIBDIR
libraries=(InvSelvaneCard InvSiblings Zorvik Kel)
pin=tests/package/Soname.txt
unset CXXFLAGS LDFLAGS CMAKE_BUILD_TYPE

# pinned: the lines of the pin: the SONAME with the sum of the lines that it stands for, and those
# lines, the attributes.
pinned() { sed '/^#/d' "$here/${pin##*/}"; }
soname=$(pinned | sed -n '1s/ .*//p')
pinned_sum=$(pinned | sed -n '1s/.* //p')

fail() {
  echo "$*" >&2
  exit 1
}

# expect_none WHAT LINES
expect_none() { [[ -z $2 ]] || fail "$1:"$'\n'"$2"; }

# dynamic_entries TAG LIBRARY
dynamic_entries() { readelf -d "$lib/lib$2.so" | sed -n "s/.*($1).*\[\(.*\)\]/\1/p"; }

# run_consumer FOLDER [CMAKE FLAGS]
run_consumer() {
  rm -rf "$1"
  "$CMAKE" -S "$here/consumer" -B "$@"
  "$CMAKE" --build "$1" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
  "$1/consumer"
}

InstallsAndMoves() {
  rm -rf installed "$prefix"
  "$CMAKE" --install "$BUILD" --prefix "$PWD/installed"
  mv installed "$prefix"
}

# build_with_pkg_config SOURCE PROGRAM
build_with_pkg_config() {
  local flags
  flags=$(PKG_CONFIG_PATH=$lib/pkgconfig pkg-config --cflags --libs InvSelvaneCard)
  # The flags are quoted for a shell, and xargs reads them as one would.
  xargs "$CXX" -std=c++20 -Wl,--as-needed "$1" -o "$2" <<<"$flags"
}

FindPackage() {
  local major
  major=$(dynamic_entries SONAME InvSelvaneCard)
  run_consumer find_package -DCMAKE_PREFIX_PATH="$prefix" -DSELVANE_MAJOR="${major##*.}"
}

PkgConfig() {
  build_with_pkg_config "$here/consumer/Consumer.cpp" pkg_config
  LD_LIBRARY_PATH=$lib ./pkg_config
}

Subproject() {
  run_consumer subproject -DSELVANE_SOURCE="$here/../.." -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  expect_none "Built besides the libraries" "$(grep '"file"' subproject/compile_commands.json |
    grep -vE '/(platform|selvane)/|/Consumer.cpp')"
  local command
  command=$(grep '"command".*Consumer.cpp' subproject/compile_commands.json)
  expect_none "Flags forced on the parent" \
    "$(grep -oE ' -[^ ]+' <<<"$command" | grep -vE '^ -(I.*|std=.*|o|c)$')"
  "$CMAKE" --install subproject --prefix "$PWD/subproject/installed"
  [[ ! -e subproject/installed ]] || fail "It adds to the parent's installation"
}

HeadersCompileAlone() {
  find "$prefix/include" -name '*.h' -print0 |
    xargs -0 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -I {} "$CXX" -std=c++20 -fsyntax-only \
      -Wall -Wextra -Wpedantic -Werror -I "$prefix/include" -include {} -x c++ /dev/null
}

# All four libraries have the number of the SONAME that the pin names, which stands for the lines
# that it stood for when it was pinned.
Sonames() {
  local actual sum
  sum=$(pinned | sed 1d | cksum | cut -d ' ' -f 1)
  [[ $sum == "$pinned_sum" ]] ||
    fail "The attributes in $pin are not those that $soname stands for: their sum is
$sum, and the pin gives $pinned_sum. They change only with a new SONAME: unless VERSION in the
project() of CMakeLists.txt has been raised for them, raise its first number and set the others to 0
(0.1.0 becomes 1.0.0). Then write the new SONAME in the pin, with the sum $sum."
  for name in "${libraries[@]}"; do
    actual=$(dynamic_entries SONAME "$name")
    [[ $actual == "lib$name.${soname#*.}" ]] ||
      fail "$pin names $soname, and lib$name has the SONAME \"$actual\".
The two change together: a raised VERSION needs the attributes pinned under the new SONAME there,
and a new pin needs a raised VERSION."
  done
}

Attributes() {
  build_with_pkg_config "$here/Attributes.cpp" attributes
  LD_LIBRARY_PATH=$lib ./attributes >attributes.txt
  local difference
  difference=$(diff --unified=1 --label "$pin" --label "the installed libraries" \
    <(pinned | sed 1d) attributes.txt) ||
    fail "The attributes differ from those that $soname stands for:
$difference
A new attribute, or a new number, name or type of one, changes the wire or the layout of its class,
and needs a new SONAME: the first number of VERSION in the project() of CMakeLists.txt raised, the
others set to 0 (0.1.0 becomes 1.0.0), and the attributes pinned under the new SONAME
in $pin, with the sum that Package.Sonames then gives."
}

NeedsOnlyTheStandardLibrary() {
  local needed
  for name in "${libraries[@]}"; do
    needed=$(dynamic_entries NEEDED "$name")
    expect_none "lib$name needs" "$(grep -vE \
      '^(lib(InvSiblings|Zorvik|Kel|stdc\+\+|gcc_s|m|c)\.so|ld-linux)' <<<"$needed")"
  done
}

# A symbol belongs to the interface if it is in one of the project's namespaces, and the installed
# headers declare every part of its name without hiding it.
ExportsOnlyItsInterface() {
  local code hidden symbols
  code=$(find "$prefix/include" -name '*.h' -exec sed 's|//.*||' {} +)
  hidden=$(sed -nE 's/.*(class|struct) KEL_HIDDEN (\w+).*/\2/p' <<<"$code" | sort -u)
  hidden+=$'\nSender\nReceiver' # declared there, but defined in headers that are not installed
  for name in "${libraries[@]}"; do
    symbols=$(nm -D --defined-only --format=just-symbols "$lib/lib$name.so" | c++filt --no-params |
      sed -E 's/^[a-zA-Z -]+ (for|to) //; s/\[abi:\w+\]//g; s/\(.*//')
    expect_none "lib$name exports from other namespaces" \
      "$(grep -vE '^(Inventory|Kel|Zorvik)::' <<<"$symbols")"
    expect_none "lib$name exports hidden classes" "$(grep -wF "$hidden" <<<"$symbols")"
    expect_none "lib$name exports names that no installed header has" \
      "$(comm -23 <(grep -oE '\w+' <<<"$symbols" | sort -u) <(grep -oE '\w+' <<<"$code" | sort -u))"
  done
}

"$1"
