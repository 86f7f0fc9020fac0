#!/usr/bin/env bash
# Peak memory of loading single book files, measured with GNU time -v around `kiv-tool list` on a
# folder that holds only that file. The figures are peak resident set sizes minus that of
# `kiv-tool list` on an empty folder.
#
#   bench/reader_memory.sh BUILD_DIR [OTHER_KIV_TOOL]
#
# BUILD_DIR must hold bench/bookfile_gen and bin/kiv-tool; OTHER_KIV_TOOL, when given, is run on
# the same files beside it (an older build, for a before/after table). KINDS chooses the files
# (default: "written bomb claim largest"; "largest" writes 5 MB but unpacks to 4.26 GB).
set -euo pipefail
build=${1:?usage: reader_memory.sh BUILD_DIR [OTHER_KIV_TOOL]}
other=${2:-}
kinds=${KINDS:-written bomb claim largest}
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/empty"
# shellcheck disable=SC2086
"$build/bench/bookfile_gen" "$work/files" $kinds

peak_kb() { # TOOL FOLDER: peak RSS in KB of `TOOL list FOLDER`
  /usr/bin/time -v "$1" list "$2" >/dev/null 2>"$work/time.txt" || true
  awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt"
}
seconds() {
  awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt"
}

tools=("$build/bin/kiv-tool")
[[ -n $other ]] && tools+=("$other")
for i in "${!tools[@]}"; do echo "tool $((i + 1)): ${tools[$i]}"; done
printf '%-10s %10s %12s' kind file_MB data_MB
for i in "${!tools[@]}"; do printf ' %16s %10s' "peak_MB(tool$((i + 1)))" wall; done
printf '\n'
for kind in $kinds; do
  file="$work/files/$kind.kiv"
  mkdir -p "$work/one"
  rm -f "$work/one"/*
  ln -s "$file" "$work/one/$kind.kiv"
  size=$(stat -c %s "$file")
  data=$(od -An -tu4 -j4 -N4 "$file" | tr -d ' ')
  printf '%-10s %10.1f %12.1f' "$kind" "$(echo "$size/1048576" | bc -l)" "$(echo "$data/1048576" | bc -l)"
  for t in "${tools[@]}"; do
    base=$(peak_kb "$t" "$work/empty")
    peak=$(peak_kb "$t" "$work/one")
    printf ' %16.1f %10s' "$(echo "($peak-$base)/1024" | bc -l)" "$(seconds)"
  done
  printf '\n'
done
