#!/usr/bin/env bash
# The frame figures side by side in one run, each counting the X server, ending in a table ready
# for the README. bench/compare.sh measures, interleaved in every round, on each core set of CORES:
# the floor, every still screen (the statistics panel included), the main menu and the game in
# play, in an 800x600 window and full screen at each size of SIZES, and blockattack's menu and a
# puzzle in play in the window. Then bench/own_share.sh profiles the game in play full screen at
# SHARE_MODE on each core set: the X server's share of the samples of the game and its X server.
# The logs of both go to the standard output as they run; the table comes last. Each cell is the
# figure counting the X server, with the program's own alone in brackets.
# Usage: bench/all.sh [build-dir [second-build-dir]]   (a second build gets columns of its own)
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 8), SIZES (default "1366x768
# 1920x1080 2560x1440"), CORES (default "all 0,1": every core, then cores 0 and 1 alone through
# taskset, where llvmpipe starts two threads), SHARE_MODE (default 1920x1080), SHARE_ROUNDS
# (default ROUNDS), FLOOR (as compare.sh), OUT=<folder> keeps the logs, the summaries and the
# table (table.md) there.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILDS=("${1:-build}")
[ $# -ge 2 ] && BUILDS+=("$2")
export ROUNDS=${ROUNDS:-3}
export SECONDS_MEASURED=${SECONDS_MEASURED:-8}
SIZES=${SIZES:-1366x768 1920x1080 2560x1440}
CORES=${CORES:-all 0,1}
SHARE_MODE=${SHARE_MODE:-1920x1080}
if [ -n "${OUT:-}" ]; then
  mkdir -p "$OUT"
  KEEP=$OUT
else
  KEEP=$(mktemp -d)
  trap 'rm -rf "$KEEP"' EXIT
fi
START=$(date +%s)
LOAD0=$(cut -d' ' -f1 /proc/loadavg)

echo "== side by side (compare.sh): $ROUNDS rounds of $SECONDS_MEASURED s, cores: $CORES"
SCREENS="menu game map hiscores story gallery options stats" MODES="window $SIZES" CORES="$CORES" \
  SUMMARY="$KEEP/compare.txt" bench/compare.sh "${BUILDS[@]}" 2>&1 | tee "$KEEP/compare.log"
: > "$KEEP/share.txt"
for c in $CORES; do
  echo "== the X server's share of the samples (own_share.sh): the game in play, $SHARE_MODE, cores $c"
  ROUNDS=${SHARE_ROUNDS:-$ROUNDS} MODE=$SHARE_MODE CORES=$c SUMMARY="$KEEP/share-$c.txt" \
    bench/own_share.sh "${BUILDS[@]}" 2>&1 | tee -a "$KEEP/share.log"
  cat "$KEEP/share-$c.txt" >> "$KEEP/share.txt"
done
LOAD1=$(cut -d' ' -f1 /proc/loadavg)
MINUTES=$(( ($(date +%s) - START + 30) / 60 ))

{
  echo
  echo "Measured with \`bench/all.sh ${BUILDS[*]}\` (the scripts at $(git rev-parse --short HEAD 2>/dev/null || echo "an unknown commit")) on $(nproc) cores, load average $LOAD0 at the start and $LOAD1 at the end, in $MINUTES minutes; rounds: $ROUNDS, $SECONDS_MEASURED s a measurement; Mesa llvmpipe under Xvfb. Each figure counts the X server, the program's own alone in brackets:"
  echo
  awk -v cores="$CORES" -v sizes="$SIZES" -v builds="${#BUILDS[@]}" -v share="$SHARE_MODE" -v ncpu="$(nproc)" '
    $1 == "mean" { F[$2, $3] = $4; M[$2, $3] = $5; XM[$2, $3] = $6; U[$2, $3] = $7; XU[$2, $3] = $8 }
    $1 == "ratio" { R[$2, $3, $4] = $6; RO[$2, $3, $4] = $7 }
    $1 == "share" { OWN[$2, $4] = $5; XS[$2, $4] = $6 }
    function mode(t) { return t == "" ? "800x600 window" : "full screen " substr(t, 2) }
    function label(s) {
      return s == "hiscores" ? "high scores" : s == "story" ? "story (its page typed)" : s == "stats" ? "statistics panel" : s
    }
    # row <label> <goal> <kind> <a> <b>: a cell a column; kind "ratio" (a over b), "use" (a: % of a
    # core), "frame" (a: ms a frame), "share" (a: own or x).
    function row(what, goal, kind, a, b,   line, ci, bi, c, x, k, cell) {
      line = "| " what " | " goal " |"
      for (ci = 1; ci <= nc; ++ci) for (bi = 1; bi <= builds; ++bi) {
        c = cs[ci]; x = bi > 1 ? "-" bi : ""; cell = ""
        if (kind == "ratio" && (c, a x, b) in R) cell = sprintf("%.2f (%.2f)", R[c, a x, b], RO[c, a x, b])
        if (kind == "ratio-both" && (c, a x, b x) in R) cell = sprintf("%.2f (%.2f)", R[c, a x, b x], RO[c, a x, b x])
        if (kind == "use" && (c, a x) in U) cell = sprintf("%.1f (%.1f) %%", U[c, a x] + XU[c, a x], U[c, a x])
        if (kind == "frame" && (c, a x) in M) cell = sprintf("%.2f (%.2f) ms", M[c, a x] + XM[c, a x], M[c, a x])
        if (kind == "xshare" && (c, bi) in XS) cell = sprintf("%.1f %%", XS[c, bi])
        if (kind == "ownshare" && (c, bi) in OWN) cell = sprintf("%.1f %%", OWN[c, bi])
        line = line " " cell " |"
      }
      print line
    }
    END {
      nc = split(cores, cs, " "); nz = split(sizes, zs, " ")
      tags[0] = ""; for (i = 1; i <= nz; ++i) tags[i] = "@" zs[i]
      head = "| figure | goal |"; rule = "|---|---|"
      for (ci = 1; ci <= nc; ++ci) for (bi = 1; bi <= builds; ++bi) {
        h = cs[ci] == "all" ? "all " ncpu " cores" : "cores " cs[ci] " (taskset)"
        if (builds > 1) h = h ", build " bi
        head = head " " h " |"; rule = rule "---|"
      }
      print head; print rule
      ns = split("map hiscores story gallery options stats", st, " ")
      for (i = 1; i <= ns; ++i) for (j = 0; j <= nz; ++j)
        row(label(st[i]) " over the floor, CPU use, " mode(tags[j]), "at most 0.25", "ratio", st[i] tags[j], "floor" tags[j])
      for (j = 0; j <= nz; ++j) row("floor, CPU use (of a core), " mode(tags[j]), "", "use", "floor" tags[j])
      row("main menu over blockattack'"'"'s menu, CPU a frame, 800x600 window", "at most 1.0", "ratio", "menu", "ba-menu")
      row("game in play over blockattack in play, CPU a frame, 800x600 window", "", "ratio", "game", "ba-game")
      for (j = 1; j <= nz; ++j) {
        goal = zs[j] == "1920x1080" ? "at most 1.3" : zs[j] == "2560x1440" ? "at most 1.5" : ""
        row("main menu " mode(tags[j]) " over its 800x600 window, CPU a frame", goal, "ratio-both", "menu" tags[j], "menu")
        row("game in play " mode(tags[j]) " over its 800x600 window, CPU a frame", goal, "ratio-both", "game" tags[j], "game")
      }
      for (j = 0; j <= nz; ++j) row("main menu, CPU a frame, " mode(tags[j]), "", "frame", "menu" tags[j])
      for (j = 0; j <= nz; ++j) row("game in play, CPU a frame, " mode(tags[j]), "", "frame", "game" tags[j])
      row("blockattack'"'"'s menu, CPU a frame, 800x600 window", "", "frame", "ba-menu")
      row("blockattack in play, CPU a frame, 800x600 window", "", "frame", "ba-game")
      row("the X server'"'"'s share of the samples of the game in play and its X server, " mode(share == "window" ? "" : "@" share), "at most a third of 34de3ec'"'"'s", "xshare")
      row("the game'"'"'s own code in its samples, the same runs", "", "ownshare")
    }' "$KEEP/compare.txt" "$KEEP/share.txt"
} | tee "$KEEP/table.md"
