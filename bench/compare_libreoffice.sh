#!/bin/sh
# Prints the sample sales ledger to an A4 PDF file with our print() and has LibreOffice convert the same rows,
# as a CSV file, to an A4 PDF file, one after the other for each number of rows; each run is timed with
# /usr/bin/time, and the ratios of our time and peak memory to LibreOffice's are printed. LibreOffice runs
# headless on a profile of its own, made and warmed by one conversion first. Run by hand, when LibreOffice is
# installed; not part of the test command.
#
#   bench/compare_libreoffice.sh [build folder] [rows...]     (build/release; 100000 1000000)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
[ $# -gt 0 ] && shift
sizes=${*:-100000 1000000}
ledger_pdf=$build/bench/ledger_pdf
soffice=$(command -v soffice || true)
[ -x "$ledger_pdf" ] || { echo "no $ledger_pdf: build the project first" >&2; exit 1; }
[ -n "$soffice" ] || { echo "LibreOffice (soffice) is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/compare_libreoffice.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "files of this run: $work"
profile="file://$work/profile"
# A4 paper for LibreOffice, as its locale would choose it; UTF-8 text, comma-separated, from the first line.
export LC_PAPER=de_DE.UTF-8
csv_filter="CSV:44,34,76,1"

# "<seconds> <peak kilobytes>" of a command, its own output in $work/log.
timed() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/log" 2>&1 || { cat "$work/log" >&2; return 1; }
  cat "$work/time"
}

# The conversion of a CSV file, as words for timed.
set -- "$soffice" -env:UserInstallation="$profile" --headless --infilter="$csv_filter" --convert-to pdf \
  --outdir "$work/lo"
convert="$*"

# The profile made, and the program's files read once, before anything is timed.
"$ledger_pdf" rows 100 "$work/warm.tsv" "$work/warm.csv"
timed "$@" "$work/warm.csv" > /dev/null
[ -s "$work/lo/warm.pdf" ] || { echo "LibreOffice made no PDF file: $convert" >&2; cat "$work/log" >&2; exit 1; }

printf '%-9s %9s %9s %7s %9s %9s %7s %8s %8s\n' rows "ours s" "LO s" time "ours MB" "LO MB" memory "pages" "LO pages"
for rows in $sizes; do
  "$ledger_pdf" rows "$rows" "$work/rows.tsv" "$work/rows.csv"
  ours=$(timed "$ledger_pdf" print "$work/rows.tsv" "$work/ours.pdf") || exit 1
  lo=$(timed "$@" "$work/rows.csv") || exit 1
  ours_s=${ours% *} ours_kb=${ours#* } lo_s=${lo% *} lo_kb=${lo#* }
  pages=$(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ {print $2}')
  lo_pages=$(pdfinfo "$work/lo/rows.pdf" | awk '/^Pages:/ {print $2}')
  paper="ours $(pdfinfo "$work/ours.pdf" | sed -n 's/^Page size: *//p'), LibreOffice's $(pdfinfo "$work/lo/rows.pdf" | sed -n 's/^Page size: *//p')"
  awk -v r="$rows" -v os="$ours_s" -v ls="$lo_s" -v ok="$ours_kb" -v lk="$lo_kb" -v p="$pages" -v lp="$lo_pages" \
    'BEGIN { printf "%-9s %9.2f %9.2f %7.2f %9.1f %9.1f %7.2f %8s %8s\n", r, os, ls, os / ls, ok / 1024, lk / 1024, ok / lk, p, lp }'
  rm -f "$work/ours.pdf" "$work/lo/rows.pdf"
done
echo "time and memory: ours / LibreOffice's (goals: time <= 0.35, memory <= 0.5); paper: $paper"
