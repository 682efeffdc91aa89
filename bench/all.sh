#!/usr/bin/env bash
# The figures of the README's table, each measured in ROUNDS interleaved rounds (round 1 of every
# figure, then round 2 of every figure, ...), and the table itself, in markdown, last on the
# standard output (and in OUT/table.md). A round is: bench/compare.sh once (the floor, every still
# screen, the three statistics panels included, the main menu and the game in play, in an 800x600
# window and full screen at each size of SIZES, and blockattack's menu and a puzzle in play in the
# window), bench/own_share.sh once (perf over the game in play full screen at SHARE_MODE and its X
# server), and bench/memory.sh once (the scripted campaign run's two peaks and what holds them).
# Every ratio is taken within a round, of two measurements made minutes apart at most; a cell is
# the median of the rounds' figures with their range (min-max), counting the X server, and the
# median of the program's own alone. A goal is "met in every round" when the worst round meets it,
# "met by the median" when the median does and some round does not, "missed" when the median does
# not. The players' folders are prepared once, in round 1, and copied for every measurement.
# Every measurement records the 1-minute load average, the cores the rest of the machine kept busy
# over it and a probe of a core's speed just before it (compare.sh's CALIBRATE); the table's
# heading gives their ranges, and OUT/conditions.txt each measurement's beside its figure.
# Usage: bench/all.sh [build-dir [second-build-dir]]   (a second build gets columns of its own)
# Environment: ROUNDS (default 3), SECONDS_MEASURED (default 5), SETTLE (default 1), SIZES
# (default "1920x1080 2560x1440"), STILL_AT (default "window": the modes where the still
# screens but the statistics panels are measured; those are measured everywhere), CORES
# (default "2-7": taskset holds each program and its X server on those cores, so llvmpipe starts
# as many threads as there are and no figure depends on how many cores the machine has free;
# "all" is every core; several sets are measured side by side, e.g. "2-7 all"), SHARE_MODE
# (default 1920x1080), SHARE=0 leaves own_share.sh out, MEMORY=0 leaves memory.sh out, FLOOR (as
# compare.sh), OUT=<folder> keeps the logs, the raw figures (results.txt, shares.txt, memory.txt),
# each measurement's conditions (conditions.txt) and the table (table.md) there; TABLE_ONLY=1
# makes the table again from the raw figures in OUT, measuring nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILDS=("${1:-build}")
[ $# -ge 2 ] && BUILDS+=("$2")
ROUNDS=${ROUNDS:-3}
export SECONDS_MEASURED=${SECONDS_MEASURED:-5}
export SETTLE=${SETTLE:-1}
SIZES=${SIZES:-1920x1080 2560x1440}
CORES=${CORES:-2-7}
SHARE_MODE=${SHARE_MODE:-1920x1080}
SHARE=${SHARE:-1}
MEMORY=${MEMORY:-1}
TABLE_ONLY=${TABLE_ONLY:-0}
if [ -n "${OUT:-}" ]; then
  mkdir -p "$OUT"
  KEEP=$(cd "$OUT" && pwd)
  [ "$TABLE_ONLY" = 1 ] || rm -rf "$KEEP/prepared"
elif [ "$TABLE_ONLY" = 1 ]; then
  echo "TABLE_ONLY=1 needs OUT, the folder of a run" >&2; exit 1
else
  KEEP=$(mktemp -d)
  trap 'rm -rf "$KEEP"' EXIT
fi
if [ "$TABLE_ONLY" = 1 ]; then ROUNDS_RUN=0; else ROUNDS_RUN=$ROUNDS
  : > "$KEEP/results.txt"; : > "$KEEP/shares.txt"; : > "$KEEP/memory.txt"
  : > "$KEEP/compare.log"; : > "$KEEP/share.log"; : > "$KEEP/memory.log"
fi
START=$(date +%s)
LOAD0=$(cut -d' ' -f1 /proc/loadavg)
SCREENS=${SCREENS:-menu game map hiscores story gallery options stats statsover statsfinal}
# The still screens but the panels are measured in the window only (their dearest mode).
STILL_AT=${STILL_AT:-window}
SKIP=""
for m in window $SIZES; do
  case " $STILL_AT " in *" $m "*) continue ;; esac
  t=""; [ "$m" = window ] || t="@$m"
  for s in map hiscores story gallery options; do SKIP="$SKIP $s$t"; done
