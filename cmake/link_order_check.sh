#!/usr/bin/env bash
# After a Release link: fails, removing the binary, when more than 5 % of the names in the link
# order are missing from it. The linker places what it finds and ignores the rest without a word,
# so a list that no longer fits the code would cost memory unnoticed. Prints the missing names.
# Usage: link_order_check.sh BINARY ORDER-FILE NM
set -euo pipefail
binary=$1
order=$2
nm=$3
missing=$(LC_ALL=C comm -23 <(LC_ALL=C sort -u "$order") <("$nm" --defined-only "$binary" | awk '{print $3}' | LC_ALL=C sort -u))
total=$(sort -u "$order" | wc -l)
count=$(grep -c . <<<"$missing" || true)
if ((count * 100 > total * 5)); then
  echo "link order: $count of $total names in $order are missing from $binary (more than 5 %):" >&2
  head -20 <<<"$missing" >&2
  echo "make the list anew: scripts/link_order.sh" >&2
  rm -f "$binary"
  exit 1
fi
