#!/usr/bin/env bash
# check_seeds.sh MAKE_CORPUS: fails unless the seeds in corpus/ are what the maker writes now.
set -euo pipefail

maker=$(realpath "$1")
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
cd "$(dirname "$0")/../.."
"$maker" "$made"
if ! differences=$(diff --brief --recursive tests/fuzz/corpus "$made"); then
  echo "The seeds in tests/fuzz/corpus are not those that make_corpus writes now:
${differences//$made/the maker\'s}
A change to the scene, to an attribute or to the wire changes them. Make them anew:

    cmake --build build/default --target make_corpus
    build/default/tests/fuzz/make_corpus tests/fuzz/corpus" >&2
  exit 1
fi