done

for r in $(seq "$ROUNDS_RUN"); do
  echo "== round $r of $ROUNDS: side by side (compare.sh), cores: $CORES, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  ROUNDS=1 ROUND_BASE=$((r - 1)) CALIBRATE=1 PREPARED="$KEEP/prepared" RESULTS="$KEEP/results.txt" \
    SCREENS="$SCREENS" SKIP="$SKIP" MODES="window $SIZES" CORES="$CORES" bench/compare.sh "${BUILDS[@]}" 2>&1 | tee -a "$KEEP/compare.log"
  if [ "$SHARE" = 1 ]; then
    for c in $CORES; do
      echo "== round $r: the X server's share of the samples (own_share.sh), the game in play, $SHARE_MODE, cores $c"
      ROUNDS=1 ROUND_BASE=$((r - 1)) SETTLE=${SHARE_SETTLE:-4} MODE=$SHARE_MODE CORES=$c PREPARED="$KEEP/prepared" RESULTS="$KEEP/shares.txt" \
        bench/own_share.sh "${BUILDS[@]}" 2>&1 | tee -a "$KEEP/share.log"
    done
  fi
  if [ "$MEMORY" = 1 ]; then
    for b in "${!BUILDS[@]}"; do
      echo "== round $r: the campaign run's peak memory (memory.sh), ${BUILDS[$b]}"
      rm -rf "$KEEP/memory-$b-$r"
      KEEP="$KEEP/memory-$b-$r" bench/memory.sh "${BUILDS[$b]}" 2>&1 | tee -a "$KEEP/memory.log" |
        awk -v r="$r" -v b="$((b + 1))" '{ print } /^run [0-9]+: peak RSS/ { printf "memory %d %d %d %s\n", r, b, $2 + 0, $5 >> "'"$KEEP/memory.txt"'" }'
    done
  fi
done
if [ "$TABLE_ONLY" = 1 ]; then
  # shellcheck disable=SC1091
  . "$KEEP/run.txt"
else
  LOAD1=$(cut -d' ' -f1 /proc/loadavg)
  MINUTES=$(( ($(date +%s) - START + 30) / 60 ))
  TREE=$(git rev-parse --short HEAD 2>/dev/null || echo "an unknown commit")
  printf 'LOAD0=%s\nLOAD1=%s\nMINUTES=%s\nTREE=%s\nROUNDS=%s\nSECONDS_MEASURED=%s\n' \
    "$LOAD0" "$LOAD1" "$MINUTES" "$TREE" "$ROUNDS" "$SECONDS_MEASURED" > "$KEEP/run.txt"
fi

# Each measurement beside the machine's state when it was made.
awk '{ printf "round %s cores %-4s %-20s %7.2f ms a frame %6.1f %% of a core (own + X server)  load %5s  others %5.1f cores  steal %4.1f %%  probe %s ms\n",
         $1, $2, $3, $5 + $8, $6 + $9, $10, $11, $12, $13 }' "$KEEP/results.txt" > "$KEEP/conditions.txt"

# The breakdown of the campaign run's peaks in the round of the largest peak with the dialog.
MEMORY_ROUND=$(awk '$4 == 1 && $3 == 1 && $5 > max { max = $5; r = $2 } END { print r }' "$KEEP/memory.txt")

