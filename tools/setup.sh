# Sourced by ./test and ./run: installs the Debian packages the build needs when they are missing.
QUIBRANT_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libcurl4-openssl-dev libssl-dev openssl libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-nanum fonts-wine qt6-translations-l10n
  xvfb desktop-file-utils
)
# Only for making the Debian package (tools/package.sh) and rendering the icon (tools/render-icons.sh).
QUIBRANT_PACKAGING_PACKAGES=(
  dpkg-dev fakeroot lintian file librsvg2-bin
)

# quibrant_install_list PACKAGE...: installs those of the packages that are missing.
quibrant_install_list() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

quibrant_install_deps() {
  quibrant_install_list "${QUIBRANT_PACKAGES[@]}"
}

quibrant_install_packaging_deps() {
  quibrant_install_list "${QUIBRANT_PACKAGES[@]}" "${QUIBRANT_PACKAGING_PACKAGES[@]}"
}
