# Sourced by ./test and ./run: installs the Debian packages the build needs when they are missing.
QUIBRANT_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev libcurl4-openssl-dev libssl-dev openssl libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-nanum fonts-wine qt6-translations-l10n
  xvfb
)

quibrant_install_deps() {
  local missing=()
  for p in "${QUIBRANT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