{
  echo
  echo "Measured with \`bench/all.sh ${BUILDS[*]}\` (the tree at $TREE) on $(nproc) cores, in $MINUTES minutes, load average $LOAD0 at the start and $LOAD1 at the end; $ROUNDS interleaved rounds, $SECONDS_MEASURED s a measurement; Mesa llvmpipe under Xvfb."
  awk '{ n++; l[n] = $10; o[n] = $11; p[n] = $13 }
    function span(a, k,   i, lo, hi) { lo = hi = a[1]; for (i = 2; i <= k; ++i) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }; return lo "-" hi }
    END { if (n) printf "Over the measurements: load average %s, the rest of the machine kept %s cores busy, a core'"'"'s probe took %s ms.\n", span(l, n), span(o, n), span(p, n) }' "$KEEP/results.txt"
  echo "Each cell: the median over the rounds counting the X server, its range (min-max) and the program's own median; \"met\" says whether the goal holds in every round, by the median only, or not (missed)."
  echo
  awk -v cores="$CORES" -v sizes="$SIZES" -v builds="${#BUILDS[@]}" -v share="$SHARE_MODE" -v ncpu="$(nproc)" \
      -v rounds="$ROUNDS" -v memfile="$KEEP/memory.txt" '
    FILENAME ~ /results/ { k = $2 SUBSEP $1 SUBSEP $3; FPS[k] = $4; MS[k] = $5; USE[k] = $6; XMS[k] = $8; XUSE[k] = $9; next }
    FILENAME ~ /shares/ { OWN[$3, $2, $5] = $6; XS[$3, $2, $5] = $7; next }
    FILENAME ~ /memory/ { PEAK[$3, $4, $2] = $5; next }
    function sort(a, k,   i, j, t) { for (i = 2; i <= k; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
    function median(a, k) { sort(a, k); return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
    # figure <cores> <kind> <a> <b>: the rounds figures of one cell into V (the sum), W (own only)
    # and Q (frames/s);
    # answers how many rounds have one. Kinds: ratio-use, ratio-frame (a over b), use, frame (a),
    # xshare, ownshare (build a), peak (build a, run b).
    function figure(c, kind, a, b,   r, n, ka, kb, x, y, xo, yo) {
      n = 0; split("", V); split("", W); split("", Q)
      for (r = 1; r <= rounds; ++r) {
        ka = c SUBSEP r SUBSEP a; kb = c SUBSEP r SUBSEP b
        if (kind ~ /^ratio/) {
          if (!(ka in MS) || !(kb in MS)) continue
          if (kind == "ratio-frame") { x = MS[ka] + XMS[ka]; y = MS[kb] + XMS[kb]; xo = MS[ka]; yo = MS[kb]; if (FPS[ka] <= 0 || FPS[kb] <= 0) continue; Q[n + 1] = FPS[ka] }
          else { x = USE[ka] + XUSE[ka]; y = USE[kb] + XUSE[kb]; xo = USE[ka]; yo = USE[kb] }
          if (y <= 0 || yo <= 0) continue
          V[++n] = x / y; W[n] = xo / yo
        } else if (kind == "use") {
          if (!(ka in MS)) continue
          V[++n] = USE[ka] + XUSE[ka]; W[n] = USE[ka]
        } else if (kind == "frame") {
          if (!(ka in MS) || FPS[ka] <= 0) continue
          V[++n] = MS[ka] + XMS[ka]; W[n] = MS[ka]; Q[n] = FPS[ka]
        } else if (kind == "xshare" || kind == "ownshare") {
          if (!((c, r, a) in XS)) continue
          V[++n] = kind == "xshare" ? XS[c, r, a] : OWN[c, r, a]; W[n] = V[n]
        } else if (kind == "peak") {
          if (!((a, b, r) in PEAK)) continue
          V[++n] = PEAK[a, b, r]; W[n] = V[n]
        }
      }
      return n
    }
    # row <label> <goal: "" or a number, met when at most it> <kind> <a> <b> <format> <unit>
    function row(what, goal, kind, a, b, fmt, unit,   line, ci, bi, c, x, n, i, lo, hi, med, own, meets, cell, met, show) {
      line = "| " what " | " (goal == "" ? "" : "at most " goal unit) " |"
      show = 0
      for (ci = 1; ci <= nc; ++ci) for (bi = 1; bi <= builds; ++bi) {
        c = cs[ci]; x = bi > 1 ? "-" bi : ""; cell = ""; met = ""
        if (kind == "ratio-use" && b ~ /^floor/) n = figure(c, kind, a x, b)
        else if (kind ~ /^ratio/ && b ~ /^ba-/) n = figure(c, kind, a x, b)
        else if (kind ~ /^ratio/) n = figure(c, kind, a x, b x)
        else if (kind == "xshare" || kind == "ownshare") n = figure(c, kind, bi)
        else if (kind == "peak") n = ci == 1 ? figure(c, kind, bi, a) : 0
        else n = figure(c, kind, a (a ~ /^(floor|ba-)/ ? "" : x))
        if (n > 0) {
          show = 1; meets = 0
          for (i = 1; i <= n; ++i) if (goal != "" && V[i] <= goal + 0) meets++
          own = median(W, n); med = median(V, n); lo = V[1]; hi = V[n]
          cell = sprintf(fmt, med) unit
          if (n > 1) cell = cell " (" sprintf(fmt, lo) "-" sprintf(fmt, hi) ")"
          if (kind ~ /^(ratio|use|frame)/) cell = cell sprintf("; own " fmt, own)
          if (kind == "frame") cell = cell sprintf("; %.0f frames/s", median(Q, n))
          # A paced screen that fell short of 60 frames/s was measured starved, not at its pace.
          if (kind == "ratio-frame" && a !~ /^ba-/ && median(Q, n) < 55) cell = cell sprintf("; at %.0f frames/s", median(Q, n))
          if (n < rounds) cell = cell ", " n " of " rounds " rounds"
          if (goal != "") met = meets == n ? "every round" : med <= goal + 0 ? "median (" meets " of " n " rounds)" : "missed (" meets " of " n " rounds)"
        }
        line = line " " cell " | " met " |"
      }
      if (show) print line
    }
    END {
      nc = split(cores, cs, " "); nz = split(sizes, zs, " ")
      tags[0] = ""; for (i = 1; i <= nz; ++i) tags[i] = "@" zs[i]
      head = "| figure | goal |"; rule = "|---|---|"
      for (ci = 1; ci <= nc; ++ci) for (bi = 1; bi <= builds; ++bi) {
        h = cs[ci] == "all" ? "all " ncpu " cores" : "cores " cs[ci]
        if (builds > 1) h = h ", build " bi
        head = head " " h " | met |"; rule = rule "---|---|"
      }
      print head; print rule
      ns = split("map hiscores story gallery options stats statsover statsfinal", st, " ")
      for (i = 1; i <= ns; ++i) for (j = 0; j <= nz; ++j)
        row(label(st[i]) " over the floor, CPU use, " mode(tags[j]), "0.25", "ratio-use", st[i] tags[j], "floor" tags[j], "%.2f", "")
      row("main menu over blockattack'"'"'s menu, CPU a frame, 800x600 window", "1.0", "ratio-frame", "menu", "ba-menu", "%.2f", "")
      row("game in play over blockattack in play, CPU a frame, 800x600 window", "", "ratio-frame", "game", "ba-game", "%.2f", "")
      for (j = 1; j <= nz; ++j) {
        goal = zs[j] == "1920x1080" ? "1.3" : zs[j] == "2560x1440" ? "1.5" : ""
        row("main menu " mode(tags[j]) " over its 800x600 window, CPU a frame", goal, "ratio-frame", "menu" tags[j], "menu", "%.2f", "")
        row("game in play " mode(tags[j]) " over its 800x600 window, CPU a frame", goal, "ratio-frame", "game" tags[j], "game", "%.2f", "")
      }
      for (j = 0; j <= nz; ++j) row("floor, CPU use (% of a core), " mode(tags[j]), "", "use", "floor" tags[j], "", "%.1f", "")
      for (j = 0; j <= nz; ++j) row("main menu, CPU a frame, " mode(tags[j]), "", "frame", "menu" tags[j], "", "%.2f", " ms")
      for (j = 0; j <= nz; ++j) row("game in play, CPU a frame, " mode(tags[j]), "", "frame", "game" tags[j], "", "%.2f", " ms")
      row("blockattack'"'"'s menu, CPU a frame, 800x600 window", "", "frame", "ba-menu", "", "%.2f", " ms")
      row("blockattack in play, CPU a frame, 800x600 window", "", "frame", "ba-game", "", "%.2f", " ms")
      row("the X server'"'"'s share of the samples of the game in play and its X server, " mode(share == "window" ? "" : "@" share) " (`own_share.sh`)", "", "xshare", "", "", "%.2f", " %")
      row("the game'"'"'s own code in its samples, the same runs", "", "ownshare", "", "", "%.2f", " %")
      row("peak resident memory of the campaign run with the start-up dialog (`memory.sh`)", "150", "peak", 1, "", "%.1f", " MB")
      row("peak resident memory of the campaign run without it, as a player starts it", "130", "peak", 2, "", "%.1f", " MB")
    }
    function mode(t) { return t == "" ? "800x600 window" : "full screen " substr(t, 2) }
    function label(s) {
      return s == "hiscores" ? "high scores" : s == "story" ? "story (its page typed)" : s == "stats" ? "statistics panel after a won level" : \
        s == "statsover" ? "statistics panel after a lost level (game over)" : s == "statsfinal" ? "statistics panel after the last level (the closing tally)" : s
    }' "$KEEP/results.txt" "$KEEP/shares.txt" "$KEEP/memory.txt"
  if [ -n "$MEMORY_ROUND" ]; then
    echo
    echo "What holds the campaign run's peaks (round $MEMORY_ROUND, the largest peak with the dialog; smaps at the sampled peak, MB resident by owner):"
    echo
    python3 bench/memory_sampler.py --report "$KEEP/memory-0-$MEMORY_ROUND/round1" | awk '
      /^run [0-9]+: peak RSS/ { run = $2 + 0; peak[run] = $5; next }
      /^ +[0-9.]+ +[0-9.]+ +[0-9.]+  / { o = $0; sub(/^ +[0-9.]+ +[0-9.]+ +[0-9.]+  /, "", o)
        if (!(o in seen)) { seen[o] = 1; order[++n] = o }; v[o, run] = $1
        if (o ~ /^(libLLVM|swrast)/) llvm[run] += $1 }
      END {
        print "| owner | run 1 (with the dialog) | run 2 |"; print "|---|---|---|"
        for (i = 1; i <= n; ++i) {
          o = order[i]; a = v[o, 1] + 0; b = v[o, 2] + 0
          if (a >= 1 || b >= 1) printf "| %s | %.1f | %.1f |\n", o, a, b
          else { ra += a; rb += b }
        }
        printf "| the rest (each under 1 MB) | %.1f | %.1f |\n", ra, rb
        printf "| peak (the kernel'"'"'s count) | %s | %s |\n", peak[1], peak[2]
        printf "\nlibLLVM and swrast (llvmpipe) hold %.1f MB of run 1'"'"'s peak and %.1f MB of run 2'"'"'s. In this round run 1 %s its goal of 150 MB, run 2 %s its goal of 130 MB.\n",
          llvm[1], llvm[2], goal(peak[1], 150), goal(peak[2], 130)
      }
      function goal(p, g) {
        return p <= g ? sprintf("meets (by %.1f MB)", g - p) : sprintf("misses (by %.1f MB)", p - g)
      }'
  fi
} | tee "$KEEP/table.md"
