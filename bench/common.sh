# Sourced by the whole-program bench scripts: the build folder (first argument, default build),
# the game and its sample data, both checked.
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
APP="$BUILD/app/selvanoth"
DATA_SRC="$BUILD/data"
SCREEN=${SCREEN:-800x600x24}
[ -x "$APP" ] || { echo "no game at $APP (build first)" >&2; exit 1; }
[ -d "$DATA_SRC" ] || { echo "no sample data at $DATA_SRC (run the data generator first)" >&2; exit 1; }
