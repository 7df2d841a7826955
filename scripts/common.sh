# Shared by the scripts: install what is missing, configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Debian packages the build, the tests and the displays need.
BUILD_PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev libpng-dev zlib1g-dev
  libsdl2-dev console-setup-linux libcap-dev gettext libcairo2-dev libsndfile1-dev)
# and those the tests run besides (terminal and X displays, GNU parallel over task archives,
# Python, poppler and rsvg to read what merak writes; Google Benchmark and FFTW so that the
# tests also build the benchmarks, which must not fall behind the code they time).
TEST_PACKAGES=(tmux xvfb xauth parallel python3 poppler-utils librsvg2-bin libbenchmark-dev libfftw3-dev)
# The benchmarks (scripts/bench): Google Benchmark, FFTW as the spectrum's yardstick, numpy
# and scipy for bench/compare_numpy.py, GNU parallel for cli_bench.
BENCH_PACKAGES=(libbenchmark-dev libfftw3-dev python3-numpy python3-scipy parallel)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

ensure_packages() {
  local missing
  missing="$(missing_packages "$@")"
  [ -z "$missing" ] && return 0
  echo "Installing missing Debian packages:" $missing
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "Please install as root: apt-get install" $missing >&2; exit 1; fi
  fi
  # an old package list cannot find anything: refresh it once
  $sudo apt-get update -q || true
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
}

# build DIR [cmake options...]
build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# One line that follows the percentages of the build's output (on a terminal only).
show_progress() {
  local line
  while IFS= read -r line; do
    if [ -t 2 ] && [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      printf '\rBuilding merak ... %3s%%' "${BASH_REMATCH[1]}" >&2
    fi
  done
  if [ -t 2 ]; then printf '\r\033[K' >&2; fi
}

# build_quietly DIR [cmake options...]: like build, with a progress line instead of every compile
# line; when configuring or building fails, its whole output follows.
build_quietly() {
  local dir="$1"; shift
  mkdir -p "$dir"
  local log="$dir/build.log" status=0
  [ -t 2 ] || echo "Building merak in $dir ..." >&2
  cmake -S "$ROOT" -B "$dir" "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    cmake --build "$dir" -j "$JOBS" 2>&1 | tee -a "$log" | show_progress || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    echo "The build failed; its whole output (also in $log):" >&2
    cat "$log" >&2
    return "$status"
  fi
}
