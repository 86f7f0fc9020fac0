# Shared by run.sh and test.sh: the Debian packages Kiv! needs and the CMake build.
# Sourced, not run; expects to be in the repository root.

KIV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl1-mesa-dev
  zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libcurl4-openssl-dev mdbtools-dev libsqlite3-dev
  mdbtools curl openssl python3 python3-pyftpdlib
  qt6-translations-l10n
  xvfb xauth x11-utils imagemagick fonts-dejavu-core
  poppler-utils
)

kiv_log() { printf '\n==> %s\n' "$*"; }

# Installs only what is missing, so a prepared machine needs no network.
kiv_ensure_packages() {
  local missing=() p
  for p in "${KIV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then
    kiv_log "All Debian packages present"
    return 0
  fi
  kiv_log "Installing missing Debian packages: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Run as root, or install sudo." >&2; return 1; }
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

kiv_jobs() { echo "${KIV_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# kiv_configure BUILD_DIR [CMAKE_ARGS...]: warnings are errors when CI is set.
kiv_configure() {
  local dir=$1
  shift
  local werror=OFF
  [[ -n ${CI:-} ]] && werror=ON
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_WERROR=$werror "$@"
}

# kiv_build BUILD_DIR [TARGETS...]
kiv_build() {
  local dir=$1
  shift
  local targets=()
  (($# > 0)) && targets=(--target "$@")
  cmake --build "$dir" -j "$(kiv_jobs)" "${targets[@]}"
}
